// corvane-check: the check and the picture of any IDF board file and its library file.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace corvane {

class FileSeam;

enum CheckExitCode {
    kCheckClean = 0,          // no error found (warnings allowed)
    kCheckUsage = 2,          // usage error, or a file that cannot be read
    kCheckPreviewFailed = 3,  // the picture could not be written
    kCheckErrorsFound = 5,    // the check found errors
};

// The whole program: parses the arguments, runs, returns the exit status.
int CheckCliMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, FileSeam& files);

}  // namespace corvane
