// What the measuring programs put in place of the window: a view that answers every message
// box with OK or Yes, keeps the messages, and notes when the run moves on to its next phase, and
// the processor-time clock the measurements read.
#pragma once

#include <time.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless_view.h"

namespace corvane::bench {

// Processor time of the whole process, in seconds: the machine's other cores may be busy, so
// wall time says little.
inline double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

class BenchView final : public HeadlessView {
public:
    // Called with the new text of Status(0) whenever it changes: the run's phases each begin
    // by setting it.
    std::function<void(std::string_view)> onPhase;
    const Dialogue* dialogue = nullptr;
    std::vector<std::string> messages;

    MessageAnswer ShowMessage(const MessageBoxRequest& request) override {
        messages.push_back(request.text);
        return answer(request);
    }
    void StatusChanged(int line) override {
        if (line != 0 || !dialogue || !onPhase) return;
        const std::string& text = dialogue->state().status[0];
        if (text != m_phase) {
            m_phase = text;
            onPhase(m_phase);
        }
    }

private:
    std::string m_phase;
};

}  // namespace corvane::bench
