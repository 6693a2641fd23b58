// corvane-check: checks an IDF board file and its library file, and draws them.
#include <iostream>
#include <string>
#include <vector>

#include "base/file_commit.h"
#include "base/reporter.h"
#include "check_cli/check_cli.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    corvane::DiskFileSeam files;
    try {
        return corvane::ExitCode(corvane::CheckCliMain(arguments, std::cout, std::cerr, files));
    } catch (const std::exception& error) {
        corvane::StreamReporter(std::cerr).Report(corvane::Severity::error, error.what());
        return corvane::ExitCode(corvane::ExitStatusOf(error));
    }
}
