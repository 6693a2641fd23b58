// corvane-cli: the window's logic run headless against the stand-in editor.
#pragma once

#include <ctime>
#include <functional>
#include <iosfwd>

#include "cli/cli_options.h"

namespace corvane {

class FileSeam;

enum CliExitCode {
    kExitWritten = 0,
    kExitEndedWithoutWriting = 1,
    kExitUsage = 2,
    kExitWriteFailed = 3,
};

struct CliEnvironment {
    std::ostream& out;
    std::ostream& err;
    FileSeam& files;
    std::function<std::tm()> clock;
};

int RunCli(const CliOptions& options, CliEnvironment& environment);

// The whole program: parses the arguments, runs, returns the exit status.
int CliMain(const std::vector<std::string>& arguments, CliEnvironment& environment);

}  // namespace corvane
