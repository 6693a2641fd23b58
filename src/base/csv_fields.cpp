/*
 * Writes and reads comma-separated fields under one quoting rule. Splitting walks the line with a
 * single index: each pass takes one field and stops at its comma or at the end of the line. A
 * malformed quote discards the fields already read.
 */
#include "base/csv_fields.h"

#include <algorithm>

#include "base/blank_text.h"

namespace corvane {

std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted.push_back('"');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

std::optional<std::vector<std::string>> SplitCsvLine(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && IsBlankChar(line[at])) ++at;
        std::string field;
        if (at < line.size() && line[at] == '"') {
            ++at;
            while (true) {
                if (at >= line.size()) return std::nullopt;
                if (line[at] == '"') {
                    // The pair is tested before the closing quote, so "a""b" gives a"b as one
                    // field.
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        field.push_back('"');
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field.push_back(line[at++]);
            }
            while (at < line.size() && IsBlankChar(line[at])) ++at;
            if (at < line.size() && line[at] != ',') return std::nullopt;
        } else {
            const std::size_t comma = std::min(line.find(',', at), line.size());
            field = std::string(TrimmedBlanks(line.substr(at, comma - at)));
            at = comma;
        }
        fields.push_back(std::move(field));
        // Tested before the comma is skipped: "a," gives "a" and an empty field, and an empty line
        // gives one empty field.
        if (at >= line.size()) return fields;
        ++at;  // the comma
    }
}

}  // namespace corvane
