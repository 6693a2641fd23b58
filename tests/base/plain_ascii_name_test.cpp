// Names in plain ASCII: the characters that have an ASCII spelling, and one "_" for any other.
#include "base/plain_ascii_name.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

struct AsciiCase {
    const char* name;
    // UTF-8 bytes written as escapes, so that broken sequences can be given too.
    const char* text;
    const char* expected;
};

class PlainAsciiTest : public ::testing::TestWithParam<AsciiCase> {};

TEST_P(PlainAsciiTest, MapsTheName) { EXPECT_EQ(PlainAsciiName(GetParam().text), GetParam().expected); }

// Some literals are split after an escape because \x takes in as many hex digits as follow:
// without the split, the F of "10uF" would become part of the escape before it. Two code points
// can share a spelling, as the micro sign and the Greek mu both give "u". A valid character
// without a spelling gives one "_" however many bytes it has, so the four bytes after "LED" become
// a single one. Bytes that form no valid character count singly: the cut "\xE2\x84" gives "__",
// and so does the overlong "\xC0\xAF".
INSTANTIATE_TEST_SUITE_P(Names, PlainAsciiTest,
                         ::testing::Values(AsciiCase{"ascii_unchanged", "R_0603 10k", "R_0603 10k"},
                                           AsciiCase{"micro_sign",
                                                     "10\xC2\xB5"
                                                     "F",
                                                     "10uF"},
                                           AsciiCase{"greek_mu",
                                                     "10\xCE\xBC"
                                                     "F",
                                                     "10uF"},
                                           AsciiCase{"ohm_sign", "4k7\xE2\x84\xA6", "4k7Ohm"},
                                           AsciiCase{"greek_omega", "4k7\xCE\xA9", "4k7Ohm"},
                                           AsciiCase{"plus_minus",
                                                     "\xC2\xB1"
                                                     "5%",
                                                     "+-5%"},
                                           AsciiCase{"degree",
                                                     "85\xC2\xB0"
                                                     "C",
                                                     "85degC"},
                                           AsciiCase{"other_letter_one_underscore", "na\xC3\xAFve", "na_ve"},
                                           AsciiCase{"four_byte_character", "LED\xF0\x9F\x92\xA1", "LED_"},
                                           AsciiCase{"stray_byte",
                                                     "A\xFF"
                                                     "B",
                                                     "A_B"},
                                           AsciiCase{"cut_character", "A\xE2\x84", "A__"},
                                           AsciiCase{"overlong_form", "\xC0\xAF", "__"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace corvane
