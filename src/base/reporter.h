// The reporter port: what a program has to tell about its work that is not a question (a
// design's notices, where a board's heights came from, a start that failed), each report with
// its severity. Libraries report here and never write to a stream of their own; the program at
// the edge decides where reports show (the command line on stderr, the windows on stderr, on
// their status line and in message boxes, the tests in a list).
#pragma once

#include <iosfwd>
#include <string_view>

namespace corvane {

enum class Severity { info, warning, error };

class Reporter {
public:
    virtual ~Reporter() = default;
    virtual void Report(Severity severity, std::string_view text) = 0;
};

// The start of a report's line on a console: "note: ", "warning: " or "error: ".
std::string_view SeverityPrefix(Severity severity);

// Writes each report to a stream as one line: its severity's prefix, then the text.
class StreamReporter final : public Reporter {
public:
    explicit StreamReporter(std::ostream& stream) : m_stream(stream) {}
    void Report(Severity severity, std::string_view text) override;

private:
    std::ostream& m_stream;
};

}  // namespace corvane
