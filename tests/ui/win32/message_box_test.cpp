/*
 * Checks the two conversions around a Win32 message box: MessageBoxStyle turns a request into the
 * flags Windows takes, and AnswerOf turns the button id Windows gives back into a MessageAnswer.
 * Box builds the requests for a table of named cases, and a parameterised test runs over that
 * table.
 */
#include "ui/win32/message_box.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// Sets the three fields these cases vary; the rest of the request keeps its defaults.
MessageBoxRequest Box(MessageButtons buttons, MessageIcon icon, MessageAnswer defaultButton) {
    MessageBoxRequest box;
    box.buttons = buttons;
    box.icon = icon;
    box.defaultButton = defaultButton;
    return box;
}

struct StyleCase {
    const char* name;
    MessageBoxRequest request;
    UINT expected;
};

class MessageBoxStyleTest : public ::testing::TestWithParam<StyleCase> {};

// The buttons, the icon and the default button of each kind of box the program shows.
TEST_P(MessageBoxStyleTest, GivesButtonsIconAndDefault) {
    // Compares the whole flag word, so an extra flag fails the test just as a lost one does.
    EXPECT_EQ(MessageBoxStyle(GetParam().request), GetParam().expected);
}

// No is the second button of MB_YESNO, hence MB_DEFBUTTON2. MB_OK and MB_DEFBUTTON1 are both zero,
// so ok_without_icon expects 0.
INSTANTIATE_TEST_SUITE_P(
    Boxes, MessageBoxStyleTest,
    ::testing::Values(StyleCase{"ok_without_icon", Box(MessageButtons::Ok, MessageIcon::None, MessageAnswer::Ok),
                                MB_OK | MB_DEFBUTTON1},
                      StyleCase{"selection_question",
                                Box(MessageButtons::YesNo, MessageIcon::Question, MessageAnswer::Yes),
                                MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1},
                      StyleCase{"yes_no_with_no_as_default",
                                Box(MessageButtons::YesNo, MessageIcon::Question, MessageAnswer::No),
                                MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2},
                      StyleCase{"warning", Box(MessageButtons::Ok, MessageIcon::Exclamation, MessageAnswer::Ok),
                                MB_OK | MB_ICONEXCLAMATION | MB_DEFBUTTON1},
                      StyleCase{"error", Box(MessageButtons::Ok, MessageIcon::Critical, MessageAnswer::Ok),
                                MB_OK | MB_ICONHAND | MB_DEFBUTTON1}),
    CaseName<StyleCase>);

TEST(MessageBoxAnswer, NamesTheButtonPressed) {
    EXPECT_EQ(AnswerOf(IDYES), MessageAnswer::Yes);
    EXPECT_EQ(AnswerOf(IDNO), MessageAnswer::No);
    EXPECT_EQ(AnswerOf(IDOK), MessageAnswer::Ok);
}

}  // namespace
}  // namespace corvane
