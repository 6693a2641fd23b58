#include "idfread/findings_report.h"

#include <charconv>
#include <cstdio>

#include "idfread/text_escape.h"

namespace corvane::idfread {
namespace {

const char* SeverityWord(Severity severity) { return severity == Severity::error ? "error" : "warning"; }

std::string Count(int count, const char* word) { return std::to_string(count) + " " + word + (count == 1 ? "" : "s"); }

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

}  // namespace

std::string FindingsText(const CheckResult& result) {
    std::size_t size = 64;
    for (const Finding& finding : result.findings) {
        size += finding.file.size() + finding.subject.size() + finding.text.size() + 32;
    }
    std::string text;
    text.reserve(size);
    char digits[16];
    for (const Finding& finding : result.findings) {
        text.append(finding.file).append(":");
        text.append(digits, std::to_chars(digits, digits + sizeof digits, finding.line).ptr).append(": ");
        text.append(SeverityWord(finding.severity)).append(": ").append(finding.subject).append(": ");
        text.append(finding.text).append("\n");
    }
    text.append("check: ").append(Count(result.errors, "error")).append(", ");
    text.append(Count(result.warnings, "warning")).append("\n");
    return text;
}

std::string FindingsJson(const CheckResult& result, const BoardFile& board, const LibraryFile* library) {
    std::string json =
        "{\n  \"board\": " + JsonString(board.path) +
        ",\n  \"library\": " + (library ? JsonString(library->path) : std::string("null")) +
        ",\n  \"errors\": " + std::to_string(result.errors) + ",\n  \"warnings\": " + std::to_string(result.warnings) +
        ",\n  \"units\": " + JsonString(board.units) + ",\n  \"unitsFactor\": " + Number(result.board.unitsFactor);
    if (result.board.bounds) {
        const Box& box = *result.board.bounds;
        // The real size: the units factor applied, as the values were meant.
        const double mm = MillimetresPerUnit(board.units) * result.board.unitsFactor;
        json += ",\n  \"size\": {\"width\": " + Number(box.width()) + ", \"height\": " + Number(box.height()) +
                ", \"widthMm\": " + Number(box.width() * mm) + ", \"heightMm\": " + Number(box.height() * mm) + "}";
    } else {
        json += ",\n  \"size\": null";
    }
    json += ",\n  \"findings\": [";
    std::size_t size = json.size() + 16;
    for (const Finding& finding : result.findings) {
        size += finding.file.size() + finding.subject.size() + finding.text.size() + 96;
    }
    json.reserve(size);
    char digits[16];
    for (std::size_t i = 0; i < result.findings.size(); ++i) {
        const Finding& finding = result.findings[i];
        json.append(i == 0 ? "\n" : ",\n").append("    {\"severity\": \"").append(SeverityWord(finding.severity));
        json.append("\", \"file\": ");
        AppendJsonString(json, finding.file);
        json.append(", \"line\": ").append(digits, std::to_chars(digits, digits + sizeof digits, finding.line).ptr);
        json.append(", \"subject\": ");
        AppendJsonString(json, finding.subject);
        json.append(", \"message\": ");
        AppendJsonString(json, finding.text);
        json.append("}");
    }
    json.append(result.findings.empty() ? "]\n}\n" : "\n  ]\n}\n");
    return json;
}

}  // namespace corvane::idfread
