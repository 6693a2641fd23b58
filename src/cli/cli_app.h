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
    kExitWriteFailed = 3,
    kExitCheckErrors = 5,
};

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
