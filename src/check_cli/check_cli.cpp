#include "check_cli/check_cli.h"

#include <ostream>

#include "idfread/check_run.h"

namespace corvane {
namespace {

const char* kHelp =
    "Usage: corvane-check BOARD [LIBRARY] [--check-format text|json] [--preview FILE.svg]\n"
    "\n"
    "Reads an IDF 2.0 or 3.0 board file and its library file (by default the file beside the board\n"
    "with the library extension: BRD -> LIB, emn -> emp, bdf -> ldf) as strict readers do, checks\n"
    "them and prints every finding, one line each, sorted by file and line.\n"
    "\n"
    "Options:\n"
    "  --check-format text|json  the findings as text lines (default) or as one JSON document\n"
    "  --preview FILE.svg        also draw the board as read: outline, holes, parts, findings\n"
    "  --help                    show this text\n"
    "\n"
    "Exit status: 0 no error found (warnings allowed); 2 usage error or a file that cannot be read;\n"
    "3 the picture could not be written; 5 errors found.\n";

}  // namespace

ExitStatus CheckCliMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                        FileSeam& files) {
    idfread::CheckRequest request;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--help" || argument == "-h") {
            out << kHelp;
            return ExitStatus::done;
        } else if (argument == "--check-format") {
            const std::string format = hasValue ? arguments[++i] : "";
            if (format != "text" && format != "json") {
                err << "error: --check-format: expected text or json\n";
                return ExitStatus::usage;
            }
            request.json = format == "json";
        } else if (argument == "--preview") {
            if (!hasValue) {
                err << "error: --preview needs a file name\n";
                return ExitStatus::usage;
            }
            request.previewPath = arguments[++i];
        } else if (argument.size() > 1 && argument[0] == '-') {
            err << "error: unknown option '" << argument << "'\n(corvane-check --help lists the options)\n";
            return ExitStatus::usage;
        } else {
            paths.push_back(argument);
        }
    }
    if (paths.empty() || paths.size() > 2) {
        err << "error: " << (paths.empty() ? "no board file given" : "more than a board and a library file given")
            << "\n(corvane-check --help lists the options)\n";
        return ExitStatus::usage;
    }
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
