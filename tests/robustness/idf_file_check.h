// Checks that a board or library file is well formed: every section opened and closed in its
// order, every line ended by CR LF and holding its fields, every number in the files' number
// form, every outline loop closed. Used by the fault matrix, the input-limit tests and the
// whole-run fuzz target, which cannot know the exact content but know its shape.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane::testing {

// What is wrong with the board file, one text per problem ("line 12: ..."); empty when it is
// well formed.
std::vector<std::string> BoardFileProblems(std::string_view text);

// The same for a library file.
std::vector<std::string> LibraryFileProblems(std::string_view text);

// A number as the files write it: an optional "-", digits with an optional fraction or a
// fraction alone, an optional exponent "E+dd" or "E-dd".
bool IsIdfNumberText(std::string_view text);

}  // namespace corvane::testing
