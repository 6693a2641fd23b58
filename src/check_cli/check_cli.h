// corvane-check: the check and the picture of any IDF board file and its library file.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "base/exit_status.h"
#include "base/option_table.h"
#include "idfread/check_run.h"

namespace corvane {

class FileSeam;

// What the command line asks for.
struct CheckArguments {
    idfread::CheckRequest request;
    std::vector<std::string> paths;  // the board file, then the library file
    // With --compare: the board file sent (the files given are the pair returned).
    std::optional<std::string> compareBoard;
    std::optional<std::string> compareLibrary;
    std::optional<double> toleranceMm;
    bool help = false;
};

// The options of corvane-check, in the order the help text lists them.
const std::vector<Option<CheckArguments>>& CheckOptionTable();

// The whole program: parses the arguments, runs, returns the exit status: done when no error
// was found (warnings allowed), usage for a usage error or a file that cannot be read,
// writeFailed when the picture could not be written, checkErrors when the check found errors.
// With --compare: done when nothing changed, changesFound when something did, checkErrors when
// the returned pair has errors.
ExitStatus CheckCliMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                        FileSeam& files);

}  // namespace corvane
