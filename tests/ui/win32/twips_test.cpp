#include "ui/win32/twips.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

struct ScaleCase {
    const char* name;
    int dotsPerInch;
    int twips;
    int expectedPixels;
};

class TwipScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TwipScaleTest, ConvertsToPixels) {
    EXPECT_EQ(TwipScale(GetParam().dotsPerInch).px(GetParam().twips), GetParam().expectedPixels);
}

INSTANTIATE_TEST_SUITE_P(Screens, TwipScaleTest,
                         ::testing::Values(ScaleCase{"window_width_96_dpi", 96, 6735, 449},
                                           ScaleCase{"window_width_120_dpi", 120, 6735, 561},
                                           ScaleCase{"half_pixel_rounds_up_144_dpi", 144, 6735, 674},
                                           ScaleCase{"window_height_144_dpi", 144, 5295, 530},
                                           ScaleCase{"zero", 120, 0, 0}),
                         CaseName<ScaleCase>);

// Controls that meet in twips meet in pixels at every scale: the frames' inner controls and the
// two buttons are placed from their corners, and a size rounded on its own could leave a gap or
// an overlap of one pixel.
TEST(TwipScale, AdjacentPlacesMeet) {
    for (const int dotsPerInch : {96, 120, 144, 168, 192}) {
        const TwipScale scale(dotsPerInch);
        for (const int start : {120, 1485, 2280, 2760, 3960}) {
            for (const int width : {255, 285, 375, 600, 1215, 1935}) {
                const PixelRect first = scale.rect(start, start, width, width);
                const PixelRect next = scale.rect(start + width, start + width, 600, 600);
                EXPECT_EQ(first.x + first.width, next.x) << dotsPerInch << " dpi, " << start << "+" << width;
                EXPECT_EQ(first.y + first.height, next.y) << dotsPerInch << " dpi, " << start << "+" << width;
            }
        }
    }
}

}  // namespace
}  // namespace corvane
