// Texts that fit: the window's controls are placed at their twips, and a control whose text
// needs more room than that (a wider font than the window was drawn for) is widened to it. The
// arrangement stays: what lay to the right of a widened control in its row moves right by as
// much, a frame grows with its rows, and what reached the window's right edge keeps reaching it
// (boxes and frames stretch, buttons and pictures move).
#pragma once

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

namespace corvane {

// The width `widget` needs to show `text` whole in its own font (with the frame, the margins and
// the indicator its kind draws), from the font's metrics.
int WidthForText(const QWidget& widget, const QString& text);
// The width that `widget` needs for its own text (or title), and the text that is measured.
QString ShownText(const QWidget& widget);

class TextFit {
public:
    // Records the place of every control under `client` as it is now (at its twips).
    explicit TextFit(QWidget* client);
    // A text the control must show whole besides its own (a box's longest expected value).
    void setSample(QWidget* widget, const QString& text) { m_samples.insert(widget, text); }
    // A control whose text is not measured: it shows texts of any length and scrolls or cuts them.
    void setUnmeasured(QWidget* widget) { m_unmeasured.push_back(widget); }
    // Places the controls again from their recorded places for the fonts they have now; returns
    // the client's size.
    QSize apply();

private:
    struct Node {
        QPointer<QWidget> widget;
        QRect original;
        std::vector<Node> children;
        QRect placed;
    };
    static void record(Node& node);
    // The widths the controls need, left to right in each row; returns the node's own needed size.
    QSize solve(Node& node);
    // The node got `size` (its parent stretched it): its controls at the right edge follow.
    void stretch(Node& node, QSize size);
    int neededWidth(const QWidget& widget) const;

    Node m_root;
    QHash<QWidget*, QString> m_samples;
    std::vector<QWidget*> m_unmeasured;
};

}  // namespace corvane
