// The one case rule of the program: only the ASCII letters change case. Every other byte (a
// letter of the system's code page or a UTF-8 sequence included) stays as it is, whatever
// locale the program or its toolkit has set, so names compare and files come out the same on
// every system.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string UpperAsciiText(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = UpperAscii(c);
    return out;
}

inline std::string LowerAsciiText(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

// Whether `text`, upper-cased, equals `upper`.
constexpr bool EqualsUpperAscii(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (UpperAscii(text[i]) != upper[i]) return false;
    }
    return true;
}

}  // namespace corvane
