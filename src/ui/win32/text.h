// Texts between the window logic and the Win32 controls. The logic's texts (the design path,
// the status lines, the options) are in the system code page, as the editor's library gives
// them and as the files' names are opened; the controls take UTF-16.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace corvane {

// The system code page to UTF-16 and back.
std::wstring WideFromSystem(std::string_view text);
std::string SystemFromWide(std::wstring_view text);

// The text as a label or a message box shows it: every line break, written as a carriage
// return, a line feed or both, becomes a carriage return and a line feed.
std::string WithWindowsLineBreaks(std::string_view text);

// The text of a control, in the system code page.
std::string ControlText(HWND control);
// Sets the text of a control when it differs; true when it changed.
bool SetControlText(HWND control, std::string_view text);

}  // namespace corvane
