// Cutting a text to a byte width without splitting a character: the stand-in serves UTF-8
// texts (design descriptions and KiCad boards are UTF-8) through fields of fixed width, and a
// field that ends in the middle of a character would make the written files invalid UTF-8.
#pragma once

#include <cstddef>
#include <string_view>

namespace corvane {

// The longest start of `text` of at most `width` bytes that does not end inside a UTF-8
// character: when the cut falls after the first byte of a multi-byte character (a lead byte
// 110xxxxx, 1110xxxx or 11110xxx followed by the continuation bytes 10xxxxxx that the cut
// separates), the whole character is left out. Bytes that are not such a sequence (a code-page
// letter, a stray continuation byte) are cut at the width like any other byte.
constexpr std::string_view WholeCharacterPrefix(std::string_view text, std::size_t width) {
    if (text.size() <= width) return text;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto isContinuation = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
    if (!isContinuation(width)) return text.substr(0, width);
    // The character's first byte: at most three continuation bytes back.
    std::size_t start = width;
    while (start > 0 && width - start < 3 && isContinuation(start)) --start;
    const unsigned char lead = byte(start);
    const std::size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    if (length > 1 && start + length > width) {
        // A real character only when all its continuation bytes are there.
        bool whole = start + length <= text.size();
        for (std::size_t i = start + 1; whole && i < start + length; ++i) whole = isContinuation(i);
        if (whole) return text.substr(0, start);
    }
    return text.substr(0, width);
}

}  // namespace corvane
