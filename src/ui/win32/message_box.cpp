/*
 * Turns a MessageBoxRequest into a MessageBoxW call and the button pressed back into a
 * MessageAnswer. ShowMessageBox converts both texts to UTF-16, takes the flags from
 * MessageBoxStyle and passes the result through AnswerOf.
 */
#include "ui/win32/message_box.h"

#include "ui/win32/text.h"

namespace corvane {
namespace {

UINT IconStyle(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Question:
            return MB_ICONQUESTION;
        case MessageIcon::Exclamation:
            return MB_ICONEXCLAMATION;
        case MessageIcon::Critical:
            return MB_ICONHAND;
        case MessageIcon::None:
            break;
    }
    return 0;
}

}  // namespace

UINT MessageBoxStyle(const MessageBoxRequest& request) {
    UINT style = IconStyle(request.icon);
    if (request.buttons == MessageButtons::YesNo) {
        style |= MB_YESNO;
        // No is the second button of a Yes/No box; a default answer other than No, Ok included,
        // selects the first button, Yes.
        style |= request.defaultButton == MessageAnswer::No ? MB_DEFBUTTON2 : MB_DEFBUTTON1;
    } else {
        style |= MB_OK | MB_DEFBUTTON1;
    }
    return style;
}

MessageAnswer AnswerOf(int result) {
    switch (result) {
        case IDYES:
            return MessageAnswer::Yes;
        case IDNO:
            return MessageAnswer::No;
        // IDOK lands here, and so does the 0 that MessageBoxW returns when it fails.
        default:
            return MessageAnswer::Ok;
    }
}

MessageAnswer ShowMessageBox(HWND owner, const MessageBoxRequest& request) {
    const std::wstring text = WideFromSystem(WithWindowsLineBreaks(request.text));
    const std::wstring title = WideFromSystem(request.title);
    return AnswerOf(::MessageBoxW(owner, text.c_str(), title.c_str(), MessageBoxStyle(request)));
}

}  // namespace corvane
