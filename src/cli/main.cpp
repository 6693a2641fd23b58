// corvane-cli: converts a design to IDF 2.0 board and library files without a window.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/file_commit.h"
#include "cli/cli_app.h"
#include "idf/idf_date.h"

int main(int argc, char** argv) {
    corvane::EndOnInterruptSignals();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    corvane::DiskFileSeam files;
    const std::optional<std::int64_t> epoch = corvane::SourceDateEpochSetting();
    corvane::CliEnvironment environment{std::cout, std::cerr, files,
                                        [epoch] { return corvane::IdfClockReading(epoch); }};
    try {
        // Without a design, the editor's own library where there is one (Windows: dbx32.dll).
        return corvane::CliMain(arguments, environment, corvane::SystemEditorLibrary());
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << '\n';
        return corvane::ExitCode(corvane::ExitStatus::usage);
    }
}
