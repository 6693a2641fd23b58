// A window view for tests: records every message box, focus change and quit, and answers
// Yes/No questions as told.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/dialogue.h"

namespace corvane::testing {

class FakeView final : public DialogueView {
public:
    MessageAnswer ShowMessage(const MessageBoxRequest& request) override {
        boxes.push_back(request);
        if (whileShowingMessage) whileShowingMessage();
        if (request.buttons == MessageButtons::YesNo) return answer;
        return MessageAnswer::Ok;
    }
    void Refresh() override {}
    void StatusChanged(int line) override { statusChanges.push_back(line); }
    void SetFocus(Control control) override {
        focus = control;
        focusChanges.push_back(control);
    }
    Control ActiveControl() override { return focus; }
    void ShowWindow() override { ++windowShown; }
    void SetTimerEnabled(bool enabled) override { timerEnabled = enabled; }
    void ShowAbout() override { ++aboutShown; }
    void Quit() override { ++quits; }

    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : boxes) texts.push_back(box.text);
        return texts;
    }

    MessageAnswer answer = MessageAnswer::Yes;
    // Runs while a message box is up, to look at the window's state in the middle of an event.
    std::function<void()> whileShowingMessage;
    std::vector<MessageBoxRequest> boxes;
    std::vector<int> statusChanges;
    std::vector<Control> focusChanges;
    Control focus = Control::other;
    int windowShown = 0;
    bool timerEnabled = false;
    int aboutShown = 0;
    int quits = 0;
};

}  // namespace corvane::testing
