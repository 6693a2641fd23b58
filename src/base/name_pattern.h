// Name patterns as the user writes them in a table: * for any run of characters, ? for one.
#pragma once

#include <string_view>

namespace corvane {

// Whether `text` matches `pattern`, where * stands for any run of characters, ? for one
// character (a byte) and every other character for itself.
bool MatchesPattern(std::string_view pattern, std::string_view text);

}  // namespace corvane
