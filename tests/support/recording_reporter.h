// A reporter that keeps every report, in order, for the tests to read back.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/reporter.h"

namespace corvane::testing {

class RecordingReporter final : public Reporter {
public:
    struct Entry {
        Severity severity;
        std::string text;
        bool operator==(const Entry&) const = default;
    };

    void Report(Severity severity, std::string_view text) override { entries.push_back({severity, std::string(text)}); }

    // The texts of the reports of one severity.
    std::vector<std::string> Texts(Severity severity) const {
        std::vector<std::string> texts;
        for (const Entry& entry : entries) {
            if (entry.severity == severity) texts.push_back(entry.text);
        }
        return texts;
    }

    std::vector<Entry> entries;
};

inline void PrintTo(const RecordingReporter::Entry& entry, std::ostream* out) {
    *out << SeverityPrefix(entry.severity) << entry.text;
}

}  // namespace corvane::testing
