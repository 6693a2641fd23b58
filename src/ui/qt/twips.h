// Places and sizes of the windows are given in twips, 1440 to the inch. The screen's logical
// dots per inch turn them into pixels: 15 twips a pixel at 96 dpi.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace corvane {

class TwipScale {
public:
    explicit TwipScale(double logicalDpi) : m_pixelsPerTwip(logicalDpi / 1440.0) {}
    // The scale of the primary screen.
    static TwipScale forPrimaryScreen();

    // Rounded to the nearest pixel, halves away from zero.
    int px(int twips) const;
    QPoint point(int x, int y) const { return {px(x), px(y)}; }
    QSize size(int width, int height) const { return {px(width), px(height)}; }
    QRect rect(int x, int y, int width, int height) const { return {point(x, y), size(width, height)}; }

private:
    double m_pixelsPerTwip;
};

}  // namespace corvane
