// The message-box port: how the program asks a person something or tells them something.
// The window, the command line and the tests each implement it.
#pragma once

#include <string>

namespace corvane {

inline constexpr const char* kApplicationTitle = "Corvane";

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Question, Exclamation, Critical };
enum class MessageAnswer { Ok, Yes, No };

struct MessageBoxRequest {
    std::string text;
    std::string title = kApplicationTitle;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    MessageAnswer defaultButton = MessageAnswer::Ok;
    // The box tells a failed DBX call ("DBX - " and the status text).
    bool dbxError = false;
};

class MessagePort {
public:
    virtual ~MessagePort() = default;
    // Shows a modal box and returns the button the person pressed.
    virtual MessageAnswer ShowMessage(const MessageBoxRequest& request) = 0;
};

}  // namespace corvane
