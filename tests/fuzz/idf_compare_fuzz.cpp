// libFuzzer target: any bytes as a pair of IDF files sent to mechanical CAD and the pair it sent
// back, compared as corvane-check --compare compares them. The first byte chooses the tolerance;
// the rest is cut at each "\n====\n" into the sent board, the sent library, the returned board
// and the returned library (an empty or missing library text: no library). Both pairs are read
// strictly, checked and compared; the changes are written as text and JSON and drawn. Nothing may
// crash, read out of bounds, overflow or take more than linear time; every change must name a
// board file and point at items that exist; a pair compared with itself has no change.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "idfread/changes_report.h"
#include "idfread/compare_preview.h"
#include "idfread/idf_check.h"
#include "idfread/idf_reader.h"
#include "idfread/pair_compare.h"

namespace {

using namespace corvane::idfread;

constexpr std::string_view kSeparator = "\n====\n";

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

CheckedFiles ReadPair(std::string_view boardText, std::string_view libraryText, const std::string& boardPath,
                      const std::string& libraryPath) {
    CheckedFiles files;
    ReadResult<BoardFile> board = ReadBoardFile(boardText, boardPath);
    files.board = std::move(board.file);
    std::vector<Finding> findings = std::move(board.findings);
    if (!libraryText.empty()) {
        ReadResult<LibraryFile> library = ReadLibraryFile(libraryText, libraryPath);
        files.library = std::move(library.file);
        findings.insert(findings.end(), library.findings.begin(), library.findings.end());
    }
    files.result = CheckIdfFiles(files.board, files.libraryFile(), std::move(findings));
    return files;
}

// Every change names one of the two board files and points only at items that exist.
void CheckChanges(const ComparedPairs& pairs) {
    const BoardFile& sent = pairs.sent.board;
    const BoardFile& returned = pairs.returned.board;
    for (const Change& change : pairs.comparison.changes) {
        if (change.file != sent.path && change.file != returned.path) std::abort();
        if (change.text.empty()) std::abort();
        std::size_t sentCount = sent.placements.size(), returnedCount = returned.placements.size();
        if (change.kind == ChangeKind::holeAdded || change.kind == ChangeKind::holeRemoved ||
            change.kind == ChangeKind::holeMoved) {
            sentCount = sent.holes.size();
            returnedCount = returned.holes.size();
        } else if (change.kind == ChangeKind::boardOutline) {
            sentCount = sent.outline.size();
            returnedCount = returned.outline.size();
        }
        if (change.sentIndex && *change.sentIndex >= sentCount) std::abort();
        if (change.returnedIndex && *change.returnedIndex >= returnedCount) std::abort();
        if (change.mark && (std::isnan(change.mark->x) || std::isnan(change.mark->y))) std::abort();
    }
}

void Report(const ComparedPairs& pairs) {
    CheckChanges(pairs);
    NullBuffer buffer;
    std::ostream out(&buffer);
    WriteChangesText(pairs, out);
    WriteChangesJson(pairs, out);
    if (CompareSvg(pairs).empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The tolerance: the default for 0, else from 0.001 to 1000 mm in even steps of its logarithm,
    // the range corvane-check takes.
    CompareTolerance tolerance;
    if (data[0] != 0) tolerance.mm = 0.001 * std::pow(10.0, 6.0 * (data[0] - 1) / 254.0);
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string_view parts[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t end = i < 3 ? rest.find(kSeparator) : std::string_view::npos;
        parts[i] = rest.substr(0, end);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + kSeparator.size());
    }

    ComparedPairs pairs{ReadPair(parts[0], parts[1], "sent.BRD", "sent.LIB"),
                        ReadPair(parts[2], parts[3], "returned.BRD", "returned.LIB"),
                        {}};
    pairs.comparison = ComparePairs(pairs.sent, pairs.returned, tolerance);
    Report(pairs);

    // The sent pair against itself.
    ComparedPairs same{pairs.sent, pairs.sent, {}};
    same.comparison = ComparePairs(same.sent, same.returned, tolerance);
    if (!same.comparison.changes.empty()) std::abort();
    return 0;
}
