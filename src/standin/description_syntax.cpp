/*
 * Classifies JSON numbers and, for text that is not valid JSON, works out the message that names
 * the first fault and its place. SyntaxErrorMessage starts a SyntaxFollower just after the last
 * good event; it tracks the open containers and pulls tokens from a TokenReader, which checks each
 * token's spelling and counts lines and columns. The first token that does not fit, or a number
 * too large for a double, ends the walk and becomes the message. The reader's position is part of
 * the result, so how many bytes each check consumes before it fails matters as much as the check
 * itself. The remaining functions are small scans over the text that keep no state.
 */
#include "standin/description_syntax.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

#include "standin/description_messages.h"

namespace corvane::loader {
namespace {

// Takes an int so that TokenReader::kEnd, which is -1, can be tested like any byte and fails.
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether a number that a double cannot hold is too large (rather than too small): the power of
// ten of its first significant digit is above 0, written out or with an exponent.
bool BeyondLargest(std::string_view number) {
    std::size_t i = number.starts_with('-') ? 1 : 0;
    // Starts at -1 so that the first significant whole digit brings it to 0: "123" ends at 2, the
    // power of ten of its leading 1.
    long long power = -1;
    bool significant = false;
    long long fractionZeros = 0;
    bool fraction = false;
    for (; i < number.size() && (IsDigit(number[i]) || number[i] == '.'); ++i) {
        if (number[i] == '.') {
            fraction = true;
        } else if (!significant && number[i] == '0') {
            if (fraction) ++fractionZeros;
        } else if (!fraction) {
            significant = true;
            ++power;
        } else if (!significant) {
            significant = true;
            // Zeros after the point push the first significant digit down: "0.004" has two of
            // them, so its power is -3. The zero before the point is not counted.
            power = -(fractionZeros + 1);
        }
    }
    // A number whose digits are all zero is zero whatever its exponent.
    if (!significant) return false;
    long long exponent = 0;
    if (i < number.size()) {
        ++i;  // e or E
        const bool negative = i < number.size() && number[i] == '-';
        if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
        // The cap keeps a very long exponent from overflowing the arithmetic while leaving it far
        // beyond any double's range.
        for (; i < number.size(); ++i) exponent = std::min(exponent * 10 + (number[i] - '0'), 1000000000LL);
        if (negative) exponent = -exponent;
    }
    // The sign of the sum is enough because the caller asks just about numbers already known to be
    // out of range. "0.001e400" gives -3 + 400 = 397, too large; "1e-400" gives -400, too small.
    return power + exponent > 0;
}

}  // namespace

// Tries the cheapest reading first: a short digit loop, then a full 64-bit parse, then a double.
// Each stage falls through to the next when the number does not fit it, so the order decides the
// kind.
JsonNumber ReadJsonNumber(std::string_view number) {
    JsonNumber out;
    // The usual number: whole, of at most 18 digits, which no 64-bit value overflows.
    const bool negative = number.starts_with('-');
    if (number.size() - negative <= 18) {
        std::uint64_t magnitude = 0;
        std::size_t i = negative;
        for (; i < number.size() && IsDigit(number[i]); ++i) magnitude = magnitude * 10 + (number[i] - '0');
        // The loop reaches the end just when everything after the sign was a digit; "1.5" stops at
        // the point and goes on to the stages below.
        if (i == number.size()) {
            // "-0" comes out as Integer 0, without its sign. A non-negative number keeps the
            // default kind, Unsigned.
            if (negative) {
                out.kind = JsonNumber::Kind::Integer;
                out.integer = -static_cast<std::int64_t>(magnitude);
            } else {
                out.unsignedValue = magnitude;
            }
            return out;
        }
    }
    const bool whole =
        std::none_of(number.begin(), number.end(), [](char c) { return c == '.' || c == 'e' || c == 'E'; });
    if (whole) {
        std::uint64_t magnitude = 0;
        const auto [end, error] =
            std::from_chars(number.data() + (negative ? 1 : 0), number.data() + number.size(), magnitude);
        // A whole number above 64 bits, such as 18446744073709551616 (2 to the 64th), fails here
        // and becomes a double below.
        if (error == std::errc() && end == number.data() + number.size()) {
            constexpr std::uint64_t kLargestNegative = std::uint64_t{1} << 63;
            if (!negative) {
                out.kind = JsonNumber::Kind::Unsigned;
                out.unsignedValue = magnitude;
                return out;
            }
            if (magnitude <= kLargestNegative) {
                out.kind = JsonNumber::Kind::Integer;
                // The magnitude 2 to the 63rd has no positive int64_t counterpart to negate, so
                // the smallest value is given directly. Any larger negative magnitude is left to
                // the double.
                out.integer = magnitude == kLargestNegative ? std::numeric_limits<std::int64_t>::min()
                                                            : -static_cast<std::int64_t>(magnitude);
                return out;
            }
        }
    }
    out.kind = JsonNumber::Kind::Float;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), out.real);
    // from_chars leaves its output unchanged when the result is out of range, so the value is set
    // here. A number too small for a double is accepted as 0.0; overflow is set just for one that
    // is too large.
    if (error == std::errc::result_out_of_range) {
        out.overflow = BeyondLargest(number);
        out.real = out.overflow ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return out;
}

