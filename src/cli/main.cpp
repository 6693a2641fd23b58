// corvane-cli: converts a design to IDF 2.0 board and library files without a window.
#include <iostream>
#include <string>
#include <vector>

#include "base/file_commit.h"
#include "base/reporter.h"
#include "cli/cli_app.h"

int main(int argc, char** argv) {
    corvane::EndOnInterruptSignals();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    corvane::DiskFileSeam files;
    corvane::CliEnvironment environment{std::cout, std::cerr, files, corvane::ProgramClock()};
    try {
        // Without a design, the editor's own library where there is one (Windows: dbx32.dll).
        return corvane::ExitCode(corvane::CliMain(arguments, environment, corvane::SystemEditorLibrary()));
    } catch (const std::exception& error) {
        corvane::StreamReporter(std::cerr).Report(corvane::Severity::error, error.what());
        return corvane::ExitCode(corvane::ExitStatusOf(error));
    }
}
