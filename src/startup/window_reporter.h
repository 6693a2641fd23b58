// The reporter of the window programs: every report on stderr as the command line prints it
// (for a console that started the program); the last note kept for the window's status line
// (a KiCad board's heights summary, which comes after the board's other notices); each error
// shown to the person as the window shows a failure, in a message box.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <utility>

#include "base/reporter.h"

namespace corvane {

class WindowReporter final : public Reporter {
public:
    using ErrorBox = std::function<void(const std::string& text)>;
    WindowReporter(std::ostream& err, ErrorBox showError) : m_lines(err), m_showError(std::move(showError)) {}

    void Report(Severity severity, std::string_view text) override;

    // The last note or warning since the last call or the last error, for
    // Dialogue::showDesignNote; empty when there was none.
    std::string takeNote();

private:
    StreamReporter m_lines;
    ErrorBox m_showError;
    std::string m_note;
};

}  // namespace corvane