// Reads *p at once, so p must be before `end`. An ASCII byte gives 0 too, since sequences of one
// byte are not counted.
std::size_t Utf8SequenceLength(const char* p, const char* end) {
    const auto lead = static_cast<unsigned char>(*p);
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    std::size_t length = 0;
    // The bytes 0xC0 and 0xC1 could begin nothing but overlong forms, and those from 0xF5 up would
    // pass U+10FFFF, so neither range is a lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Four lead bytes narrow the range of the second byte: 0xE0 and 0xF0 to exclude overlong
        // forms, 0xED to exclude surrogates (U+D800 to U+DFFF), and 0xF4 to stay within U+10FFFF.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Checked before the loop, so a sequence cut off by `end` is refused without reading past it.
    if (static_cast<std::size_t>(end - p) < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c < low || c > high) return 0;
        // The narrowed range holds for the second byte alone; later ones have the full
        // continuation range.
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

// In `"a" : 1` with end 3, the first loop stops at the colon (4), the colon is passed, and the
// second loop stops at the 1, giving 6. A second separator is not skipped, and the result is the
// text's size when nothing follows.
std::size_t NextTokenStart(std::string_view text, std::size_t end) {
    std::size_t at = end;
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at < text.size() && (text[at] == ':' || text[at] == ',')) {
        ++at;
        while (at < text.size() && IsBlank(text[at])) ++at;
    }
    return at;
}

namespace {

std::string PlaceOf(std::string_view text, std::size_t offset) {
    const std::string_view before = text.substr(0, std::min(offset, text.size()));
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t column = lineStart == std::string_view::npos ? before.size() : before.size() - lineStart - 1;
    return LineColumn(line, column);
}

// Reads the text on from a place, a token at a time, as the description's syntax messages have
// always counted it: every byte read is a step of the column, the end of the text too; a
// number's end is found by reading the byte after it and stepping back.
class TokenReader {
public:
    static constexpr int kEnd = -1;

    // Counts lines and columns from the start of the text, so a reader that resumes midway reports
    // the same places as one that read everything. `at` is also the count of bytes read, which is
    // how scan() knows it is at the very beginning.
    TokenReader(std::string_view text, std::size_t at, std::size_t quoteFrom)
        : m_text(text), m_next(at), m_read(at), m_quoteFrom(quoteFrom) {
        const std::string_view before = text.substr(0, at);
        m_lines = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
        const std::size_t lineStart = before.rfind('\n');
        m_column = lineStart == std::string_view::npos ? at : at - lineStart - 1;
    }

    // With a fault, token stays None, so a caller has to test fault before it trusts token.
    struct Result {
        Token token = Token::None;
        bool fault = false;
        LexFault why = LexFault::InvalidLiteral;
        unsigned char control = 0;
        std::size_t begin = 0;  // a number: its text
        std::size_t end = 0;
    };

    // Leaves the reader just after the token, or, on a fault, just after the byte that broke it,
    // so place() and quote() both include that byte.
    Result scan() {
        if (m_read == 0) {
            // A byte-order mark may open the text.
            if (get() == 0xEF) {
                if (!(get() == 0xBB && get() == 0xBF)) return fault(LexFault::InvalidByteOrderMark);
            } else {
                // The byte was no byte-order mark, so it is given back for the loop below to read
                // again as ordinary text. A mark that is present stays counted in the column.
                unget();
            }
        }
        do {
            get();
        } while (IsBlank(m_current));
        switch (m_current) {
            case '[':
                return token(Token::BeginArray);
            case ']':
                return token(Token::EndArray);
            case '{':
                return token(Token::BeginObject);
            case '}':
                return token(Token::EndObject);
            case ':':
                return token(Token::NameSeparator);
            case ',':
                return token(Token::ValueSeparator);
            case 't':
                return literal("true", Token::True);
            case 'f':
                return literal("false", Token::False);
            case 'n':
                return literal("null", Token::Null);
            case '"':
                return string();
            // A zero byte inside the text gives the same token as its real end.
            case '\0':
            case kEnd:
                return token(Token::EndOfInput);
            default:
                if (m_current == '-' || IsDigit(m_current)) return number();
                return fault(LexFault::InvalidLiteral);
        }
    }

