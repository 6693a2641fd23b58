/*
 * Builds the wording of the loader's errors as plain strings; nothing here throws or keeps state,
 * so a caller decides what to do with the text. The small builders give the "what" part, and
 * PlacedMessage puts the file and place in front of it. For text that is not JSON, UnexpectedToken
 * and UnreadableToken both start from SyntaxError and end with AppendExpected, and differ only in
 * the middle: the name of a token, or the fault with the text last read. The enum values become
 * words in the private lookup functions, so a new enumerator needs its case there.
 */
#include "standin/description_messages.h"

#include <array>
#include <cstdio>

namespace corvane::loader {

// The 4 extra bytes are the two ": " separators, so the text is built in one allocation.
std::string PlacedMessage(std::string_view file, std::string_view place, std::string_view what) {
    std::string out;
    out.reserve(file.size() + place.size() + what.size() + 4);
    out.append(file).append(": ").append(place).append(": ").append(what);
    return out;
}

std::string Missing(std::string_view expected) { return "missing, " + std::string(expected); }

std::string Quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

// `index` is the entry that held the value first, not the one being refused: "7", "layers" and 2
// give "7 already used by layers[2]". The value is written as given, so a text has to come in
// already quoted.
std::string AlreadyUsed(std::string_view value, std::string_view list, std::size_t index) {
    return std::string(value) + " already used by " + std::string(list) + "[" + std::to_string(index) + "]";
}

// Call 0 stands for all calls and is worded differently: with index 4, call 0 gives "every call of
// X already scripted by statuses[4]", and call 3 gives "X call 3 already scripted by statuses[4]".
std::string AlreadyScripted(std::string_view operation, std::uint32_t call, std::size_t index) {
    const std::string which = call == 0 ? "every call of " + std::string(operation)
                                        : std::string(operation) + " call " + std::to_string(call);
    return which + " already scripted by statuses[" + std::to_string(index) + "]";
}

std::string NoComponent(std::string_view refDes) { return "no component " + Quoted(refDes); }
std::string NoItem(std::int32_t item) { return "no item " + std::to_string(item); }

std::string LineColumn(std::size_t line, std::size_t column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

namespace {

// The views point at string literals, so they stay valid after the return. The switch has no
// default, which lets a compiler warn about an enumerator without a case; the last return only
// serves values outside the enum.
std::string_view TokenName(Token token) {
    switch (token) {
        case Token::None:
            return "<uninitialized>";
        case Token::True:
            return "true literal";
        case Token::False:
            return "false literal";
        case Token::Null:
            return "null literal";
        case Token::String:
            return "string literal";
        case Token::Number:
            return "number literal";
        case Token::BeginArray:
            return "'['";
        case Token::BeginObject:
            return "'{'";
        case Token::EndArray:
            return "']'";
        case Token::EndObject:
            return "'}'";
        case Token::NameSeparator:
            return "':'";
        case Token::ValueSeparator:
            return "','";
        case Token::EndOfInput:
            return "end of input";
        case Token::Value:
            return "'[', '{', or a literal";
    }
    return "unknown token";
}

std::string_view ContextName(Context context) {
    switch (context) {
        case Context::Value:
            return "value";
        case Context::ObjectKey:
            return "object key";
        case Context::ObjectSeparator:
            return "object separator";
        case Context::Object:
            return "object";
        case Context::Array:
            return "array";
    }
    return "value";
}

// The control characters by their names, and the short escapes some of them have.
constexpr std::array<std::string_view, 32> kControlNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT", "LF",  "VT",  "FF", "CR", "SO", "SI",
    "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "FS", "GS", "RS", "US"};

std::string ControlCharacterFault(unsigned char c) {
    char code[8];
    std::snprintf(code, sizeof code, "%.4X", static_cast<unsigned>(c));
    std::string out = "invalid string: control character U+" + std::string(code) + " (" +
                      std::string(kControlNames[c & 0x1F]) + ") must be escaped to \\u" + code;
    switch (c) {
        case '\b':
            out += " or \\b";
            break;
        case '\t':
            out += " or \\t";
            break;
        case '\n':
            out += " or \\n";
            break;
        case '\f':
            out += " or \\f";
            break;
        case '\r':
            out += " or \\r";
            break;
        default:
            break;
    }
    return out;
}

// `control` matters only for ControlCharacter; the other faults ignore it, so any value may be
// passed with them.
std::string FaultText(LexFault fault, unsigned char control) {
    switch (fault) {
        case LexFault::InvalidLiteral:
            return "invalid literal";
        case LexFault::InvalidByteOrderMark:
            return "invalid BOM; must be 0xEF 0xBB 0xBF if given";
        case LexFault::MissingClosingQuote:
            return "invalid string: missing closing quote";
        case LexFault::ShortUnicodeEscape:
            return "invalid string: '\\u' must be followed by 4 hex digits";
        case LexFault::UnpairedHighSurrogate:
            return "invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF";
        case LexFault::UnpairedLowSurrogate:
            return "invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF";
        case LexFault::ForbiddenEscape:
            return "invalid string: forbidden character after backslash";
        case LexFault::ControlCharacter:
            return ControlCharacterFault(control);
        case LexFault::IllFormedUtf8:
            return "invalid string: ill-formed UTF-8 byte";
        case LexFault::DigitAfterMinus:
            return "invalid number; expected digit after '-'";
        case LexFault::DigitAfterPoint:
            return "invalid number; expected digit after '.'";
        case LexFault::ExponentStart:
            return "invalid number; expected '+', '-', or digit after exponent";
        case LexFault::DigitAfterExponentSign:
            return "invalid number; expected digit after exponent sign";
    }
    return "invalid literal";
}

std::string SyntaxError(Context context) { return "syntax error while parsing " + std::string(ContextName(context)); }

// Token::None adds nothing, not even the separator, so both callers can pass their `expected`
// through unchecked.
void AppendExpected(std::string& out, Token expected) {
    if (expected != Token::None) out.append("; expected ").append(TokenName(expected));
}

}  // namespace

// Context::Array, Token::EndOfInput and Token::EndArray give "syntax error while parsing array -
// unexpected end of input; expected ']'".
std::string UnexpectedToken(Context context, Token met, Token expected) {
    std::string out = SyntaxError(context);
    out.append(" - unexpected ").append(TokenName(met));
    AppendExpected(out, expected);
    return out;
}

std::string UnreadableToken(Context context, LexFault fault, unsigned char control, std::string_view read,
                            Token expected) {
    std::string out = SyntaxError(context);
    out.append(" - ").append(FaultText(fault, control)).append("; last read: '");
    // The 64 bytes are room for the closing quote, the expected part and some escapes. It is only
    // an estimate: each control character grows from one byte to eight, and the string grows
    // further if needed.
    out.reserve(out.size() + read.size() + 64);
    for (const char c : read) {
        // Where char is signed, bytes from 0x80 up are negative and would fail the test below as
        // if they were control characters. The cast keeps the bytes of UTF-8 sequences as they
        // are.
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x1F) {
            out += c;
            continue;
        }
        // An escape such as "<U+0009>" takes 8 characters and the terminator.
        char escaped[12];
        std::snprintf(escaped, sizeof escaped, "<U+%.4X>", static_cast<unsigned>(byte));
        out += escaped;
    }
    out += '\'';
    AppendExpected(out, expected);
    return out;
}

std::string NumberOverflow(std::string_view number) { return "number overflow parsing '" + std::string(number) + "'"; }

}  // namespace corvane::loader
