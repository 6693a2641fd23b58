#include "ui/win32/text.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

struct LineBreakCase {
    const char* name;
    const char* text;
    const char* expected;
};

class WindowsLineBreaksTest : public ::testing::TestWithParam<LineBreakCase> {};

// The About box's description separates its lines with a lone carriage return, which a Windows
// label does not break at; the message boxes use carriage return and line feed.
TEST_P(WindowsLineBreaksTest, BreaksEveryLineOnce) {
    EXPECT_EQ(WithWindowsLineBreaks(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, WindowsLineBreaksTest,
                         ::testing::Values(LineBreakCase{"carriage_return", "a\rb", "a\r\nb"},
                                           LineBreakCase{"carriage_return_line_feed_unchanged", "a\r\nb", "a\r\nb"},
                                           LineBreakCase{"line_feed", "a\nb", "a\r\nb"},
                                           LineBreakCase{"empty_line_between", "a\r\rb", "a\r\n\r\nb"},
                                           LineBreakCase{"line_feed_then_carriage_return", "a\n\rb", "a\r\n\r\nb"},
                                           LineBreakCase{"break_at_the_end", "a\r", "a\r\n"},
                                           LineBreakCase{"no_break", "Version 1.4.5", "Version 1.4.5"}),
                         CaseName<LineBreakCase>);

}  // namespace
}  // namespace corvane
