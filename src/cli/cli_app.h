// corvane-cli: the window's logic run headless against the stand-in editor.
#pragma once

#include <ctime>
#include <functional>
#include <iosfwd>
#include <memory>

#include "base/exit_status.h"
#include "cli/cli_options.h"
#include "startup/start_program.h"

namespace corvane {

class DbxLibrary;
class FileSeam;

// On SIGINT, SIGTERM and SIGHUP the program removes its temporary files and ends with status
// 128 + the signal's number (130, 143, 129). Does nothing where there are no such signals.
void EndOnInterruptSignals();

struct CliEnvironment {
    std::ostream& out;
    std::ostream& err;
    FileSeam& files;
    std::function<std::tm()> clock;
};

ExitStatus RunCli(const CliOptions& options, CliEnvironment& environment,
                  const EditorLibraryLoader& editorLibrary = {});

// The whole program: parses the arguments, runs, returns the exit status.
ExitStatus CliMain(const std::vector<std::string>& arguments, CliEnvironment& environment,
                   const EditorLibraryLoader& editorLibrary = {});

}  // namespace corvane
