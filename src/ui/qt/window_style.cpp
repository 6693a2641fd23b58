/*
 * Supplies the windows' two fonts, each with fallback families, and centres a window on the
 * primary screen.
 */
#include "ui/qt/window_style.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

namespace corvane {

QFont WindowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Condensed")});
    font.setStyleHint(QFont::SansSerif);
    // The floating-point setter is needed, as setPointSize takes whole points.
    font.setPointSizeF(8.25);
    return font;
}

QFont TitleFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(15.75);
    font.setBold(true);
    font.setItalic(true);
    return font;
}

void CentreOnScreen(QWidget& window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Uses the window's present size, so it must have its final size before this call. Without
        // a screen the window stays put.
        window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
    }
}

}  // namespace corvane
