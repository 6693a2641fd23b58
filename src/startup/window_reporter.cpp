#include "startup/window_reporter.h"

#include <utility>

namespace corvane {

void WindowReporter::Report(Severity severity, std::string_view text) {
    m_lines.Report(severity, text);
    if (severity == Severity::error) {
        // The notes before an error are of what failed, not of the design the window shows.
        m_note.clear();
        if (m_showError) m_showError(std::string(text));
    } else {
        m_note.assign(text);
    }
}

std::string WindowReporter::takeNote() { return std::exchange(m_note, std::string()); }

}  // namespace corvane
