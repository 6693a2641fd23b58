/*
 * Turns a text into plain ASCII in one pass, left to right. ASCII bytes are copied as they are; at
 * any other byte the decoder tries to read one whole UTF-8 character, whose code point then picks
 * the replacement text. The decoder's length decides how far the pass moves on.
 */
#include "base/plain_ascii_name.h"

#include <cstddef>
#include <optional>

namespace corvane {
namespace {

// A UTF-8 character's code point and its length in bytes; nothing for a byte that does not
// begin a well-formed character (then it stands alone).
struct CodePoint {
    char32_t value = 0;
    std::size_t length = 1;
};
std::optional<CodePoint> DecodeUtf8(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    // C0 and C1 could only begin overlong forms, and F5 upward would pass U+10FFFF, so they fail
    // here like stray continuation bytes.
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        value = first & 0x1F;
        smallest = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        value = first & 0x0F;
        smallest = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        value = first & 0x07;
        smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: C2 B5 gives 0x02, then 0x02 << 6 | 0x35 = 0xB5.
        value = value << 6 | (byte(at + i) & 0x3F);
    }
    // Refuses overlong forms (E0 80 80 gives 0, below 0x800) and surrogates.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return CodePoint{value, length};
}

std::string_view AsciiFor(char32_t c) {
    switch (c) {
        case 0x00B5:  // micro sign
        case 0x03BC:  // Greek small letter mu
            return "u";
        case 0x2126:  // ohm sign
        case 0x03A9:  // Greek capital letter omega
            return "Ohm";
        case 0x00B1:
            return "+-";
        case 0x00B0:
            return "deg";
        default:
            return "_";
    }
}

}  // namespace

std::string PlainAsciiName(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            out.push_back(text[at++]);
            continue;
        }
        const std::optional<CodePoint> c = DecodeUtf8(text, at);
        out.append(c ? AsciiFor(c->value) : "_");
        // After a malformed byte only that byte is passed over, so a good character right behind
        // it is still read.
        at += c ? c->length : 1;
    }
    return out;
}

}  // namespace corvane
