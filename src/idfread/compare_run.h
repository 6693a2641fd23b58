// One comparison of a returned pair of IDF files with the pair sent, from the disk: read and
// check both pairs, compare them, print the findings and the changes, draw the picture. What
// corvane-check --compare runs.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "idfread/pair_compare.h"

namespace corvane {
class FileSeam;
}

namespace corvane::idfread {

struct CompareRequest {
    std::string returnedBoardPath;
    std::optional<std::string> returnedLibraryPath;  // without one, the library beside the board
    std::string sentBoardPath;
    std::optional<std::string> sentLibraryPath;  // without one, the library beside the board
    CompareTolerance tolerance;
    bool json = false;
    std::optional<std::string> previewPath;  // where the SVG picture of the changes goes
};

enum class CompareStatus {
    same,           // no change, and the returned pair has no error
    changed,        // changes found, and the returned pair has no error
    errorsFound,    // the returned pair has errors (its changes are listed all the same)
    unreadable,     // a file could not be read
    previewFailed,  // the picture could not be written
};

// Both pairs read from the disk, checked and compared.
struct ComparedPairs {
    CheckedFiles sent;
    CheckedFiles returned;
    PairComparison comparison;
};

// Reads, checks and compares both pairs; nothing, with one "error: ..." line on `err`, when a
// file cannot be read.
std::optional<ComparedPairs> ReadAndComparePairs(const CompareRequest& request, std::ostream& err);

// Reads, compares and reports: the findings of the strict reading first (the returned pair's,
// then the sent pair's), then the changes, to `out`; the reasons a file could not be read or
// written to `err`.
CompareStatus RunIdfCompare(const CompareRequest& request, std::ostream& out, std::ostream& err, FileSeam& files);

}  // namespace corvane::idfread
