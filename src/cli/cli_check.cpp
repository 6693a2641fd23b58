/*
 * Reads the board and library files of a design back through the IDF check when the options ask
 * for a check or a preview, and turns the outcome into an exit status.
 */
#include "cli/cli_check.h"

#include "idf/idf_paths.h"
#include "idfread/check_run.h"

namespace corvane {

ExitStatus CheckWrittenFiles(const CliOptions& options, const std::string& designPath, CliEnvironment& environment) {
    if (!options.check && !options.previewPath) return ExitStatus::done;
    idfread::CheckRequest request;
    request.boardPath = IdfFilePath(designPath, "BRD");
    request.libraryPath = IdfFilePath(designPath, "LIB");
    request.json = options.checkJson;
    request.printFindings = options.check;
    request.previewPath = options.previewPath;
    switch (idfread::RunIdfCheck(request, environment.out, environment.err, environment.files)) {
        case idfread::CheckStatus::clean:
            return ExitStatus::done;
        case idfread::CheckStatus::errorsFound:
            // With a preview alone the findings are not printed, so errors do not change the
            // status either.
            return options.check ? ExitStatus::checkErrors : ExitStatus::done;
        // Here an unreadable file counts as a failed write, not as a usage error.
        case idfread::CheckStatus::unreadable:
        case idfread::CheckStatus::previewFailed:
            break;
    }
    return ExitStatus::writeFailed;
}

}  // namespace corvane
