/*
 * Parses the user's heights table into entries kept in file order and looks footprints up in them.
 * Reading a file just hands its text to the parser, with the path as the name in messages. The
 * first bad line throws, so a caller never gets a partly filled table. Lookup scans from the top,
 * so a specific entry has to stand above a broader pattern that also matches.
 */
#include "standin/kicad/heights_table.h"

#include <algorithm>
#include <optional>

#include "base/blank_text.h"
#include "base/csv_fields.h"
#include "base/name_pattern.h"
#include "standin/design_loader.h"
#include "standin/kicad/height_text.h"
#include "standin/load_design.h"

namespace corvane {

HeightsTable HeightsTable::parse(std::string_view text, const std::string& name) {
    HeightsTable table;
    table.m_name = name;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        // Counted before blank and comment lines are passed over, so messages give the line's
        // position in the file.
        ++lineNumber;
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = TrimmedBlanks(text.substr(0, end));
        // Without a final line break, end is already the text's size, and the limit keeps end + 1
        // from passing it.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line.front() == '#') continue;
        const auto fail = [&](const std::string& what) {
            throw DesignError(name + ": line " + std::to_string(lineNumber) + ": " + what);
        };
        const std::optional<std::vector<std::string>> fields = SplitCsvLine(line);
        if (!fields) fail("a quoted field without its closing quote, or text after it");
        if (fields->size() != 2 && fields->size() != 3) {
            fail("expected \"footprint, height\" or \"footprint, value, height\", found " +
                 std::to_string(fields->size()) + " fields");
        }
        Entry entry;
        entry.footprint = fields->front();
        if (fields->size() == 3) entry.value = (*fields)[1];
        entry.line = lineNumber;
        if (entry.footprint.empty()) fail("no footprint name or pattern");
        // With no default unit, a bare "1.8" is refused.
        const std::optional<double> height = HeightText(fields->back(), std::nullopt);
        if (!height) {
            fail("expected a height with its unit (mm, mil or in), such as 1.8mm, found \"" + fields->back() + "\"");
        }
        entry.heightMm = *height;
        table.m_entries.push_back(std::move(entry));
    }
    return table;
}

HeightsTable HeightsTable::read(const std::string& path) { return parse(ReadDesignFile(path), path); }

// The result points into the table's own entries and must not outlive them; null means that no
// entry matches.
const HeightsTable::Entry* HeightsTable::find(std::string_view footprint, std::string_view value) const {
    const std::size_t colon = footprint.find(':');
    const std::string_view shortName = colon == std::string_view::npos ? footprint : footprint.substr(colon + 1);
    for (const Entry& entry : m_entries) {
        // For "Resistor_SMD:R_0603", the pattern "R_*" is tried on "R_0603", but "Resistor_SMD:*"
        // on the whole name.
        const bool whole = entry.footprint.find(':') != std::string::npos;
        if (!MatchesPattern(entry.footprint, whole ? footprint : shortName)) continue;
        if (!entry.value.empty() && !MatchesPattern(entry.value, value)) continue;
        return &entry;
    }
    return nullptr;
}

}  // namespace corvane