    // What was read since the last text or number began.
    std::string_view quote() const { return m_text.substr(m_quoteFrom, m_next - m_quoteFrom); }
    std::string place() const { return LineColumn(m_lines + 1, m_column); }
    std::size_t readSoFar() const { return m_read; }

private:
    // At the end of the text the counts still advance but m_next does not, so the end takes up one
    // column, as a byte would. unget() tells the two cases apart by m_current.
    int get() {
        ++m_read;
        ++m_column;
        if (m_next < m_text.size()) {
            m_current = static_cast<unsigned char>(m_text[m_next++]);
        } else {
            m_current = kEnd;
        }
        if (m_current == '\n') {
            ++m_lines;
            // The line feed itself is column 0, so the first byte after it is column 1.
            m_column = 0;
        }
        return m_current;
    }
    // Undoes one get() and no more, and leaves m_current as it was, so the next step has to be a
    // get(). After a line feed the previous line's column is not recovered: it stays 0, and
    // reading the line feed again sets it to 0 anyway.
    void unget() {
        --m_read;
        if (m_column == 0) {
            if (m_lines > 0) --m_lines;
        } else {
            --m_column;
        }
        if (m_current != kEnd) --m_next;
    }
    static Result token(Token t) {
        Result r;
        r.token = t;
        return r;
    }
    Result fault(LexFault why, unsigned char control = 0) const {
        Result r;
        r.fault = true;
        r.why = why;
        r.control = control;
        return r;
    }
    Result literal(std::string_view word, Token t) {
        // Starts at 1 because scan() has already matched the first letter. In "trux" the x is read
        // before the fault, so it counts in the column.
        for (std::size_t i = 1; i < word.size(); ++i) {
            if (get() != static_cast<unsigned char>(word[i])) return fault(LexFault::InvalidLiteral);
        }
        return token(t);
    }
    // The four hex digits of a \u escape: false at the first byte that is not one.
    bool hexQuad(int& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = get();
            int digit = 0;
            if (IsDigit(c)) {
                digit = c - '0';
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else {
                return false;
            }
            // Each digit shifts the earlier ones up by four bits: "00e9" runs through 0, 0, 14 and
            // 233.
            value = value * 16 + digit;
        }
        return true;
    }
    // The bytes after a UTF-8 lead byte, each in its range.
    bool continuation(std::initializer_list<int> ranges) {
        // The list holds low and high bounds in pairs, one pair for each byte expected, so its
        // length must be even. The end of the text (-1) is below every low bound and fails like a
        // wrong byte.
        for (auto range = ranges.begin(); range != ranges.end(); range += 2) {
            const int c = get();
            if (c < range[0] || c > range[1]) return false;
        }
        return true;
    }
    Result string() {
        // The opening quote has already been read, so one step back includes it in what messages
        // quote.
        m_quoteFrom = m_next - 1;
        for (;;) {
            const int c = get();
            // Must come before the control-character test: kEnd is -1 and would pass as a byte
            // below 0x20.
            if (c == kEnd) return fault(LexFault::MissingClosingQuote);
            if (c == '"') return token(Token::String);
            if (c < 0x20) return fault(LexFault::ControlCharacter, static_cast<unsigned char>(c));
            if (c == '\\') {
                switch (get()) {
                    case '"':
                    case '\\':
                    case '/':
                    case 'b':
                    case 'f':
                    case 'n':
                    case 'r':
                    case 't':
                        break;
                    case 'u': {
                        int code = 0;
                        if (!hexQuad(code)) return fault(LexFault::ShortUnicodeEscape);
                        if (code >= 0xD800 && code <= 0xDBFF) {
                            if (!(get() == '\\' && get() == 'u')) return fault(LexFault::UnpairedHighSurrogate);
                            int low = 0;
                            if (!hexQuad(low)) return fault(LexFault::ShortUnicodeEscape);
                            if (low < 0xDC00 || low > 0xDFFF) return fault(LexFault::UnpairedHighSurrogate);
                        } else if (code >= 0xDC00 && code <= 0xDFFF) {
                            return fault(LexFault::UnpairedLowSurrogate);
                        }
                        break;
                    }
                    default:
                        return fault(LexFault::ForbiddenEscape);
                }
                continue;
            }
            // From here the lead byte chooses the bounds of the bytes that follow, the same ones
            // Utf8SequenceLength uses. They are read one by one rather than through that function
            // so that the position stops at the offending byte.
            bool ok = true;
            if (c < 0x80) {
                continue;
            } else if (c >= 0xC2 && c <= 0xDF) {
                ok = continuation({0x80, 0xBF});
            } else if (c == 0xE0) {
                ok = continuation({0xA0, 0xBF, 0x80, 0xBF});
            } else if (c == 0xED) {
                ok = continuation({0x80, 0x9F, 0x80, 0xBF});
            } else if (c >= 0xE1 && c <= 0xEF) {
                ok = continuation({0x80, 0xBF, 0x80, 0xBF});
            } else if (c == 0xF0) {
                ok = continuation({0x90, 0xBF, 0x80, 0xBF, 0x80, 0xBF});
            } else if (c >= 0xF1 && c <= 0xF3) {
                ok = continuation({0x80, 0xBF, 0x80, 0xBF, 0x80, 0xBF});
            } else if (c == 0xF4) {
                ok = continuation({0x80, 0x8F, 0x80, 0xBF, 0x80, 0xBF});
            } else {
                ok = false;
            }
            if (!ok) return fault(LexFault::IllFormedUtf8);
        }
    }
    // Reads one byte past the last digit and leaves it in m_current, where number() looks for what
    // comes next.
    void digits() {
        while (IsDigit(get())) {
        }
    }
    // At each stage c is the first byte not yet accepted, so a part that is absent simply falls
    // through to the next test.
    Result number() {
        m_quoteFrom = m_next - 1;
        int c = m_current;
        if (c == '-') {
            c = get();
            if (!IsDigit(c)) return fault(LexFault::DigitAfterMinus);
        }
        // A leading zero is the whole integer part: "012" gives the number 0, and the 1 then
        // begins another token, which the follower refuses.
        if (c == '0') {
            c = get();
        } else {
            digits();
            c = m_current;
        }
        if (c == '.') {
            if (!IsDigit(get())) return fault(LexFault::DigitAfterPoint);
            digits();
            c = m_current;
        }
        if (c == 'e' || c == 'E') {
            c = get();
            if (c == '+' || c == '-') {
                if (!IsDigit(get())) return fault(LexFault::DigitAfterExponentSign);
            } else if (!IsDigit(c)) {
                return fault(LexFault::ExponentStart);
            }
            digits();
        }
        // Every path here has read exactly one byte beyond the number. Giving it back lets the
        // next scan() see it, and makes m_next the end of the number's text.
        unget();
        Result r = token(Token::Number);
        r.begin = m_quoteFrom;
        r.end = m_next;
        return r;
    }

