// The words of every message the design description loader gives, in one place.
//
// Each message reads "<file>: <place>: <what>". The place is a path into the description
// ("components[3].pads[0].at") for a value the reader refuses, or "line L, column C" for text
// that is not JSON; the syntax messages name what the reading was in the middle of and what
// it met there, in the words users of the stand-in editor have always been given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::loader {

// What a value should have been.
inline constexpr std::string_view kExpectObject = "expected an object";
inline constexpr std::string_view kExpectArray = "expected an array";
inline constexpr std::string_view kExpectText = "expected a text";
inline constexpr std::string_view kExpectInt32 = "expected a 32-bit integer";
inline constexpr std::string_view kExpectPoint = "expected [x, y] with 32-bit integers";
inline constexpr std::string_view kExpectCorners = "expected [x1, y1, x2, y2] with 32-bit integers";
inline constexpr std::string_view kExpectFreeItemType =
    R"(expected "line", "arc", "polygon", "pad", "attribute" or "other")";
inline constexpr std::string_view kExpectComponentItemType = R"(expected "line", "arc", "polygon" or "other")";
inline constexpr std::string_view kExpectOtherItemType = "expected an item type code other than 3, 5, 7, 8, 9 and 14";
inline constexpr std::string_view kExpectSelection = R"(expected {"component": refDes} or {"item": index})";
inline constexpr std::string_view kExpectOperation = "expected one of the 21 DBX operation names";
inline constexpr std::string_view kExpectCallNumber = "expected a call number of 1 or more";
inline constexpr std::string_view kUnknownKey = "unknown key";
inline constexpr std::string_view kDuplicateKey = "duplicate key";
inline constexpr std::string_view kTopLevel = "top level";
inline constexpr std::string_view kTextTooLong = "a text of 4 GiB or more";

// "<file>: <place>: <what>".
std::string PlacedMessage(std::string_view file, std::string_view place, std::string_view what);
// "missing, <expected>".
std::string Missing(std::string_view expected);
// `text` in double quotes.
std::string Quoted(std::string_view text);
// "<value> already used by <list>[<index>]", for a value that must be unique in its list.
std::string AlreadyUsed(std::string_view value, std::string_view list, std::size_t index);
// A scripted status given twice for the same calls of an operation (call 0: every call).
std::string AlreadyScripted(std::string_view operation, std::uint32_t call, std::size_t index);
// A selection entry that names nothing of the design.
std::string NoComponent(std::string_view refDes);
std::string NoItem(std::int32_t item);

// --- Text that is not JSON --------------------------------------------------------------------

// What the reading met, or expected, at a place: a token, or one of the words for a group of them.
enum class Token : std::uint8_t {
    None,  // nothing expected in particular
    True,
    False,
    Null,
    String,
    Number,
    BeginArray,
    BeginObject,
    EndArray,
    EndObject,
    NameSeparator,
    ValueSeparator,
    EndOfInput,
    Value,  // the start of any value
};

// What the reading was in the middle of when it stopped.
enum class Context : std::uint8_t { Value, ObjectKey, ObjectSeparator, Object, Array };

// Why a token could not be read at all.
enum class LexFault : std::uint8_t {
    InvalidLiteral,
    InvalidByteOrderMark,
    MissingClosingQuote,
    ShortUnicodeEscape,
    UnpairedHighSurrogate,
    UnpairedLowSurrogate,
    ForbiddenEscape,
    ControlCharacter,  // with the character
    IllFormedUtf8,
    DigitAfterMinus,
    DigitAfterPoint,
    ExponentStart,
    DigitAfterExponentSign,
};

// "line L, column C".
std::string LineColumn(std::size_t line, std::size_t column);

// A token that does not belong where it stands:
//   "syntax error while parsing <context> - unexpected <met>[; expected <expected>]".
std::string UnexpectedToken(Context context, Token met, Token expected);
// A token that could not be read: "syntax error while parsing <context> - <fault>; last read:
// '<read>'[; expected <expected>]", where `read` is the text read since the last text or number
// began, its control characters written as <U+00XX>. `control` is the character of a
// ControlCharacter fault.
std::string UnreadableToken(Context context, LexFault fault, unsigned char control, std::string_view read,
                            Token expected);
// A number beyond the range of a double: "number overflow parsing '<number>'".
std::string NumberOverflow(std::string_view number);

}  // namespace corvane::loader
