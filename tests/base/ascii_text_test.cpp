/*
 * Changes text to upper or lower case and compares it with a capital form, where only the ASCII
 * letters may change. Each row of a table goes through all three functions, so one entry states
 * both conversions and a comparison that must succeed. Comparisons that must fail have a test of
 * their own.
 */
#include "base/ascii_text.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

struct CaseRow {
    const char* name;
    const char* text;
    const char* upper;
    const char* lower;
};

std::string RowName(const ::testing::TestParamInfo<CaseRow>& info) { return info.param.name; }

class AsciiCaseTest : public ::testing::TestWithParam<CaseRow> {};

TEST_P(AsciiCaseTest, ChangesOnlyAsciiLetters) {
    EXPECT_EQ(UpperAsciiText(GetParam().text), GetParam().upper);
    EXPECT_EQ(LowerAsciiText(GetParam().text), GetParam().lower);
    // The second argument must already be in capitals; only the first is converted for the
    // comparison.
    EXPECT_TRUE(EqualsUpperAscii(GetParam().text, GetParam().upper));
}

// The neighbours of the letter ranges and bytes above 127 (Latin-1 letters, a UTF-8 "é") stay.
INSTANTIATE_TEST_SUITE_P(Rules, AsciiCaseTest,
                         ::testing::Values(CaseRow{"letters", "aZ Top Silk", "AZ TOP SILK", "az top silk"},
                                           CaseRow{"range_neighbours", "@[`{", "@[`{", "@[`{"},
                                           CaseRow{"digits_and_signs", "0.5mm-", "0.5MM-", "0.5mm-"},
                                           CaseRow{"latin1_letters", "\xe9\xc9\xff", "\xe9\xc9\xff", "\xe9\xc9\xff"},
                                           CaseRow{"utf8_letter", "p\xc3\xa9", "P\xc3\xa9", "p\xc3\xa9"},
                                           CaseRow{"empty", "", "", ""}),
                         RowName);

// One text is longer, one shorter and one differs only in its middle byte, so neither a prefix
// match nor a check of the ends would pass.
TEST(AsciiCaseTest, EqualsUpperComparesLengthAndEveryByte) {
    EXPECT_TRUE(EqualsUpperAscii("vis", "VIS"));
    EXPECT_FALSE(EqualsUpperAscii("visx", "VIS"));
    EXPECT_FALSE(EqualsUpperAscii("vi", "VIS"));
    EXPECT_FALSE(EqualsUpperAscii("vjs", "VIS"));
}

}  // namespace
}  // namespace corvane
