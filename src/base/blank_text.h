// Blanks around the fields of a line: spaces, tabs and line ends, the same in every locale.
#pragma once

#include <string_view>

namespace corvane {

constexpr bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// `text` without the blanks at its start and its end.
constexpr std::string_view TrimmedBlanks(std::string_view text) {
    while (!text.empty() && IsBlankChar(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlankChar(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace corvane
