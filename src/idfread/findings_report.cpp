/*
 * Turns check results into text lines or one JSON document and streams them out in pieces.
 * WriteInPieces owns the buffer and the flush; BuildText and BuildJson append to the buffer and
 * call flush after a finding that fills it. AppendFindingJson and JsonNumber are shared with other
 * reports, so that findings and numbers look the same there.
 */
#include "idfread/findings_report.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>

#include "idfread/text_escape.h"

namespace corvane::idfread {
namespace {

const char* SeverityWord(Severity severity) { return severity == Severity::error ? "error" : "warning"; }

// Adds the plural for every count but one: "1 error", "0 errors", "2 errors".
std::string Count(int count, const char* word) { return std::to_string(count) + " " + word + (count == 1 ? "" : "s"); }

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// A report is built in `text`, handed to `flush` each time it holds about kPieceSize bytes and
// then built on from empty, so a large report never sits whole in memory.
constexpr std::size_t kPieceSize = 1 << 16;
using Flush = std::function<void(std::string&)>;

void BuildText(const CheckResult& result, std::string& text, const Flush& flush) {
    // Room for any 32-bit line number: the longest, with its sign, takes 11 characters. to_chars
    // writes no closing zero, so the text runs up to the pointer it returns.
    char digits[16];
    for (const Finding& finding : result.findings) {
        text.append(finding.file).append(":");
        text.append(digits, std::to_chars(digits, digits + sizeof digits, finding.line).ptr).append(": ");
        text.append(SeverityWord(finding.severity)).append(": ").append(finding.subject).append(": ");
        text.append(finding.text).append("\n");
        // Tested only between findings, so a piece may run past the limit by one finding but never
        // splits the work of a single append.
        if (text.size() >= kPieceSize) flush(text);
    }
    text.append("check: ").append(Count(result.errors, "error")).append(", ");
    text.append(Count(result.warnings, "warning")).append("\n");
}

void BuildJson(const CheckResult& result, const BoardFile& board, const LibraryFile* library, std::string& json,
               const Flush& flush) {
    json += "{\n  \"board\": " + JsonString(board.path) +
            ",\n  \"library\": " + (library ? JsonString(library->path) : std::string("null")) +
            ",\n  \"errors\": " + std::to_string(result.errors) +
            ",\n  \"warnings\": " + std::to_string(result.warnings) + ",\n  \"units\": " + JsonString(board.units) +
            ",\n  \"unitsFactor\": " + Number(result.board.unitsFactor);
    if (result.board.bounds) {
        const Box& box = *result.board.bounds;
        // The real size: the units factor applied, as the values were meant.
        const double mm = MillimetresPerUnit(board.units) * result.board.unitsFactor;
        // Width and height stay in the file's own units, and only the Mm values are converted. A
        // board 4 wide under THOU with a factor of 1000 gives 4 * 0.0254 * 1000 = 101.6 mm.
        json += ",\n  \"size\": {\"width\": " + Number(box.width()) + ", \"height\": " + Number(box.height()) +
                ", \"widthMm\": " + Number(box.width() * mm) + ", \"heightMm\": " + Number(box.height() * mm) + "}";
    } else {
        json += ",\n  \"size\": null";
    }
    json += ",\n  \"findings\": [";
    for (std::size_t i = 0; i < result.findings.size(); ++i) {
        // The comma comes before each finding but the first, so none trails the last one, which
        // JSON forbids.
        json.append(i == 0 ? "\n    " : ",\n    ");
        AppendFindingJson(json, result.findings[i]);
        if (json.size() >= kPieceSize) flush(json);
    }
    // An empty list closes on the same line as "[]"; otherwise the bracket gets a line of its own.
    json.append(result.findings.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

void WriteInPieces(std::ostream& out, const std::function<void(std::string&, const Flush&)>& build) {
    std::string piece;
    // The extra 4096 bytes let the finding that passes the limit fit, as a rule, without growing
    // the buffer.
    piece.reserve(kPieceSize + 4096);
    const Flush flush = [&](std::string& text) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Emptying the text here is what lets the builders go on appending; without it each piece
        // would be written again with the next.
        text.clear();
    };
    build(piece, flush);
    // Writes what is left after the last full piece, which for a short report is all of it.
    flush(piece);
}

}  // namespace

void AppendFindingJson(std::string& json, const Finding& finding) {
    char digits[16];
    json.append("{\"severity\": \"").append(SeverityWord(finding.severity));
    json.append("\", \"file\": ");
    AppendJsonString(json, finding.file);
    json.append(", \"line\": ").append(digits, std::to_chars(digits, digits + sizeof digits, finding.line).ptr);
    json.append(", \"subject\": ");
    AppendJsonString(json, finding.subject);
    json.append(", \"message\": ");
    AppendJsonString(json, finding.text);
    json.append("}");
}

std::string JsonNumber(double value) {
    // JSON has no infinity: a value beyond a double's range (a length scaled from a huge one) is null.
    if (!std::isfinite(value)) return "null";
    // Ten significant digits with sign, point and exponent take well under 32 characters. One
    // third becomes 0.3333333333 and 100 stays 100.
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, 10).ptr);
}

void WriteFindingsText(const CheckResult& result, std::ostream& out) {
    WriteInPieces(out, [&](std::string& text, const Flush& flush) { BuildText(result, text, flush); });
}

void WriteFindingsJson(const CheckResult& result, const BoardFile& board, const LibraryFile* library,
                       std::ostream& out) {
    WriteInPieces(out, [&](std::string& json, const Flush& flush) { BuildJson(result, board, library, json, flush); });
}

}  // namespace corvane::idfread
