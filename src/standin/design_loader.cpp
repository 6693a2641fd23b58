#include "standin/design_loader.h"

#include <rapidjson/reader.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "standin/description_events.h"
#include "standin/description_reader.h"
#include "standin/description_syntax.h"

namespace corvane {
namespace {

using loader::DescriptionEvents;
using loader::LastEvent;

// The last text (a key or a string) that the parser read: where it ended, and whether it had
// escapes, which put it in `decoded`.
struct LastText {
    std::size_t end = 0;
    bool escaped = false;
    std::string decoded;
};

// The description's text as the parser reads it: in place, and never written to. A text without
// escapes is handed over where it stands in the description; one with escapes is decoded into
// LastText::decoded as the parser goes, from its first escape on. The end of the description
// reads as NUL, the parser's end of input, wherever the text ends.
//
// The parser works on copies of the stream while it reads a text or a number (copyOptimization
// below), so the events learn where a text ended from LastText, and a number's place from its
// pointer, which is where it begins in the description.
class DescriptionStream {
public:
    using Ch = char;

    DescriptionStream(std::string_view text, std::size_t from, LastText& last)
        : m_begin(text.data()), m_at(text.data() + from), m_end(text.data() + text.size()), m_last(&last) {}

    RAPIDJSON_FORCEINLINE Ch Peek() const { return m_at != m_end ? *m_at : '\0'; }
    RAPIDJSON_FORCEINLINE Ch Take() { return m_at != m_end ? *m_at++ : '\0'; }
    RAPIDJSON_FORCEINLINE std::size_t Tell() const { return static_cast<std::size_t>(m_at - m_begin); }

    // A text or a number begins. The pointer is the parser's to hand back to the events; nothing
    // is written through it.
    Ch* PutBegin() {
        m_head = m_at;
        m_put = m_at;
        m_escaped = false;
        return const_cast<Ch*>(m_at);
    }
    // The next byte of the text as decoded, the NUL after its end included. Until the first
    // escape each byte is the one just read, which stays where it is.
    RAPIDJSON_FORCEINLINE void Put(Ch c) {
        if (!m_escaped) {
            if (m_put + 1 == m_at) {
                ++m_put;
                return;
            }
            m_escaped = true;
            m_last->decoded.assign(m_head, m_put);
        }
        m_last->decoded.push_back(c);
    }
    // Steps over the run of bytes of a text that stand for themselves, from here to the next
    // quote, backslash, control character or end; a text has most of its bytes in such runs.
    // Bytes beyond ASCII must be well-formed UTF-8: the first that is not ends the description
    // for the parser here, which then stops with the text unclosed (and the syntax message
    // names the byte).
    RAPIDJSON_FORCEINLINE void copyPlainRun() {
        const char* p = m_at;
        for (;;) {
            while (p != m_end && kPlainAscii[static_cast<unsigned char>(*p)]) ++p;
            if (p == m_end || static_cast<unsigned char>(*p) < 0x80) break;
            const std::size_t length = loader::Utf8SequenceLength(p, m_end);
            if (length == 0) {
                m_end = p;
                break;
            }
            p += length;
        }
        if (m_escaped) {
            m_last->decoded.append(m_at, p);
        } else {
            m_put = p;
        }
        m_at = p;
    }
    // Steps over a number as JSON writes one: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?. False
    // where it breaks that; the syntax message then names the place.
    bool skipNumber() {
        const auto digit = [this] { return m_at != m_end && *m_at >= '0' && *m_at <= '9'; };
        const auto digits = [&] {
            if (!digit()) return false;
            while (digit()) ++m_at;
            return true;
        };
        if (m_at != m_end && *m_at == '-') ++m_at;
        if (m_at != m_end && *m_at == '0') {
            ++m_at;
        } else if (!digits()) {
            return false;
        }
        if (m_at != m_end && *m_at == '.') {
            ++m_at;
            if (!digits()) return false;
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            ++m_at;
            if (m_at != m_end && (*m_at == '+' || *m_at == '-')) ++m_at;
            if (!digits()) return false;
        }
        return true;
    }
    const char* position() const { return m_at; }

    RAPIDJSON_FORCEINLINE void skipBlanks() {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) ++m_at;
    }

