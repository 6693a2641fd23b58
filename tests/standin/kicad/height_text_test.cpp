// Heights written with their units: the Height field, COMPONENTHEIGHT as the conversion reads
// it, and the COMPONENTHEIGHT text that carries a height to the conversion.
#include "standin/kicad/height_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dbx/units.h"

namespace corvane {
namespace {

struct FieldCase {
    const char* name;
    const char* text;
    std::optional<double> millimetres;
};

class HeightFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(HeightFieldTest, ReadsTheHeight) {
    const std::optional<double> height = HeightFieldMillimetres(GetParam().text);
    ASSERT_EQ(height.has_value(), GetParam().millimetres.has_value());
    if (height) {
        EXPECT_NEAR(*height, *GetParam().millimetres, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HeightFieldTest,
    ::testing::Values(FieldCase{"plain_number_is_millimetres", "1.1", 1.1}, FieldCase{"fraction", "0.87", 0.87},
                      FieldCase{"mm_after_a_blank", "1.8 mm", 1.8}, FieldCase{"mm_upper_case", "2.5MM", 2.5},
                      FieldCase{"mil", "70mil", 1.778}, FieldCase{"mils_after_a_blank", "70 mils", 1.778},
                      FieldCase{"inch", "0.07in", 1.778}, FieldCase{"inch_word", "0.1 Inch", 2.54},
                      FieldCase{"blanks_around", "  3 ", 3.0}, FieldCase{"leading_point", ".5", 0.5},
                      FieldCase{"empty", "", std::nullopt}, FieldCase{"blanks_only", "   ", std::nullopt},
                      FieldCase{"text", "tall", std::nullopt}, FieldCase{"zero", "0", std::nullopt},
                      FieldCase{"negative", "-1", std::nullopt}, FieldCase{"unknown_unit", "1.8 cm", std::nullopt},
                      FieldCase{"comma_decimal", "1,8", std::nullopt}, FieldCase{"two_points", "1.2.3", std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The text that carries a height reads back, through the conversion's rule, as the height to the
// DBX unit (10 nm), and no rounding is left for the conversion to do at the nanometre.
TEST(ComponentHeightText, ReadsBackExactlyThroughTheConversionsRule) {
    const struct {
        double millimetres;
        const char* text;
        double dbx;
    } cases[] = {{1.8, "1.8mm", 180000},
                 {1.2345674, "1.234567mm", 123456.7},
                 {0.0254, "0.0254mm", 2540},
                 {12.5, "12.5mm", 1250000}};
    for (const auto& c : cases) {
        const std::string text = ComponentHeightText(c.millimetres);
        EXPECT_EQ(text, c.text);
        EXPECT_NEAR(ComponentHeightMils(text) * kDbxPerMil, c.dbx, 1e-6) << text;
        EXPECT_NEAR(ComponentHeightFieldMillimetres(text), c.dbx / 100000, 1e-9) << text;
    }
    // Mils without a unit, as COMPONENTHEIGHT has always been read.
    EXPECT_NEAR(ComponentHeightFieldMillimetres("98"), 2.4892, 1e-12);
}

}  // namespace
}  // namespace corvane
