// The tokens of a VRML 2.0 file: braces, brackets, words, numbers and strings, with the line
// each starts on; blanks, commas and comments between them are passed over.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::vrml {

// Why a file is malformed, and the line where it shows.
struct ReadError {
    std::size_t line;
    std::string message;
};

enum class TokenKind { end, openBrace, closeBrace, openBracket, closeBracket, word, number, string };

struct Token {
    TokenKind kind = TokenKind::end;
    std::string_view text;
    std::size_t line = 0;
};

// The token as a message shows it: its first 40 characters, quoted, or what it is.
std::string Shown(const Token& token);

// Reads the tokens of a text one at a time, with one token of look-ahead; throws ReadError for a
// string that is never closed and a control character outside a string.
class Lexer {
public:
    explicit Lexer(std::string_view text) : m_text(text) {}

    Token next() {
        if (m_hasPeeked) {
            m_hasPeeked = false;
            return m_peeked;
        }
        return scan();
    }
    const Token& peek() {
        if (!m_hasPeeked) {
            m_peeked = scan();
            m_hasPeeked = true;
        }
        return m_peeked;
    }
    std::size_t line() const { return m_line; }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }
    static bool EndsWord(char c) {
        return IsSpace(c) || c == '{' || c == '}' || c == '[' || c == ']' || c == '"' || c == '#';
    }

    Token scan();

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_line = 1;
    Token m_peeked;
    bool m_hasPeeked = false;
};

}  // namespace corvane::vrml
