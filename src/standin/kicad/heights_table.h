// The heights table that the user gives (--heights FILE): footprint names or patterns, and the
// height of the footprints they match.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// A heights table: one entry a line, "footprint, height" or "footprint, value, height", fields
// separated by commas, each trimmed of blanks and optionally in double quotes ("" for a quote);
// blank lines and lines starting with "#" are passed over. The footprint is a name or a pattern
// (* any run of characters, ? one character) compared with the footprint's name without its
// library ("R_0603_1608Metric"), or with the whole name ("Resistor_SMD:R_0603_1608Metric") when
// it holds a ":". The value, when given and not empty, is a name or pattern compared with the
// footprint's value. The height is a number and its unit: mm, mil or in. The first entry that
// matches gives the height.
class HeightsTable {
public:
    struct Entry {
        std::string footprint;
        std::string value;  // empty: any value
        double heightMm = 0;
        std::size_t line = 0;
    };

    // Reads the table in `text`; `name` names the file in messages. DesignError
    // "<name>: line N: <what>" for a line that is not an entry.
    static HeightsTable parse(std::string_view text, const std::string& name);
    // Reads the table file; DesignError naming the file when it cannot be read.
    static HeightsTable read(const std::string& path);

    // The first entry for the footprint (its whole name, "Library:Name") and value.
    const Entry* find(std::string_view footprint, std::string_view value) const;
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    std::vector<Entry> m_entries;
};

}  // namespace corvane
