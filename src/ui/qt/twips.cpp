/*
 * Turns twips into pixels by the primary screen's logical density, taking 96 dpi when there is no
 * screen.
 */
#include "ui/qt/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace corvane {

TwipScale TwipScale::forPrimaryScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return TwipScale(screen != nullptr ? screen->logicalDotsPerInch() : 96.0);
}

int TwipScale::px(int twips) const { return static_cast<int>(std::lround(twips * m_pixelsPerTwip)); }

}  // namespace corvane
