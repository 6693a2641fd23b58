// The JSON of a design description beyond what the parser reports itself: what kind of number
// a number is, and the message for text that is not JSON, worded and placed as users of the
// stand-in editor have always been told.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::loader {

// A number of the description as the reader takes it: a whole number that fits 64 bits, or any
// other number (a fraction, an exponent, a whole number beyond 64 bits), which is a double.
struct JsonNumber {
    enum class Kind : std::uint8_t { Unsigned, Integer, Float };
    Kind kind = Kind::Unsigned;
    std::uint64_t unsignedValue = 0;
    std::int64_t integer = 0;
    double real = 0;
    bool overflow = false;  // a double beyond the largest there is
};

// `number` is JSON's grammar of a number, as the parser has checked it.
JsonNumber ReadJsonNumber(std::string_view number);

// Where the parser stood before the text that is not JSON: what its last event was.
enum class LastEvent : std::uint8_t {
    None,         // no event: the text's first value
    ObjectStart,  // "{"
    ArrayStart,   // "["
    Key,          // an object's key
    Value,        // a value, or the end of an object or an array
};

struct SyntaxPlace {
    LastEvent last = LastEvent::None;
    std::size_t resume = 0;  // the offset just after the last event's token
    // The offset where the last text or number token before `resume` began: messages quote what
    // was read from there on. Nothing (0) when there was none.
    std::size_t quoteFrom = 0;
    // The containers open after the last event, outermost first: true for an object.
    const std::vector<bool>* open = nullptr;
};

// The message "<file>: line L, column C: <what>" for the first place after `place` where the
// text is not JSON, or a number overflows. Lines end at LF; a column counts the bytes of its
// line up to and including the last one read (the end of the text counts as one).
std::string SyntaxErrorMessage(std::string_view text, std::string_view file, const SyntaxPlace& place);

// The message for a number whose value is beyond a double, its text ending at `end`.
std::string NumberOverflowMessage(std::string_view text, std::string_view file, std::size_t begin, std::size_t end);

// The length of the well-formed UTF-8 sequence of two to four bytes at `p` (before `end`), or 0
// when there is none there.
std::size_t Utf8SequenceLength(const char* p, const char* end);

// The offset of the token that follows `end` (the end of a token), past blanks and at most one
// ':' or ','.
std::size_t NextTokenStart(std::string_view text, std::size_t end);

}  // namespace corvane::loader
