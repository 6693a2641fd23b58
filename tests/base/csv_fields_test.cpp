// Comma-separated fields: a field quoted for a report only where it must be, and a line split
// into its fields.
#include "base/csv_fields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace corvane {
namespace {

// The name becomes the test's suffix, so it may hold only letters, digits and underscores.
struct QuoteCase {
    const char* name;
    const char* text;
    const char* expected;
};

class CsvFieldTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(CsvFieldTest, QuotesOnlyWhereNeeded) { EXPECT_EQ(CsvField(GetParam().text), GetParam().expected); }

// A comma, a quote or a line end forces quotes around the field, and a quote inside is doubled: 2"
// tall becomes "2"" tall". Blanks alone don't force quotes.
INSTANTIATE_TEST_SUITE_P(Fields, CsvFieldTest,
                         ::testing::Values(QuoteCase{"plain", "R1", "R1"}, QuoteCase{"empty", "", ""},
                                           QuoteCase{"blanks_kept", " a b ", " a b "},
                                           QuoteCase{"comma", "R,6", "\"R,6\""},
                                           QuoteCase{"quote_doubled", "2\" tall", "\"2\"\" tall\""},
                                           QuoteCase{"line_feed", "a\nb", "\"a\nb\""},
                                           QuoteCase{"carriage_return", "a\rb", "\"a\rb\""}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct SplitCase {
    const char* name;
    const char* line;
    // No value means that the line is malformed, which differs from an empty line: that one has a
    // single empty field.
    std::optional<std::vector<std::string>> fields;
};

class SplitCsvLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCsvLineTest, SplitsAtCommasOutsideQuotes) { EXPECT_EQ(SplitCsvLine(GetParam().line), GetParam().fields); }

using Fields = std::vector<std::string>;

// Blanks around a field are trimmed, but those inside quotes stay. A quote opens a quoted field
// only at the field's start, so a"b stays as it is. In "2""",x the doubled quote gives one, so the
// fields are 2" and x. An unclosed quote, or text after the closing one, rejects the whole line.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitCsvLineTest,
    ::testing::Values(SplitCase{"trimmed", " a , b ,c", Fields{"a", "b", "c"}},
                      SplitCase{"empty_fields", ",, ", Fields{"", "", ""}}, SplitCase{"empty_line", "", Fields{""}},
                      SplitCase{"quoted_comma", "\"Conn, 2 pin\", 315 mil", Fields{"Conn, 2 pin", "315 mil"}},
                      SplitCase{"quoted_keeps_blanks", " \" a \" ,b", Fields{" a ", "b"}},
                      SplitCase{"doubled_quote", "\"2\"\"\",x", Fields{"2\"", "x"}},
                      SplitCase{"quote_inside_plain_field", "a\"b,c", Fields{"a\"b", "c"}},
                      SplitCase{"unclosed_quote", "\"a, b", std::nullopt},
                      SplitCase{"text_after_closing_quote", "\"a\" b, c", std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace corvane