    std::size_t PutEnd(Ch* head) const {
        m_last->end = Tell();
        m_last->escaped = m_escaped;
        return m_escaped ? m_last->decoded.size() : static_cast<std::size_t>(m_put - head);
    }
    void Flush() {}

private:
    static constexpr std::array<bool, 256> kPlainAscii = [] {
        std::array<bool, 256> plain{};
        for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
        return plain;
    }();

    const char* m_begin;
    const char* m_at;
    const char* m_end;
    const char* m_head = nullptr;  // the first byte of the text being read
    const char* m_put = nullptr;   // its decoded end, while it has no escape
    bool m_escaped = false;
    LastText* m_last;
};

// Names the parser's stack below (rapidjson::internal::Stack<ParserStack>); the parser hands
// it to the stack and nothing else uses it.
struct ParserStack {};

using Parser = rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, ParserStack>;

// In place (texts without escapes are not copied), nesting of any depth on the parser's own stack,
// numbers as their text (read by ReadJsonNumber). The stream checks the UTF-8 of texts
// (DescriptionStream::copyPlainRun) and the form of numbers (DescriptionStream::skipNumber).
constexpr unsigned kParseFlags =
    rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;

// The parser's events, passed to DescriptionEvents, with what a syntax message needs should the
// text stop being JSON: where the last event ended, what it was, the containers open, and where
// the last text or number began.
class ParserEvents {
public:
    ParserEvents(DescriptionEvents& events, const DescriptionStream& stream, const LastText& lastText,
                 std::string_view text, std::string_view name, std::size_t start)
        : m_events(events), m_stream(stream), m_lastText(lastText), m_text(text), m_name(name), m_end(start) {}

    bool Null() {
        m_events.null();
        return after(LastEvent::Value);
    }
    bool Bool(bool value) {
        m_events.boolean(value);
        return after(LastEvent::Value);
    }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        const auto begin = static_cast<std::size_t>(text - m_text.data());
        const std::size_t end = begin + length;
        const loader::JsonNumber number = loader::ReadJsonNumber(m_text.substr(begin, length));
        if (number.overflow) throw DesignError(loader::NumberOverflowMessage(m_text, m_name, begin, end));
        switch (number.kind) {
            case loader::JsonNumber::Kind::Unsigned:
                m_events.number_unsigned(number.unsignedValue);
                break;
            case loader::JsonNumber::Kind::Integer:
                m_events.number_integer(number.integer);
                break;
            case loader::JsonNumber::Kind::Float:
                m_events.number_float(number.real);
                break;
        }
        return afterQuoted(LastEvent::Value, end);
    }
    // The parser counts a text's length in 32 bits (and its containers' levels in 4 bytes
    // each): a text's length is taken from where it ended, so that one of 4 GiB or more is told.
    bool String(const char* text, rapidjson::SizeType, bool) {
        if (m_lastText.escaped) {
            m_events.string(decoded());
        } else {
            m_events.documentString(inDocument(text));
        }
        return afterQuoted(LastEvent::Value, m_lastText.end);
    }
    bool Key(const char* text, rapidjson::SizeType, bool) {
        if (m_lastText.escaped) {
            m_events.key(decoded());
        } else {
            m_events.documentKey(inDocument(text));
        }
        return afterQuoted(LastEvent::Key, m_lastText.end);
    }
    // The parser tells of a bracket before it steps over it. The count of members at the end of
    // a container is not used: the parser's stack keeps it for the innermost container only.
    bool StartObject() {
        m_events.start_object();
        m_open.push_back(true);
        return afterBracket(LastEvent::ObjectStart);
    }
    bool EndObject(rapidjson::SizeType) {
        m_events.end_object();
        m_open.pop_back();
        return afterBracket(LastEvent::Value);
    }
    bool StartArray() {
        m_events.start_array();
        m_open.push_back(false);
        return afterBracket(LastEvent::ArrayStart);
    }
    bool EndArray(rapidjson::SizeType) {
        m_events.end_array();
        m_open.pop_back();
        return afterBracket(LastEvent::Value);
    }
    // Numbers come as their text (RawNumber).
    bool Int(int) { return true; }
    bool Uint(unsigned) { return true; }
    bool Int64(std::int64_t) { return true; }
    bool Uint64(std::uint64_t) { return true; }
    bool Double(double) { return true; }

