// Message boxes and texts of the window logic, shown with Qt.
#pragma once

#include <QString>
#include <string_view>

#include "base/message_port.h"

class QWidget;

namespace corvane {

// The text as a label shows it: line breaks written as a carriage return, with or without a
// line feed after it, become line feeds.
QString ShownText(std::string_view text);

// Shows the box, modal over `parent`, and returns the button pressed.
MessageAnswer ShowMessageBox(QWidget* parent, const MessageBoxRequest& request);

}  // namespace corvane
