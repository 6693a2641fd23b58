/*
 * Escapes text that may hold any bytes for JSON strings and XML, appending to the caller's buffer.
 * Both appenders copy the leading run of plain ASCII in one go, then hand the remainder to
 * ForEachCharacter, which sorts it into valid UTF-8 characters and stray bytes. JsonString and
 * XmlText wrap them for callers that want a new string.
 */
#include "idfread/text_escape.h"

#include <cstdio>

namespace corvane::idfread {

void AppendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    // Plain printable ASCII goes in as it is, in one piece.
    std::size_t plain = 0;
    while (plain < text.size()) {
        const auto c = static_cast<unsigned char>(text[plain]);
        // The run ends before any byte of a multi-byte character, so the remainder starts on a
        // character boundary and no UTF-8 sequence is cut in two.
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') break;
        ++plain;
    }
    out.append(text.substr(0, plain));
    auto code = [&](unsigned value) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", value);
        out += escaped;
    };
    ForEachCharacter(
        text.substr(plain),
        [&](std::string_view character) {
            const auto c = static_cast<unsigned char>(character[0]);
            if (c == '"' || c == '\\') {
                out.push_back('\\');
                out.push_back(static_cast<char>(c));
            } else if (c < 0x20 || c == 0x7F) {
                code(c);
            } else {
                out.append(character);
            }
        },
        [&](unsigned char byte) { code(byte); });
    out.push_back('"');
}

std::string JsonString(std::string_view text) {
    std::string out;
    AppendJsonString(out, text);
    return out;
}

void AppendXmlText(std::string& out, std::string_view text) {
    // Plain printable ASCII without markup characters goes in as it is, in one piece.
    std::size_t plain = 0;
    while (plain < text.size()) {
        const auto c = static_cast<unsigned char>(text[plain]);
        if (c < 0x20 || c >= 0x7F || c == '&' || c == '<' || c == '>' || c == '"') break;
        ++plain;
    }
    out.append(text.substr(0, plain));
    ForEachCharacter(
        text.substr(plain),
        [&](std::string_view character) {
            switch (character[0]) {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                case '"':
                    out += "&quot;";
                    break;
                default:
                    // Tabs and line breaks count as control characters here, so they become "?" as
                    // well.
                    if (static_cast<unsigned char>(character[0]) < 0x20 || character[0] == 0x7F) {
                        out.push_back('?');
                    } else {
                        out.append(character);
                    }
            }
        },
        [&](unsigned char byte) { out += "&#" + std::to_string(byte) + ";"; });
}

std::string XmlText(std::string_view text) {
    std::string out;
    AppendXmlText(out, text);
    return out;
}

}  // namespace corvane::idfread
