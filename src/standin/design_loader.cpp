#include "standin/design_loader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "standin/description_events.h"
#include "standin/description_reader.h"
#include "standin/description_syntax.h"

// Texts of 4 GiB and more are told apart from shorter ones (a 32-bit length would wrap).
#define RAPIDJSON_NO_SIZETYPEDEFINE
namespace rapidjson {
using SizeType = std::size_t;
}  // namespace rapidjson
#include <rapidjson/reader.h>

namespace corvane {
namespace {

using loader::DescriptionEvents;
using loader::LastEvent;

// The description's text as the parser reads it: in place, and never written to. A text (a key
// or a string) without escapes is handed over where it stands in the description; one with
// escapes is decoded into a buffer of its own as the parser goes, from its first escape on. The
// end of the description reads as NUL, the parser's end of input, wherever the text ends.
//
// The parser copies nothing of a stream of this kind: every position it reports is the one the
// events see, and a number is handed over with its end at Tell().
class DescriptionStream {
public:
    using Ch = char;

    DescriptionStream(std::string_view text, std::size_t from, std::string& decoded)
        : m_begin(text.data()), m_at(text.data() + from), m_end(text.data() + text.size()), m_decoded(&decoded) {}

    Ch Peek() const { return m_at != m_end ? *m_at : '\0'; }
    Ch Take() { return m_at != m_end ? *m_at++ : '\0'; }
    std::size_t Tell() const { return static_cast<std::size_t>(m_at - m_begin); }

    // A text begins. The pointer is the parser's to hand back to the events; nothing is written
    // through it.
    Ch* PutBegin() {
        m_head = m_at;
        m_put = m_at;
        m_decoding = false;
        return const_cast<Ch*>(m_at);
    }
    // The next byte of the text as decoded, the NUL after its end included. Until the first
    // escape each byte is the one just read, which stays where it is.
    void Put(Ch c) {
        if (!m_decoding) {
            if (m_put + 1 == m_at) {
                ++m_put;
                return;
            }
            m_decoding = true;
            m_decoded->assign(m_head, m_put);
        }
        m_decoded->push_back(c);
    }
    std::size_t PutEnd(Ch* head) const {
        return m_decoding ? m_decoded->size() : static_cast<std::size_t>(m_put - head);
    }
    void Flush() {}

    // Whether the last text had escapes, and so is in the decoded buffer.
    bool decoded() const { return m_decoding; }
    const std::string& decodedText() const { return *m_decoded; }

private:
    const char* m_begin;
    const char* m_at;
    const char* m_end;
    const char* m_head = nullptr;  // the first byte of the text being read
    const char* m_put = nullptr;   // its decoded end, while it has no escape
    bool m_decoding = false;
    std::string* m_decoded;
};

// The parser's events, passed to DescriptionEvents, with what a syntax message needs should the
// text stop being JSON: where the last event ended, what it was, the containers open, and where
// the last text or number began.
class ParserEvents {
public:
    ParserEvents(DescriptionEvents& events, const DescriptionStream& stream, std::string_view text,
                 std::string_view name, std::size_t start)
        : m_events(events), m_stream(stream), m_text(text), m_name(name), m_end(start) {}

    bool Null() {
        m_events.null();
        return after(LastEvent::Value);
    }
    bool Bool(bool value) {
        m_events.boolean(value);
        return after(LastEvent::Value);
    }
    bool RawNumber(const char*, rapidjson::SizeType length, bool) {
        const std::size_t end = m_stream.Tell();
        const std::size_t begin = end - length;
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
        return afterQuoted(LastEvent::Value);
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        if (m_stream.decoded()) {
            m_events.string(decoded(length));
        } else {
            m_events.documentString(std::string_view(text, length));
        }
        return afterQuoted(LastEvent::Value);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        if (m_stream.decoded()) {
            m_events.key(decoded(length));
        } else {
            m_events.documentKey(std::string_view(text, length));
        }
        return afterQuoted(LastEvent::Key);
    }
    // The parser tells of a bracket before it steps over it.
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
    bool afterQuoted(LastEvent last) {
        m_quoted = true;
        m_quoteAfter = m_end;
        return after(last);
    }

    // A decoded text. Escapes may write any character but half of a surrogate pair: the parser
    // refuses a first half without its second, and a second half alone is refused here (it is
    // the only way to a UTF-8 surrogate, as the description's own bytes are checked).
    std::string_view decoded(std::size_t length) const {
        const std::string_view text(m_stream.decodedText().data(), length);
        for (std::size_t i = text.find('\xED'); i != std::string_view::npos; i = text.find('\xED', i + 1)) {
            if (i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0xA0) {
                throw DesignError(syntaxMessage());
            }
        }
        return text;
    }

    DescriptionEvents& m_events;
    const DescriptionStream& m_stream;
    std::string_view m_text;
    std::string_view m_name;
    LastEvent m_last = LastEvent::None;
    std::size_t m_end;             // where the last event's token ended
    bool m_quoted = false;         // a text or a number has come
    std::size_t m_quoteAfter = 0;  // the end of the token before the last text or number
    std::vector<bool> m_open;      // the containers open: true for an object
};

}  // namespace

Design ParseDesignDescription(std::string_view text, std::string_view name) {
    loader::DescriptionReader reader(name);
    DescriptionEvents events(reader);
    // A UTF-8 byte-order mark may open the description.
    const std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    std::string decoded;
    DescriptionStream stream(text, start, decoded);
    ParserEvents handler(events, stream, text, name, start);
    // In place (texts without escapes are not copied), nesting of any depth on the parser's own
    // stack, UTF-8 checked, numbers as their text (read by ReadJsonNumber).
    constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag |
                                rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag;
    rapidjson::Reader parser;
    if (parser.Parse<kFlags>(stream, handler).IsError()) throw DesignError(handler.syntaxMessage());
    return reader.finish();
}

}  // namespace corvane
