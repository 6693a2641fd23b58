/*
 * Draws a check box by hand so that its text starts at the left edge and its box stands at the
 * right end, and makes the whole widget react to a click.
 */
#include "ui/qt/left_text_check_box.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace corvane {

LeftTextCheckBox::LeftTextCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

void LeftTextCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);

    QStyleOptionButton indicator = option;
    QStyleOptionButton mirrored = option;
    // The mirrored copy serves for the geometry alone: asked right to left, the style places the
    // indicator at the right end, while the text keeps its own direction.
    mirrored.direction = Qt::RightToLeft;
    indicator.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &mirrored, this);
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);

    const int spacing = style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
    QRect textRect = option.rect;
    textRect.setRight(indicator.rect.left() - spacing);
    painter.drawItemText(textRect, Qt::AlignLeft | Qt::AlignVCenter, option.palette, isEnabled(), text(),
                         QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = painter.fontMetrics()
                         .boundingRect(textRect, Qt::AlignLeft | Qt::AlignVCenter, text())
                         .adjusted(-1, 0, 1, 0);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

// The style's own click area follows the usual layout, so the whole rectangle counts here, gap
// included.
bool LeftTextCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

}  // namespace corvane
