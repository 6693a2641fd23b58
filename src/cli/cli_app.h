// corvane-cli: the window's logic run headless against the stand-in editor.
#pragma once

#include <ctime>
#include <functional>
#include <iosfwd>
#include <memory>

#include "cli/cli_options.h"

namespace corvane {

class DbxLibrary;
class FileSeam;

enum CliExitCode {
    kExitWritten = 0,
    kExitEndedWithoutWriting = 1,
    kExitUsage = 2,
    kExitWriteFailed = 3,  // also when stdout or stderr could not be written
    kExitEditorErrors = 4,
    kExitCheckErrors = 5,
};

// On SIGINT, SIGTERM and SIGHUP the program removes its temporary files and ends with status
// 128 + the signal's number (130, 143, 129). Does nothing where there are no such signals.
void EndOnInterruptSignals();

struct CliEnvironment {
    std::ostream& out;
    std::ostream& err;
    FileSeam& files;
    std::function<std::tm()> clock;
};

// Loads the editor's own DBX library, or throws an exception whose message says why it could
// not. Where there is one (Windows), a run without a design connects to the editor through it.
using EditorLibraryLoader = std::function<std::unique_ptr<DbxLibrary>()>;

int RunCli(const CliOptions& options, CliEnvironment& environment, const EditorLibraryLoader& editorLibrary = {});

// The whole program: parses the arguments, runs, returns the exit status.
int CliMain(const std::vector<std::string>& arguments, CliEnvironment& environment,
            const EditorLibraryLoader& editorLibrary = {});

}  // namespace corvane
