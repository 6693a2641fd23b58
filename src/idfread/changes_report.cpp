/*
 * Reports the comparison of a returned and a sent pair of files, as plain text or as one JSON
 * object. Both forms give the check findings of the two pairs first, then the comparison's notes,
 * then its changes. The output is gathered in a string that is written out and emptied whenever a
 * change brings it to 65536 characters or more, so a long list of changes is not held whole as
 * text; what remains goes out at the end.
 */
#include "idfread/changes_report.h"

#include <ostream>

#include "idfread/findings_report.h"
#include "idfread/text_escape.h"

namespace corvane::idfread {
namespace {

// An added "s" makes the plural, so 0 gives "0 changes" and 1 gives "1 change".
std::string Count(std::size_t count, const char* word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// The findings of both pairs as one check result: the returned pair's, then the sent pair's.
CheckResult BothPairsFindings(const ComparedPairs& pairs) {
    CheckResult both;
    both.findings = pairs.returned.result.findings;
    both.findings.insert(both.findings.end(), pairs.sent.result.findings.begin(), pairs.sent.result.findings.end());
    // The totals are added up as well, so that they go with the joined list and not with one pair.
    both.errors = pairs.returned.result.errors + pairs.sent.result.errors;
    both.warnings = pairs.returned.result.warnings + pairs.sent.result.warnings;
    return both;
}

std::string LibraryJson(const CheckedFiles& files) {
    // A pair may have no library; the JSON then holds a bare null, not a quoted string.
    return files.library ? JsonString(files.library->path) : std::string("null");
}

}  // namespace

void WriteChangesText(const ComparedPairs& pairs, std::ostream& out) {
    WriteFindingsText(BothPairsFindings(pairs), out);
    const PairComparison& comparison = pairs.comparison;
    std::string text;
    for (const std::string& note : comparison.notes) text.append("note: ").append(note).append("\n");
    for (const Change& change : comparison.changes) {
        text.append(change.file).append(":").append(std::to_string(change.line)).append(": ");
        text.append(ChangeKindName(change.kind)).append(": ").append(change.subject).append(": ");
        text.append(change.text).append("\n");
        if (text.size() >= (1 << 16)) {
            out << text;
            text.clear();
        }
    }
    // The closing line is written even without changes and then begins "compare: 0 changes", so
    // the tolerances used are always on record.
    text.append("compare: ").append(Count(comparison.changes.size(), "change"));
    text.append(" (tolerance ").append(JsonNumber(comparison.tolerance.mm)).append(" mm, ");
    text.append(JsonNumber(comparison.tolerance.degrees)).append(" degrees)\n");
    out << text;
}

void WriteChangesJson(const ComparedPairs& pairs, std::ostream& out) {
    const PairComparison& comparison = pairs.comparison;
    // The error and warning counts stay separate for each pair, although the findings array below
    // joins both: a reader who wants the total must add "errors" and "sentErrors".
    std::string json = "{\n  \"board\": " + JsonString(pairs.returned.board.path) +
                       ",\n  \"library\": " + LibraryJson(pairs.returned) +
                       ",\n  \"sentBoard\": " + JsonString(pairs.sent.board.path) +
                       ",\n  \"sentLibrary\": " + LibraryJson(pairs.sent) +
                       ",\n  \"errors\": " + std::to_string(pairs.returned.result.errors) +
                       ",\n  \"warnings\": " + std::to_string(pairs.returned.result.warnings) +
                       ",\n  \"sentErrors\": " + std::to_string(pairs.sent.result.errors) +
                       ",\n  \"sentWarnings\": " + std::to_string(pairs.sent.result.warnings) +
                       ",\n  \"toleranceMm\": " + JsonNumber(comparison.tolerance.mm) +
                       ",\n  \"toleranceDegrees\": " + JsonNumber(comparison.tolerance.degrees) +
                       ",\n  \"findings\": [";
    const CheckResult both = BothPairsFindings(pairs);
    for (std::size_t i = 0; i < both.findings.size(); ++i) {
        json.append(i == 0 ? "\n    " : ",\n    ");
        AppendFindingJson(json, both.findings[i]);
    }
    // An empty array closes at once as "[]"; otherwise the bracket goes on a line of its own. The
    // same string opens the next array, so moving one of these blocks means changing the strings
    // around it.
    json.append(both.findings.empty() ? "],\n  \"notes\": [" : "\n  ],\n  \"notes\": [");
    for (std::size_t i = 0; i < comparison.notes.size(); ++i) {
        json.append(i == 0 ? "\n    " : ",\n    ");
        AppendJsonString(json, comparison.notes[i]);
    }
    json.append(comparison.notes.empty() ? "],\n  \"changes\": [" : "\n  ],\n  \"changes\": [");
    for (std::size_t i = 0; i < comparison.changes.size(); ++i) {
        const Change& change = comparison.changes[i];
        json.append(i == 0 ? "\n    " : ",\n    ").append("{\"kind\": \"").append(ChangeKindName(change.kind));
        json.append("\"");
        // The "ref" key is left out when there is no reference, so a reader of the JSON must not
        // count on it.
        if (!change.ref.empty()) {
            json.append(", \"ref\": ");
            AppendJsonString(json, change.ref);
        }
        json.append(", \"subject\": ");
        AppendJsonString(json, change.subject);
        json.append(", \"file\": ");
        AppendJsonString(json, change.file);
        json.append(", \"line\": ").append(std::to_string(change.line)).append(", \"message\": ");
        AppendJsonString(json, change.text);
        for (const auto& [name, value] : change.values) {
            json.append(", ");
            AppendJsonString(json, name);
            // The value is appended as it stands, so it must already be valid JSON, with its
            // quotes if it is a string; only the name is escaped here.
            json.append(": ").append(value);
        }
        json.append("}");
        // The comma before a change depends on its index, not on the buffer, so emptying the
        // buffer between two changes leaves the array intact.
        if (json.size() >= (1 << 16)) {
            out << json;
            json.clear();
        }
    }
    json.append(comparison.changes.empty() ? "]\n}\n" : "\n  ]\n}\n");
    out << json;
}

}  // namespace corvane::idfread