    // The message for the text after the last event, which is not JSON.
    std::string syntaxMessage() const {
        loader::SyntaxPlace place;
        place.last = m_last;
        place.resume = m_last == LastEvent::None ? 0 : m_end;
        place.quoteFrom = m_quoted ? loader::NextTokenStart(m_text, m_quoteAfter) : 0;
        place.open = &m_open;
        return loader::SyntaxErrorMessage(m_text, m_name, place);
    }

private:
    bool after(LastEvent last) {
        m_last = last;
        m_end = m_stream.Tell();
        return true;
    }
    bool afterBracket(LastEvent last) {
        m_last = last;
        m_end = m_stream.Tell() + 1;
        return true;
    }
    bool afterQuoted(LastEvent last, std::size_t end) {
        m_quoted = true;
        m_quoteAfter = m_end;
        m_last = last;
        m_end = end;
        return true;
    }

    // A decoded text. Escapes may write any character but half of a surrogate pair: the parser
    // refuses a first half without its second, and a second half alone is refused here (it is
    // the only way to a UTF-8 surrogate, as the description's own bytes are checked).
    std::string_view decoded() const {
        const std::string_view text(m_lastText.decoded.data(), m_lastText.decoded.size() - 1);
        for (std::size_t i = text.find('\xED'); i != std::string_view::npos; i = text.find('\xED', i + 1)) {
            if (i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0xA0) {
                throw DesignError(syntaxMessage());
            }
        }
        return text;
    }

    // A text without escapes, from its first byte up to its closing quote.
    std::string_view inDocument(const char* text) const {
        return std::string_view(text, static_cast<std::size_t>(m_text.data() + m_lastText.end - 1 - text));
    }

    DescriptionEvents& m_events;
    const DescriptionStream& m_stream;
    const LastText& m_lastText;
    std::string_view m_text;
    std::string_view m_name;
    LastEvent m_last = LastEvent::None;
    std::size_t m_end;             // where the last event's token ended
    bool m_quoted = false;         // a text or a number has come
    std::size_t m_quoteAfter = 0;  // the end of the token before the last text or number
    std::vector<bool> m_open;      // the containers open: true for an object
};

}  // namespace
}  // namespace corvane

namespace rapidjson {
namespace internal {
// The description parser's stack. The parser keeps two numbers of 4 bytes on it for every
// container open: the state to go back to when the container closes, and its count of members
// (pushed in that order, then the count changed through Top() and both popped at its end). Here
// the innermost container keeps both; each of the containers around it keeps only its state, in
// 1 bit, and gets its count back as 0: the events do not use the counts (ParserEvents::EndObject
// and EndArray). So nesting costs a bit a level rather than 8 bytes. Anything else the parser
// keeps on a stack, its copies of texts and numbers, which the in-place reading never makes, gets
// plain bytes. Memory running out throws std::bad_alloc, which LoadDesign words as a file too
// large to load.
template <>
class Stack<corvane::ParserStack> {
public:
    Stack(corvane::ParserStack*, size_t) {}

    void Clear() {
        m_window = 0;
        m_outer = 0;
        m_bytesUsed = 0;
    }

    template <typename T>
    T* Push(size_t count = 1) {
        if constexpr (std::is_same_v<T, SizeType>) {
            RAPIDJSON_ASSERT(count == 1);
            if (m_window == 2) {
                keepOuterState(m_inner[0]);
                m_window = 0;
            }
            return &m_inner[m_window++];
        } else {
            const size_t bytes = count * sizeof(T);
            if (m_bytes.size() - m_bytesUsed < bytes) m_bytes.resize(m_bytesUsed + bytes);
            m_bytesUsed += bytes;
            return reinterpret_cast<T*>(m_bytes.data() + m_bytesUsed - bytes);
        }
    }

    template <typename T>
    T* Top() {
        static_assert(std::is_same_v<T, SizeType>, "the parser reads only a container's count at the top");
        if (m_window == 0) takeOuterBack();
        return &m_inner[m_window - 1];
    }

