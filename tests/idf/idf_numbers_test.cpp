/*
 * Compares table cells and settings with the exact number text they must produce, one
 * parameterised suite for each rule: lengths, thickness, whole mils, and the component types to
 * skip. A divisor of 1 writes mils and 1000 writes inches. The expected texts have no zero before
 * the decimal point and no padding zeros after the last decimal, so a half is written .5.
 */
#include "idf/idf_numbers.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within a suite. That is why a case carries a name apart from its input: the type "vIs 1" runs as
// vIs_1.
std::string CaseName(const char* name) { return name; }

struct LengthCase {
    const char* name;
    const char* cell;  // DBX units
    // Subtracted from the converted cell: cell 0 with an offset of 0.5 gives -.5 in mil mode.
    float offsetMils;
    int unitDivisor;
    const char* expected;
};

class IdfLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(IdfLengthTest, Writes) {
    const LengthCase& c = GetParam();
    // Rounding to three decimals of a mil comes before the divisor: 2 units are 0.00079 mil, which
    // becomes .001 and then 1E-06 in inches. A negative value that rounds to zero loses its sign.
    // Seven significant digits remain, so 12345.678 mils is written 12345.68. A cell with a
    // fraction first becomes a whole number of units, half to even: 2541.5 counts as 2542 and
    // gives 1.001, while 2540.5 counts as 2540 and gives 1.
    EXPECT_EQ(IdfLength(c.cell, c.offsetMils, c.unitDivisor), c.expected);
}

// 2540 DBX units make one mil.
INSTANTIATE_TEST_SUITE_P(
    Rules, IdfLengthTest,
    ::testing::Values(
        LengthCase{"inch_4000_mils", "10160000", 0, 1000, "4"}, LengthCase{"inch_100_mils", "254000", 0, 1000, ".1"},
        LengthCase{"inch_125_mils", "317500", 0, 1000, ".125"}, LengthCase{"mil_4000", "10160000", 0, 1, "4000"},
        LengthCase{"mil_125", "317500", 0, 1, "125"}, LengthCase{"inch_negative", "-2540000", 0, 1000, "-1"},
        LengthCase{"zero", "0", 0, 1000, "0"}, LengthCase{"negative_zero_after_rounding", "-1", 0, 1, "0"},
        LengthCase{"inch_five_hundredths_of_a_mil", "127", 0, 1000, "5E-05"},
        LengthCase{"one_unit_rounds_to_zero", "1", 0, 1, "0"}, LengthCase{"two_units_mil", "2", 0, 1, ".001"},
        LengthCase{"two_units_inch", "2", 0, 1000, "1E-06"}, LengthCase{"offset_0_0004_mil", "0", -0.0004f, 1, "0"},
        LengthCase{"offset_0_0004_inch", "0", -0.0004f, 1000, "0"},
        LengthCase{"offset_0_0006_mil", "0", -0.0006f, 1, ".001"},
        LengthCase{"offset_0_0006_inch", "0", -0.0006f, 1000, "1E-06"},
        LengthCase{"half_mil_left_of_origin_mil", "0", 0.5f, 1, "-.5"},
        LengthCase{"half_mil_left_of_origin_inch", "0", 0.5f, 1000, "-.0005"},
        LengthCase{"seven_digits_mil", "31358022", 0, 1, "12345.68"},
        LengthCase{"seven_digits_inch", "31358022", 0, 1000, "12.34568"},
        LengthCase{"fraction_half_to_even_down", "2540.5", 0, 1, "1"},
        LengthCase{"fraction_half_to_even_up", "2541.5", 0, 1, "1.001"},
        LengthCase{"empty_cell_reads_zero", "", 0, 1, "0"}, LengthCase{"text_cell_reads_zero", "abc", 0, 1, "0"}),
    [](const auto& testInfo) { return CaseName(testInfo.param.name); });

struct ThicknessCase {
    const char* name;
    // Free text: blanks before the number are passed over, whatever follows it is ignored, and
    // text that does not start with a number counts as 0.
    const char* text;
    int unitDivisor;
    const char* expected;
};

class IdfThicknessTest : public ::testing::TestWithParam<ThicknessCase> {};

TEST_P(IdfThicknessTest, Writes) {
    const ThicknessCase& c = GetParam();
    EXPECT_EQ(IdfThickness(c.text, c.unitDivisor), c.expected);
}

// Unlike a length, a thickness is not rounded to three decimals, so 93.0004 keeps its fourth one.
INSTANTIATE_TEST_SUITE_P(Rules, IdfThicknessTest,
                         ::testing::Values(ThicknessCase{"default_inch", " 62.5", 1000, ".0625"},
                                           ThicknessCase{"default_mil", " 62.5", 1, "62.5"},
                                           ThicknessCase{"unit_word_after_number", " 62.5 mil", 1, "62.5"},
                                           ThicknessCase{"no_leading_number", "mil", 1, "0"},
                                           ThicknessCase{"empty", "", 1000, "0"},
                                           ThicknessCase{"not_rounded_to_three_decimals", "93.0004", 1, "93.0004"},
                                           ThicknessCase{"negative_inch", "-10", 1000, "-.01"}),
                         [](const auto& testInfo) { return CaseName(testInfo.param.name); });

struct WholeMilsCase {
    const char* name;
    long long mils;
    int unitDivisor;
    const char* expected;
};

// The input is already in mils, so nothing is divided by 2540; -7 only meets the divisor and
// becomes -.007 in inch mode.
class IdfWholeMilsTest : public ::testing::TestWithParam<WholeMilsCase> {};

TEST_P(IdfWholeMilsTest, Writes) {
    const WholeMilsCase& c = GetParam();
    EXPECT_EQ(IdfWholeMils(c.mils, c.unitDivisor), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, IdfWholeMilsTest,
                         ::testing::Values(WholeMilsCase{"mil", 100, 1, "100"}, WholeMilsCase{"inch", 100, 1000, ".1"},
                                           WholeMilsCase{"inch_negative", -7, 1000, "-.007"},
                                           WholeMilsCase{"zero", 0, 1000, "0"}),
                         [](const auto& testInfo) { return CaseName(testInfo.param.name); });

struct TypeCase {
    const char* name;
    const char* type;
    bool skipped;
};

class SkippedTypeTest : public ::testing::TestWithParam<TypeCase> {};

// The first three characters decide, in either letter case, and whatever follows them does not
// matter. Nothing is trimmed, so a leading blank keeps " VIS" in, and a type shorter than three
// characters is never skipped.
TEST_P(SkippedTypeTest, Decides) { EXPECT_EQ(IsSkippedComponentType(GetParam().type), GetParam().skipped); }

INSTANTIATE_TEST_SUITE_P(Rules, SkippedTypeTest,
                         ::testing::Values(TypeCase{"VIS", "VIS", true}, TypeCase{"Vis2", "Vis2", true},
                                           TypeCase{"visual", "visual", true}, TypeCase{"vIs_1", "vIs 1", true},
                                           TypeCase{"V1S", "V1S", false}, TypeCase{"VI", "VI", false},
                                           TypeCase{"V", "V", false}, TypeCase{"empty", "", false},
                                           TypeCase{"blank_first", " VIS", false}, TypeCase{"AVIS", "AVIS", false}),
                         [](const auto& testInfo) { return CaseName(testInfo.param.name); });

}  // namespace
}  // namespace corvane