    std::string_view m_text;
    std::size_t m_next;       // the next byte to read
    std::size_t m_read;       // the bytes read, the end of the text counted as one each time
    std::size_t m_quoteFrom;  // where the last text or number began
    std::size_t m_lines = 0;
    std::size_t m_column = 0;
    int m_current = kEnd;
};

// Follows the structure of the text on from a place until it stops being JSON.
class SyntaxFollower {
public:
    SyntaxFollower(std::string_view text, std::string_view file, const SyntaxPlace& place)
        : m_text(text), m_file(file), m_reader(text, place.resume, place.quoteFrom) {
        // The stack is copied, so the caller's vector is left as it was; without one, the walk
        // starts outside any container.
        if (place.open) m_open = *place.open;
    }

    // Steps through the grammar with an explicit stack instead of recursion, so deep nesting uses
    // no call stack. In the Value and Key steps, t already holds the token to judge; AfterValue
    // reads its own. Every branch that changes step has to keep to this, or a token would be
    // skipped or judged twice.
    std::string message(LastEvent last) {
        using Result = TokenReader::Result;
        enum class Step { Value, Key, AfterValue };
        Step step = Step::Value;
        Result t;
        switch (last) {
            case LastEvent::None:
                t = m_reader.scan();
                break;
            case LastEvent::ObjectStart:
                t = m_reader.scan();
                if (t.token == Token::EndObject && !t.fault) {
                    // The last event opened this object, so place.open must already have it on
                    // top; popping an empty stack would be undefined.
                    m_open.pop_back();
                    step = Step::AfterValue;
                } else {
                    step = Step::Key;
                }
                break;
            case LastEvent::ArrayStart:
                t = m_reader.scan();
                if (t.token == Token::EndArray && !t.fault) {
                    m_open.pop_back();
                    step = Step::AfterValue;
                }
                break;
            case LastEvent::Key:
                t = m_reader.scan();
                // The resumed text begins after the key, so the colon is still to come; the token
                // after it becomes the value to judge.
                if (!is(t, Token::NameSeparator)) return stop(Context::ObjectSeparator, t, Token::NameSeparator);
                t = m_reader.scan();
                break;
            case LastEvent::Value:
                step = Step::AfterValue;
                break;
        }
        for (;;) {
            switch (step) {
                case Step::Value:
                    if (t.fault) return stop(Context::Value, t, Token::None);
                    switch (t.token) {
                        case Token::BeginObject:
                            // The flag on top of the stack later decides whether a comma leads to
                            // a key or a value, and which bracket may close the container.
                            m_open.push_back(true);
                            t = m_reader.scan();
                            if (is(t, Token::EndObject)) {
                                m_open.pop_back();
                                step = Step::AfterValue;
                            } else {
                                step = Step::Key;
                            }
                            continue;
                        case Token::BeginArray:
                            m_open.push_back(false);
                            t = m_reader.scan();
                            if (is(t, Token::EndArray)) {
                                m_open.pop_back();
                                step = Step::AfterValue;
                            }
                            continue;
                        case Token::Number: {
                            const std::string_view number = m_text.substr(t.begin, t.end - t.begin);
                            // The spelling is valid but the value is not, so the walk ends here,
                            // before any fault further on. The place comes from the number's
                            // offsets and not from the reader.
                            if (ReadJsonNumber(number).overflow) {
                                return NumberOverflowMessage(m_text, m_file, t.begin, t.end);
                            }
                            step = Step::AfterValue;
                            continue;
                        }
                        case Token::String:
                        case Token::True:
                        case Token::False:
                        case Token::Null:
                            step = Step::AfterValue;
                            continue;
                        default:
                            // Also catches a trailing comma in an array: in "[1,]" the comma asks
                            // for a value and the bracket arrives here.
                            return stop(Context::Value, t, Token::Value);
                    }
                case Step::Key:
                    // An object's trailing comma ends here, since in {"a":1,} the closing brace is
                    // no string.
                    if (!is(t, Token::String)) return stop(Context::ObjectKey, t, Token::String);
                    t = m_reader.scan();
                    if (!is(t, Token::NameSeparator)) return stop(Context::ObjectSeparator, t, Token::NameSeparator);
                    t = m_reader.scan();
                    step = Step::Value;
                    continue;
                case Step::AfterValue:
                    t = m_reader.scan();
                    // With no container open the first value is complete, and nothing but the end
                    // of the text may follow it.
                    if (m_open.empty()) {
                        if (!is(t, Token::EndOfInput)) return stop(Context::Value, t, Token::EndOfInput);
                        // Nothing wrong after all: the place is named without more.
                        return PlacedMessage(m_file, m_reader.place(), "syntax error");
                    }
                    if (is(t, Token::ValueSeparator)) {
                        t = m_reader.scan();
                        step = m_open.back() ? Step::Key : Step::Value;
                        continue;
                    }
                    if (is(t, m_open.back() ? Token::EndObject : Token::EndArray)) {
                        // The step stays AfterValue because the closed container is itself a
                        // finished value of the one around it.
                        m_open.pop_back();
                        continue;
                    }
                    return m_open.back() ? stop(Context::Object, t, Token::EndObject)
                                         : stop(Context::Array, t, Token::EndArray);
            }
        }
    }

private:
    static bool is(const TokenReader::Result& t, Token token) { return !t.fault && t.token == token; }

    std::string stop(Context context, const TokenReader::Result& t, Token expected) const {
        // A token that could not be read is described by its fault and the text quoted so far; a
        // readable one in the wrong place just by its kind and the one expected.
        const std::string what = t.fault ? UnreadableToken(context, t.why, t.control, m_reader.quote(), expected)
                                         : UnexpectedToken(context, t.token, expected);
        return PlacedMessage(m_file, m_reader.place(), what);
    }

    std::string_view m_text;
    std::string_view m_file;
    TokenReader m_reader;
    // The innermost container is last, true for an object and false for an array.
    std::vector<bool> m_open;
};

}  // namespace

std::string SyntaxErrorMessage(std::string_view text, std::string_view file, const SyntaxPlace& place) {
    return SyntaxFollower(text, file, place).message(place.last);
}

std::string NumberOverflowMessage(std::string_view text, std::string_view file, std::size_t begin, std::size_t end) {
    // Placing it at `end` makes the column that of the number's last byte, and the byte after the
    // number is not counted.
    return PlacedMessage(file, PlaceOf(text, end), NumberOverflow(text.substr(begin, end - begin)));
}

}  // namespace corvane::loader
