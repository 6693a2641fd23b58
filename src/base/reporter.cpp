/*
 * Turns a severity into its console prefix and writes reports as prefixed lines.
 */
#include "base/reporter.h"

#include <ostream>

namespace corvane {

std::string_view SeverityPrefix(Severity severity) {
    switch (severity) {
        case Severity::info:
            return "note: ";
        case Severity::warning:
            return "warning: ";
        case Severity::error:
            return "error: ";
    }
    // Reached only by a value outside the enumerators, which then reads as an error.
    return "error: ";
}

void StreamReporter::Report(Severity severity, std::string_view text) {
    m_stream << SeverityPrefix(severity) << text << '\n';
}

}  // namespace corvane
