// The changes between a sent and a returned pair as corvane-check --compare prints them: the
// strict reading's findings first, then one line a change, or all of it as one JSON document.
#pragma once

#include <iosfwd>

#include "idfread/compare_run.h"

namespace corvane::idfread {

// The findings of both pairs as the check prints them (with one counts line for both), the
// notes ("note: ..."), then "FILE:LINE: KIND: SUBJECT: SENTENCE" a change, then
// "compare: N changes (tolerance T mm, A degrees)".
void WriteChangesText(const ComparedPairs& pairs, std::ostream& out);

// {"board", "library", "sentBoard", "sentLibrary", "errors", "warnings", "sentErrors",
//  "sentWarnings", "toleranceMm", "toleranceDegrees", "findings": [...], "notes": [...],
//  "changes": [{"kind", "ref" (a part's), "subject", "file", "line", "message", and the
//  change's values: "from", "to", "by", "at"...}]}
void WriteChangesJson(const ComparedPairs& pairs, std::ostream& out);

}  // namespace corvane::idfread
