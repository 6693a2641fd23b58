#include "dbx/units.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {
namespace {

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// DbxToMils divides in double and rounds the quotient once to float; float arithmetic throughout
// gives other values as soon as the length has more than 24 significant bits.
struct MilsCase {
    const char* name;
    std::int32_t lengthDbx;
    float expected;
};
class DbxToMilsTest : public ::testing::TestWithParam<MilsCase> {};

TEST_P(DbxToMilsTest, RoundsTheDoubleQuotientToFloat) {
    EXPECT_EQ(DbxToMils(GetParam().lengthDbx), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, DbxToMilsTest,
    ::testing::Values(MilsCase{"zero", 0, 0.0f}, MilsCase{"minus_one_mil", -2540, -1.0f},
                      MilsCase{"thousand_mils", 2540000, 1000.0f}, MilsCase{"default_hole", 236220, 93.0f},
                      MilsCase{"one_unit", 1, 0.0003937007859349251f}, MilsCase{"tenth_mil", 254, 0.1f},
                      // 16777217 is not a float: float division would give 6605.203125.
                      MilsCase{"beyond_float_mantissa", 16777217, 6605.20361328125f},
                      MilsCase{"largest", 2147483647, 845466.0f}, MilsCase{"smallest", -2147483647 - 1, -845466.0f}),
    CaseName<MilsCase>);

// pi is the 15-digit decimal, and the product comes before the division.
struct RadCase {
    const char* name;
    double degrees;
    double expected;
};
class DegToRadTest : public ::testing::TestWithParam<RadCase> {};

TEST_P(DegToRadTest, MultipliesByFifteenDigitPiThenDivides) {
    EXPECT_EQ(DegToRad(GetParam().degrees), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Angles, DegToRadTest,
                         ::testing::Values(RadCase{"zero", 0, 0}, RadCase{"half_turn", 180, 3.14159265358979},
                                           // the closest double to pi/2 is 1.5707963267948966
                                           RadCase{"quarter_turn", 90, 1.570796326794895},
                                           // 57 * (pi / 180) would give 0.9948376736367669
                                           RadCase{"left_to_right", 57, 0.9948376736367668},
                                           RadCase{"negative", -270, -4.712388980384685},
                                           RadCase{"fraction", 0.5, 0.008726646259971639}),
                         CaseName<RadCase>);

struct NameCase {
    const char* name;
    const char* text;
    const char* expected;
};
class SubstituteInNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SubstituteInNameTest, TurnsEveryBlankIntoAnUnderscore) {
    EXPECT_EQ(SubstituteInName(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Names, SubstituteInNameTest,
                         ::testing::Values(NameCase{"words", "SO 16 WIDE", "SO_16_WIDE"}, NameCase{"empty", "", ""},
                                           NameCase{"no_blank", "DIP14", "DIP14"},
                                           NameCase{"run_of_blanks", "A   B", "A___B"}, NameCase{"tab", "A\tB", "A_B"},
                                           NameCase{"line_breaks", "A\r\nB", "A__B"},
                                           NameCase{"delete",
                                                    "A\x7f"
                                                    "B",
                                                    "A_B"},
                                           NameCase{"above_ascii_kept", "\xc3\x9c\x80", "\xc3\x9c\x80"}),
                         CaseName<NameCase>);

// Every control character, codes 0 to 31 and 127, becomes "_" in a name, and a blank in a hole's
// owner cell, which keeps its blanks.
TEST(NameCharacters, EveryControlCharacterIsReplaced) {
    std::vector<int> codes;
    for (int code = 0; code < 32; ++code) codes.push_back(code);
    codes.push_back(127);
    for (const int code : codes) {
        const std::string name = std::string("U ") + static_cast<char>(code) + "1";
        EXPECT_EQ(SubstituteInName(name), "U__1") << code;
        EXPECT_EQ(ControlCharactersAsBlanks(name), "U  1") << code;
    }
    EXPECT_EQ(ControlCharactersAsBlanks("U~1"), "U~1");
}

}  // namespace
}  // namespace corvane
