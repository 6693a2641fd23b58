// Text from the files made safe for the reports: JSON strings and XML text are UTF-8, while the
// names in IDF files may hold any byte.
#pragma once

#include <string>
#include <string_view>

namespace corvane::idfread {

// Calls `valid(bytes)` for each valid UTF-8 character (ASCII included) and `other(byte)` for
// each byte that does not begin one, in order.
template <typename Valid, typename Other>
void ForEachCharacter(std::string_view text, Valid valid, Other other) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) length = 0;
        }
        if (length == 0) {
            other(lead);
            ++i;
        } else {
            valid(text.substr(i, length));
            i += length;
        }
    }
}

// The text as a JSON string, quotes included: control characters as \u00XX, bytes that are not
// UTF-8 as the Latin-1 character of the same number.
std::string JsonString(std::string_view text);
// The same, appended to `out`.
void AppendJsonString(std::string& out, std::string_view text);

// The text for XML content or an attribute: & < > " escaped, control characters as "?", bytes
// that are not UTF-8 as the Latin-1 character of the same number.
std::string XmlText(std::string_view text);
// The same, appended to `out`.
void AppendXmlText(std::string& out, std::string_view text);

}  // namespace corvane::idfread
