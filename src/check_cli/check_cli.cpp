#include "check_cli/check_cli.h"

#include <ostream>

namespace corvane {
namespace {

// Follows the usage errors that are not about one option's value.
constexpr const char* kOptionsHint = "(corvane-check --help lists the options)\n";

std::string HelpText() {
    return "Usage: corvane-check BOARD [LIBRARY] [--check-format text|json] [--preview FILE.svg]\n"
           "\n"
           "Reads an IDF 2.0 or 3.0 board file and its library file (by default the file beside the board\n"
           "with the library extension: BRD -> LIB, emn -> emp, bdf -> ldf) as strict readers do, checks\n"
           "them and prints every finding, one line each, sorted by file and line.\n"
           "\n"
           "Options:\n" +
           OptionHelpLines(CheckOptionTable()) +
           "\n"
           "Exit status: 0 no error found (warnings allowed); 2 usage error or a file that cannot be read;\n"
           "3 the picture could not be written; 5 errors found.\n";
}

}  // namespace

const std::vector<Option<CheckArguments>>& CheckOptionTable() {
    using Value = const std::string&;
    static const std::vector<Option<CheckArguments>> table = {
        {.name = "--check-format",
         .choices = "text|json",
         .help = "the findings as text lines (default) or as one JSON document",
         .terse = true,
         .take = [](CheckArguments& a, Value v) { a.request.json = v == "json"; }},
        {.name = "--preview",
         .valueName = "FILE.svg",
         .help = "also draw the board as read: outline, holes, parts, findings",
         .needs = "a file name",
         .take = [](CheckArguments& a, Value v) { a.request.previewPath = v; }},
        // The help text is shown at once, whatever follows it.
        {.name = "--help",
         .alias = "-h",
         .help = "show this text",
         .endsArguments = true,
         .take = [](CheckArguments& a, Value) { a.help = true; }},
    };
    return table;
}

ExitStatus CheckCliMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                        FileSeam& files) {
    CheckArguments read;
    const auto path = [&](const std::string& argument) -> std::optional<std::string> {
        read.paths.push_back(argument);
        return std::nullopt;
    };
    if (auto error = ReadArguments(CheckOptionTable(), arguments, read, path)) {
        err << "error: " << error->message << '\n';
        if (error->unknownOption) err << kOptionsHint;
        return ExitStatus::usage;
    }
    if (read.help) {
        out << HelpText();
        return ExitStatus::done;
    }
    const std::vector<std::string>& paths = read.paths;
    if (paths.empty() || paths.size() > 2) {
        err << "error: " << (paths.empty() ? "no board file given" : "more than a board and a library file given")
            << '\n'
            << kOptionsHint;
        return ExitStatus::usage;
    }
    idfread::CheckRequest& request = read.request;
    request.boardPath = paths[0];
    if (paths.size() == 2) request.libraryPath = paths[1];
    switch (idfread::RunIdfCheck(request, out, err, files)) {
        case idfread::CheckStatus::clean:
            return ExitStatus::done;
        case idfread::CheckStatus::errorsFound:
            return ExitStatus::checkErrors;
        case idfread::CheckStatus::previewFailed:
            return ExitStatus::writeFailed;
        case idfread::CheckStatus::unreadable:
            break;
    }
    return ExitStatus::usage;
}

}  // namespace corvane
