// The window where there is none: the command line, the benchmarks, the fuzzers and the fault
// matrix run the window's logic over this view. It shows nothing, keeps the focus as a window
// would, and answers a Yes/No box as it was told (an OK box with OK). A program that wants to see
// the boxes or the status lines overrides ShowMessage or StatusChanged.
#pragma once

#include "app/dialogue.h"

namespace corvane {

class HeadlessView : public DialogueView {
public:
    explicit HeadlessView(bool answerYes = true) : m_answerYes(answerYes) {}

    MessageAnswer ShowMessage(const MessageBoxRequest& request) override { return answer(request); }
    void Refresh() override {}
    void StatusChanged(int) override {}
    void SetFocus(Control control) override { m_focus = control; }
    Control ActiveControl() override { return m_focus; }
    void ShowWindow() override {}
    void SetTimerEnabled(bool) override {}
    void ShowAbout() override {}
    void Quit() override {}

protected:
    // The button this view presses in the box.
    MessageAnswer answer(const MessageBoxRequest& request) const {
        if (request.buttons == MessageButtons::YesNo) return m_answerYes ? MessageAnswer::Yes : MessageAnswer::No;
        return MessageAnswer::Ok;
    }

private:
    bool m_answerYes;
    Control m_focus = Control::other;
};

}  // namespace corvane