    template <typename T>
    T* Pop(size_t count) {
        if constexpr (std::is_same_v<T, SizeType>) {
            RAPIDJSON_ASSERT(count == 1);
            if (m_window == 0) takeOuterBack();
            return &m_inner[--m_window];
        } else {
            m_bytesUsed -= count * sizeof(T);
            return reinterpret_cast<T*>(m_bytes.data() + m_bytesUsed);
        }
    }

private:
    // The parser keeps three states here: the start, for the outermost container, and an element
    // or a member's value for the others. The outermost one's is kept as it is; the others are
    // given a code of 1 bit as they first come.
    void keepOuterState(SizeType state) {
        if (m_outer++ == 0) {
            m_outermost = state;
            return;
        }
        size_t code = 0;
        while (code < m_stateCount && m_states[code] != state) ++code;
        if (code == m_stateCount) {
            if (m_stateCount == m_states.size()) throw std::logic_error("the JSON parser keeps states unknown here");
            m_states[m_stateCount++] = state;
        }
        const size_t bit = m_outer - 2;
        if (bit / 8 == m_outerCodes.size()) m_outerCodes.push_back(0);
        const auto mask = static_cast<std::uint8_t>(1u << bit % 8);
        m_outerCodes[bit / 8] =
            static_cast<std::uint8_t>(code ? m_outerCodes[bit / 8] | mask : m_outerCodes[bit / 8] & ~mask);
    }
    void takeOuterBack() {
        RAPIDJSON_ASSERT(m_outer > 0);
        --m_outer;
        if (m_outer == 0) {
            m_inner[0] = m_outermost;
        } else {
            const size_t bit = m_outer - 1;
            m_inner[0] = m_states[(m_outerCodes[bit / 8] >> bit % 8) & 1u];
        }
        m_inner[1] = 0;
        m_window = 2;
    }

    SizeType m_inner[2] = {0, 0};            // the innermost container's state and count
    size_t m_window = 0;                     // how many of those are pushed
    size_t m_outer = 0;                      // how many containers are around it
    SizeType m_outermost = 0;                // the outermost one's state
    std::vector<std::uint8_t> m_outerCodes;  // the others' states, 1 bit each
    std::array<SizeType, 2> m_states{};      // the states by their codes
    size_t m_stateCount = 0;
    std::vector<char> m_bytes;  // any other use
    size_t m_bytesUsed = 0;
};
}  // namespace internal

// The parser may work on a copy of a description stream, which the compiler keeps in registers.
template <>
struct StreamTraits<corvane::DescriptionStream> {
    enum { copyOptimization = 1 };
};

template <>
inline void SkipWhitespace(corvane::DescriptionStream& is) {
    is.skipBlanks();
}

// The runs of plain bytes in a text, a run at a time rather than byte by byte (the stream is read
// and written in place, so `os` is `is`).
template <>
template <>
inline void GenericReader<UTF8<>, UTF8<>, corvane::ParserStack>::ScanCopyUnescapedString(corvane::DescriptionStream& is,
                                                                                         corvane::DescriptionStream&) {
    is.copyPlainRun();
}

// A number is handed over as its text, where it stands: the parser's own reading of numbers
// refuses some that JSON allows (a zero with an exponent beyond 308, more than 308 digits before
// an exponent that brings the number back into range), and the value is read from the text anyway.
template <>
template <>
inline void GenericReader<UTF8<>, UTF8<>, corvane::ParserStack>::ParseNumber<
    corvane::kParseFlags, corvane::DescriptionStream, corvane::ParserEvents>(corvane::DescriptionStream& is,
                                                                             corvane::ParserEvents& handler) {
    const char* begin = is.position();
    if (!is.skipNumber()) RAPIDJSON_PARSE_ERROR(kParseErrorValueInvalid, is.Tell());
    handler.RawNumber(begin, static_cast<SizeType>(is.position() - begin), false);
}
}  // namespace rapidjson

namespace corvane {

Design ParseDesignDescription(std::string_view text, std::string_view name) {
    loader::DescriptionReader reader(name);
    DescriptionEvents events(reader);
    // A UTF-8 byte-order mark may open the description.
    const std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    LastText lastText;
    DescriptionStream stream(text, start, lastText);
    ParserEvents handler(events, stream, lastText, text, name, start);
    Parser parser;
    if (parser.Parse<kParseFlags>(stream, handler).IsError()) throw DesignError(handler.syntaxMessage());
    return reader.finish();
}

}  // namespace corvane
