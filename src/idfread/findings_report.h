// The check's findings as the command lines print them: one line each, or one JSON document,
// written to the stream a piece at a time.
#pragma once

#include <iosfwd>
#include <string>

#include "idfread/idf_check.h"

namespace corvane::idfread {

// One line per finding, "FILE:LINE: error|warning: SUBJECT: SENTENCE", then a last line with
// the counts.
void WriteFindingsText(const CheckResult& result, std::ostream& out);

// {"board": PATH, "library": PATH or null, "errors": N, "warnings": N, "units": ..., "size": ...,
//  "findings": [{"severity", "file", "line", "subject", "message"}, ...]}
void WriteFindingsJson(const CheckResult& result, const BoardFile& board, const LibraryFile* library,
                       std::ostream& out);

// One finding as the JSON document lists it: {"severity", "file", "line", "subject", "message"}.
void AppendFindingJson(std::string& json, const Finding& finding);

// A number as the JSON documents write it: up to 10 significant digits, "." in any locale; null
// for one that is not finite.
std::string JsonNumber(double value);

}  // namespace corvane::idfread
