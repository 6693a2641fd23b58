// The check step of corvane-cli: the two files just written, read back, checked and drawn.
#pragma once

#include <string>

#include "cli/cli_app.h"

namespace corvane {

// After both files were written: with --check, prints the findings and returns
// ExitStatus::checkErrors when there are errors; with --preview, draws the picture (a picture
// that cannot be written gives ExitStatus::writeFailed). Otherwise ExitStatus::done.
ExitStatus CheckWrittenFiles(const CliOptions& options, const std::string& designPath, CliEnvironment& environment);

}  // namespace corvane
