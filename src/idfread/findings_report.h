// The check's findings as the command lines print them: one line each, or one JSON document.
#pragma once

#include <string>

#include "idfread/idf_check.h"

namespace corvane::idfread {

// One line per finding, "FILE:LINE: error|warning: SUBJECT: SENTENCE", then a last line with
// the counts.
std::string FindingsText(const CheckResult& result);

// {"board": PATH, "library": PATH or null, "errors": N, "warnings": N, "units": ..., "size": ...,
//  "findings": [{"severity", "file", "line", "subject", "message"}, ...]}
std::string FindingsJson(const CheckResult& result, const BoardFile& board, const LibraryFile* library);

}  // namespace corvane::idfread
