// Message boxes of the window logic, shown with the system's MessageBox.
#pragma once

#include <windows.h>

#include "base/message_port.h"

namespace corvane {

// The MessageBox style for the box: its buttons, its icon and its default button.
UINT MessageBoxStyle(const MessageBoxRequest& request);

// The button that a MessageBox result names.
MessageAnswer AnswerOf(int result);

// Shows the box, modal over `owner`, and returns the button pressed.
MessageAnswer ShowMessageBox(HWND owner, const MessageBoxRequest& request);

}  // namespace corvane
