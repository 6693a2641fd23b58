// Places and sizes of the windows are given in twips, 1440 to the inch. The screen's dots per
// inch turn them into pixels: 15 twips a pixel at 96 dpi, 12 at 120 dpi.
#pragma once

#include <cmath>

namespace corvane {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class TwipScale {
public:
    explicit TwipScale(int dotsPerInch) : m_pixelsPerTwip(dotsPerInch / 1440.0) {}

    // Rounded to the nearest pixel, halves away from zero.
    int px(int twips) const { return static_cast<int>(std::lround(twips * m_pixelsPerTwip)); }
    // Each edge is rounded on its own, so that controls that meet in twips meet in pixels.
    PixelRect rect(int x, int y, int width, int height) const {
        return {px(x), px(y), px(x + width) - px(x), px(y + height) - px(y)};
    }

private:
    double m_pixelsPerTwip;
};

}  // namespace corvane
