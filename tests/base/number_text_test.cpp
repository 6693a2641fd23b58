/*
 * Pins down how text becomes a number and how a number becomes text, down to the last digit. One
 * reader takes the number at the start of a text and falls back to 0, another accepts a whole cell
 * or gives nothing, and the rounding and formatting checks cover what happens at halves and at the
 * ends of a range. Tables of named cases feed parameterised tests whose bodies make a single call,
 * so a new rule usually means a new row, not a new body. Doubles are compared without a tolerance,
 * so a result has to be the very double that the expected expression gives.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace corvane {
namespace {

// Turns a row's name into the suffix of its test, for any row type with a name member. GoogleTest
// wants these suffixes unique within an instantiation and made of letters, digits and underscores,
// so a row called "1.6 MM" would not do.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

struct LeadingCase {
    const char* name;
    const char* text;
    // 0 stands both for a text without a number and for a value too small to hold; the result does
    // not tell them apart.
    double expected;
};
class LeadingNumberTest : public ::testing::TestWithParam<LeadingCase> {};

// EXPECT_EQ treats -0.0 and 0 as equal, so the sign of a zero result is not checked here.
TEST_P(LeadingNumberTest, ReadsTheNumberAtTheStart) { EXPECT_EQ(LeadingNumber(GetParam().text), GetParam().expected); }

// An exponent counts only once it has a digit: "2e+x" reads as 2, while "5.e2" reads as 500. The
// range depends on mantissa and exponent together: "123e-330" is 1.23e-328, below the smallest
// double, and "0.001e312" is 1e309, above the largest, although neither exponent alone settles it.
INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingNumberTest,
    ::testing::Values(
        LeadingCase{"millimetres_with_blank", "1.6 MM", 1.6}, LeadingCase{"millimetres", "1.6mm", 1.6},
        LeadingCase{"mils", "62 mil", 62}, LeadingCase{"inches", "0.062", 0.062}, LeadingCase{"no_number", "mil", 0},
        LeadingCase{"empty", "", 0}, LeadingCase{"lone_point", ".", 0}, LeadingCase{"lone_sign", "-", 0},
        LeadingCase{"negative", "-5", -5}, LeadingCase{"plus_sign", "+7", 7}, LeadingCase{"point_first", "-.5", -0.5},
        LeadingCase{"point_last", "5.", 5}, LeadingCase{"exponent", "1e3", 1000},
        LeadingCase{"upper_exponent", "25E-2", 0.25}, LeadingCase{"point_then_exponent", "5.e2", 500},
        LeadingCase{"exponent_without_digits", "2e", 2}, LeadingCase{"exponent_sign_without_digits", "2e+x", 2},
        LeadingCase{"exponent_without_mantissa", "e3", 0}, LeadingCase{"second_point_stops", "1.2.3", 1.2},
        LeadingCase{"comma_stops", "1,5", 1}, LeadingCase{"double_sign", "--5", 0},
        LeadingCase{"sign_after_digits_stops", "3-4", 3},
        // blanks, tabs and line feeds are dropped wherever they stand
        LeadingCase{"blanks_inside", " 1 2 . 5 ", 12.5}, LeadingCase{"blank_after_sign", "- 5", -5},
        LeadingCase{"blanks_in_exponent", "1 e 3", 1000}, LeadingCase{"tab_and_line_feed", "\t4\n2", 42},
        LeadingCase{"carriage_return_stops", "4\r2", 4}, LeadingCase{"hex_prefix_is_not_read", "&H10", 0},
        // beyond the double range: the nearest end, or 0 for a value too small to hold
        LeadingCase{"huge_exponent", "1e400", std::numeric_limits<double>::infinity()},
        LeadingCase{"tiny_exponent", "-1e-400", 0}, LeadingCase{"tiny_exponent_of_a_large_mantissa", "123e-330", 0},
        LeadingCase{"huge_exponent_of_a_small_mantissa", "0.001e312", std::numeric_limits<double>::infinity()}),
    CaseName<LeadingCase>);

// Fractions with hundreds of zeros are too small for a double without any exponent.
TEST(LeadingNumberLimits, LongZeroRunsAreZeroAndLongDigitRunsAreHuge) {
    // 400 digits go past both ends of the double range, which reaches down to about 5e-324 and up
    // to about 1.8e308.
    const std::string zeros(400, '0');
    EXPECT_EQ(LeadingNumber("0." + zeros + "1"), 0);
    EXPECT_EQ(LeadingNumber("-." + zeros + "7mm"), 0);
    EXPECT_EQ(LeadingNumber("1" + zeros), std::numeric_limits<double>::infinity());
    // The zeros before the 1 add nothing to the size; the 400 after it make the value about
    // -1e400, so counting digits from the start of the text would not be enough.
    EXPECT_EQ(LeadingNumber("-00" + zeros + "1" + zeros + ".5"), -std::numeric_limits<double>::infinity());
}

struct CellIntegerCase {
    const char* name;
    const char* cell;
    // Empty means the cell is refused, which keeps it apart from a cell that holds 0.
    std::optional<std::int32_t> expected;
};
class CellIntegerTest : public ::testing::TestWithParam<CellIntegerCase> {};

TEST_P(CellIntegerTest, ReadsAWholeCellOrNothing) { EXPECT_EQ(CellInteger(GetParam().cell), GetParam().expected); }

// The range applies to the rounded value: 2147483647.4 rounds to 2147483647 and is taken, while
// 2147483648 is refused instead of being moved to the nearest end. Unlike LeadingNumber, this
// reader does not drop a blank inside the text or stop at trailing letters, so "1 2" and "12mm"
// give nothing.
INSTANTIATE_TEST_SUITE_P(
    Cells, CellIntegerTest,
    ::testing::Values(CellIntegerCase{"integer", "320040", 320040}, CellIntegerCase{"negative", "-381000", -381000},
                      CellIntegerCase{"half_to_even", "2.5", 2}, CellIntegerCase{"half_to_even_up", "-3.5", -4},
                      CellIntegerCase{"exponent", "1.5E3", 1500}, CellIntegerCase{"plus_sign", "+7", 7},
                      CellIntegerCase{"largest", "2147483647", 2147483647},
                      CellIntegerCase{"smallest", "-2147483648", std::numeric_limits<std::int32_t>::min()},
                      CellIntegerCase{"just_below_the_largest_rounds_in", "2147483647.4", 2147483647},
                      CellIntegerCase{"past_the_largest", "2147483648", std::nullopt},
                      CellIntegerCase{"past_the_smallest", "-2147483649", std::nullopt},
                      CellIntegerCase{"infinite", "inf", std::nullopt}, CellIntegerCase{"empty", "", std::nullopt},
                      CellIntegerCase{"text", "U1", std::nullopt},
                      CellIntegerCase{"number_then_text", "12mm", std::nullopt},
                      CellIntegerCase{"lone_sign", "-", std::nullopt}, CellIntegerCase{"lone_point", ".", std::nullopt},
                      CellIntegerCase{"exponent_without_digits", "2e", std::nullopt},
                      CellIntegerCase{"blank_inside", "1 2", std::nullopt}),
    CaseName<CellIntegerCase>);

// The number before the rounding, for a writer that measures the box as the cells write it; it
// accepts exactly the cells that CellInteger accepts.
TEST(CellIntegerNumberTest, KeepsTheFractionOfAnAcceptedCell) {
    EXPECT_EQ(CellIntegerNumber("2.5"), 2.5);
    EXPECT_EQ(CellIntegerNumber("-0.4"), -0.4);
    EXPECT_EQ(CellIntegerNumber("1.5E3"), 1500.0);
    EXPECT_EQ(CellIntegerNumber("2147483647.4"), 2147483647.4);
    // The half lies between 2147483647 and 2147483648. The even neighbour is the upper one, which
    // an int32 cannot hold, so the cell is refused although 2147483647.4 just above passes.
    EXPECT_EQ(CellIntegerNumber("2147483647.5"), std::nullopt);
    EXPECT_EQ(CellIntegerNumber("1.6 MM"), std::nullopt);
    EXPECT_EQ(CellIntegerNumber(""), std::nullopt);
}
// Halves going to the even side means 1.5 and 2.5 both give 2. Only an exact half is treated this
// way: 2.5000001 is past it and gives 3.
TEST(RoundingTest, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(2.5000001), 3);
    // 2062.5 and 63.5 are exact halves after the scaling
    EXPECT_EQ(RoundHalfEvenTo(2.0625, 3), 2.062);
    EXPECT_EQ(RoundHalfEvenTo(-2.0625, 3), -2.062);
    // 63.5 has the neighbours 63 and 64, and 64 is even, so this half goes up where 2062.5 goes
    // down to 2062.
    EXPECT_EQ(RoundHalfEvenTo(0.0635, 3), 0.064);
    EXPECT_EQ(RoundHalfEvenTo(12345.6784, 3), 12345.678);
}

// Values outside the range end at the nearest limit, in contrast to CellInteger, which refuses
// them. In C++ the conversion of a double that does not fit the integer type is undefined, so the
// limit has to be applied before any cast.
TEST(RoundingTest, NearestInt32HalvesToEvenAndSaturates) {
    EXPECT_EQ(NearestInt32(2.5), 2);
    EXPECT_EQ(NearestInt32(3.5), 4);
    EXPECT_EQ(NearestInt32(-2.5), -2);
    EXPECT_EQ(NearestInt32(-3.5), -4);
    EXPECT_EQ(NearestInt32(2147483647.4), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(NearestInt32(3e9), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(NearestInt32(-3e9), std::numeric_limits<std::int32_t>::min());
}

struct IdfCase {
    const char* name;
    double value;
    // The number of significant digits, counted from the first nonzero one; it also sets where the
    // exponent form begins.
    int digits;
    const char* expected;
};
class FormatIdfNumberTest : public ::testing::TestWithParam<IdfCase> {};

TEST_P(FormatIdfNumberTest, Formats) {
    EXPECT_EQ(FormatIdfNumber(GetParam().value, GetParam().digits), GetParam().expected);
}

// The choice between the fixed and the exponent form follows the rounded value: with 7 digits
// 9999999.6 becomes 10000000, whose exponent 7 is past digits - 1 = 6, so the text is "1E+07".
// Zeros at the end of the fraction are dropped, the zero before the point is left out, and the
// exponent has a sign and at least two digits.
INSTANTIATE_TEST_SUITE_P(
    Rules, FormatIdfNumberTest,
    ::testing::Values(
        IdfCase{"zero", 0.0, 7, "0"}, IdfCase{"negative_zero", -0.0, 7, "0"},
        IdfCase{"tiny_exponent", 5e-05, 7, "5E-05"}, IdfCase{"negative_tiny", -5e-05, 7, "-5E-05"},
        IdfCase{"large_exponent", 12345678, 7, "1.234568E+07"},
        IdfCase{"negative_large", -12345678, 7, "-1.234568E+07"}, IdfCase{"three_digit_exponent", 1e100, 7, "1E+100"},
        IdfCase{"tiny_three_digits", 1.5e-300, 15, "1.5E-300"}, IdfCase{"thickness_inches", 0.0625, 7, ".0625"},
        IdfCase{"minus_half", -0.5, 7, "-.5"}, IdfCase{"fraction", 62.5, 7, "62.5"},
        IdfCase{"integer", 4000, 7, "4000"},
        // 12345.678 mils held in single precision, then divided by 1000 in single precision
        IdfCase{"single_mils", double(12345.678f), 7, "12345.68"},
        IdfCase{"single_inches", double(12345.678f / 1000.0f), 7, "12.34568"},
        IdfCase{"single_tenth", double(0.1f), 7, ".1"},
        IdfCase{"single_tenth_15", double(0.1f), 15, ".100000001490116"},
        // where the fixed form ends: e = -4 and e = digits - 1
        IdfCase{"smallest_fixed", 0.0001, 7, ".0001"}, IdfCase{"below_fixed", 0.00009999, 7, "9.999E-05"},
        IdfCase{"rounds_up_into_fixed", 0.000099999999, 7, ".0001"}, IdfCase{"largest_fixed", 9999999, 7, "9999999"},
        IdfCase{"first_exponent", 10000000, 7, "1E+07"}, IdfCase{"rounds_up_into_exponent", 9999999.6, 7, "1E+07"},
        IdfCase{"largest_fixed_15", 999999999999999, 15, "999999999999999"},
        IdfCase{"first_exponent_15", 1e15, 15, "1E+15"},
        // exact decimal halves go to the even digit
        IdfCase{"tie_odd_rounds_up", 1234567.5, 7, "1234568"}, IdfCase{"tie_even_stays", 1234568.5, 7, "1234568"},
        IdfCase{"tie_into_exponent", 9999999.5, 7, "1E+07"}, IdfCase{"tie_fraction", 0.125, 2, ".12"},
        IdfCase{"tie_fraction_up", 0.375, 2, ".38"}, IdfCase{"tie_15", 123456789012345.5, 15, "123456789012346"},
        IdfCase{"tie_15_even", 123456789012346.5, 15, "123456789012346"},
        // decimals that look like halves but lie below them in binary
        IdfCase{"binary_below_half", 2.675, 3, "2.67"}, IdfCase{"binary_below_half_small", 0.15, 1, ".1"},
        IdfCase{"third", 1.0 / 3.0, 15, ".333333333333333"}, IdfCase{"binary_noise", 0.1 + 0.2, 15, ".3"}),
    CaseName<IdfCase>);

// Shared by the two suites below, whose formatters take a value and no digit count.
struct TextCase {
    const char* name;
    double value;
    const char* expected;
};
class FormatCellNumberTest : public ::testing::TestWithParam<TextCase> {};

// Differs from FormatIdfNumber in the zero before the point: 0.1 gives "0.1", not ".1". The rows
// expect 15 significant digits, which is why 0.1 + 0.2 comes out as "0.3" without its binary
// noise.
TEST_P(FormatCellNumberTest, KeepsTheLeadingZero) {
    EXPECT_EQ(FormatCellNumber(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cells, FormatCellNumberTest,
                         ::testing::Values(TextCase{"tenth", 0.1, "0.1"}, TextCase{"minus_half", -0.5, "-0.5"},
                                           TextCase{"rotation", 90, "90"}, TextCase{"negative_rotation", -270, "-270"},
                                           TextCase{"zero", 0, "0"}, TextCase{"negative_zero", -0.0, "0"},
                                           TextCase{"sixteenth", 0.0625, "0.0625"}, TextCase{"height", 12.3, "12.3"},
                                           TextCase{"third", 1.0 / 3.0, "0.333333333333333"},
                                           TextCase{"binary_noise", 0.1 + 0.2, "0.3"},
                                           TextCase{"tiny_exponent", 1e-5, "1E-05"},
                                           TextCase{"large_exponent", 1e15, "1E+15"},
                                           TextCase{"fifteen_digits", 123456789012345, "123456789012345"}),
                         CaseName<TextCase>);

class FormatThicknessTextTest : public ::testing::TestWithParam<TextCase> {};

// The blank stands where a negative value has its minus sign, so 62.5 gives " 62.5" and -1.5 gives
// "-1.5". With 15 digits 1.6 mm is 62.9921259842520 mils, and dropping the last zero leaves "
// 62.992125984252".
TEST_P(FormatThicknessTextTest, PutsOneBlankBeforeANonNegativeValue) {
    EXPECT_EQ(FormatThicknessText(GetParam().value), GetParam().expected);
}

// The values are the thickness in inches times 1000, as the window computes them.
INSTANTIATE_TEST_SUITE_P(Thickness, FormatThicknessTextTest,
                         ::testing::Values(TextCase{"default", 0.0625 * 1000, " 62.5"},
                                           TextCase{"millimetres", 1.6 / 25.4 * 1000, " 62.992125984252"},
                                           TextCase{"inches", 0.062 * 1000, " 62"},
                                           TextCase{"mils_taken_as_inches", 62.0 * 1000, " 62000"},
                                           TextCase{"no_number", 0.0 * 1000, " 0"},
                                           TextCase{"small", 0.0005, " 0.0005"}, TextCase{"negative", -1.5, "-1.5"},
                                           TextCase{"negative_small", -0.5, "-0.5"}),
                         CaseName<TextCase>);

}  // namespace
}  // namespace corvane
