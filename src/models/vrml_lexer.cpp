/*
 * Cuts the text into tokens on demand, one for each call of scan, which moves m_pos and m_line
 * forward and never back. Token texts are views into the text given to the lexer, so that text
 * must outlive them. Malformed input leaves scan as a thrown ReadError, and Shown words a token
 * for messages.
 */
#include "models/vrml_lexer.h"

namespace corvane::vrml {

std::string Shown(const Token& token) {
    switch (token.kind) {
        case TokenKind::end:
            return "the end of the file";
        case TokenKind::string:
            return "a string";
        default: {
            std::string text(token.text.substr(0, 40));
            for (char& c : text) {
                // Each byte outside printable ASCII becomes its own '?', so a character cut in
                // half at the 40th byte does no harm.
                if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
            }
            return "'" + text + "'";
        }
    }
}

Token Lexer::scan() {
    for (;;) {
        while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) {
            if (m_text[m_pos] == '\n') ++m_line;
            ++m_pos;
        }
        // The comment ends before its newline, which the blank loop then counts on the next round.
        if (m_pos < m_text.size() && m_text[m_pos] == '#') {
            while (m_pos < m_text.size() && m_text[m_pos] != '\n') ++m_pos;
            continue;
        }
        break;
    }
    Token token;
    // Taken before the token is read, since a string may span lines and move m_line on.
    token.line = m_line;
    // The token still has its default kind, end, and further calls return the same.
    if (m_pos >= m_text.size()) return token;
    const char c = m_text[m_pos];
    const std::size_t start = m_pos;
    switch (c) {
        case '{':
            token.kind = TokenKind::openBrace;
            break;
        case '}':
            token.kind = TokenKind::closeBrace;
            break;
        case '[':
            token.kind = TokenKind::openBracket;
            break;
        case ']':
            token.kind = TokenKind::closeBracket;
            break;
        case '"': {
            ++m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] != '"') {
                // Steps over the escaped character, so \" does not close the string. The backslash
                // stays in the token's text, and an escaped newline is still counted below.
                if (m_text[m_pos] == '\\' && m_pos + 1 < m_text.size()) ++m_pos;
                if (m_text[m_pos] == '\n') ++m_line;
                ++m_pos;
            }
            if (m_pos >= m_text.size()) throw ReadError{token.line, "a string that is never closed"};
            token.kind = TokenKind::string;
            token.text = m_text.substr(start + 1, m_pos - start - 1);
            ++m_pos;
            return token;
        }
        default: {
            // The first character cannot end a word, as the cases above took all that do, so the
            // token is never empty.
            while (m_pos < m_text.size() && !EndsWord(m_text[m_pos])) {
                if (static_cast<unsigned char>(m_text[m_pos]) < 0x20) {
                    throw ReadError{m_line, "a control character (byte " +
                                                std::to_string(static_cast<unsigned char>(m_text[m_pos])) +
                                                ") outside a string"};
                }
                ++m_pos;
            }
            token.text = m_text.substr(start, m_pos - start);
            // The first character alone decides: "1x" is a number token too, its digits unchecked
            // here.
            const bool numeric = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
            token.kind = numeric ? TokenKind::number : TokenKind::word;
            return token;
        }
    }
    // Only the four braces and brackets arrive here.
    token.text = m_text.substr(start, 1);
    ++m_pos;
    return token;
}

}  // namespace corvane::vrml
