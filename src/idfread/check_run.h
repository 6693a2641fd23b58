// One check of a board file and its library file from the disk: read both, check, print the
// findings, draw the picture. What corvane-check and corvane-cli --check run.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "idfread/idf_check.h"

namespace corvane {
class FileSeam;
}

namespace corvane::idfread {

struct CheckRequest {
    std::string boardPath;
    std::optional<std::string> libraryPath;  // without one, the library beside the board
    bool json = false;                       // the findings as JSON instead of text lines
    bool printFindings = true;
    std::optional<std::string> previewPath;  // where the SVG picture goes
};

enum class CheckStatus {
    clean,          // no error (warnings allowed)
    errorsFound,    // the check found errors
    unreadable,     // the board file (or a library file named) could not be read
    previewFailed,  // the picture could not be written
};

// The library file beside a board file: the board's name with the library extension that goes
// with its own (BRD -> LIB, emn -> emp, bdf -> ldf, in the same letter case first), the first
// that exists; nothing when none does.
std::optional<std::string> LibraryBesideBoard(const std::string& boardPath);

// A board file and its library file as read back and checked.
struct CheckedFiles {
    BoardFile board;
    std::optional<LibraryFile> library;  // none when no library file was found
    CheckResult result;
    const LibraryFile* libraryFile() const { return library ? &*library : nullptr; }
};

// Reads both files and checks them (without a library path, the library beside the board);
// nothing, with one "error: ..." line on `err`, when a file cannot be read.
std::optional<CheckedFiles> ReadAndCheckFiles(const std::string& boardPath, std::optional<std::string> libraryPath,
                                              std::ostream& err);

// Reads, checks and reports; the findings go to `out`, the reasons a file could not be read or
// written to `err` (one "error: ..." line).
CheckStatus RunIdfCheck(const CheckRequest& request, std::ostream& out, std::ostream& err, FileSeam& files);

}  // namespace corvane::idfread
