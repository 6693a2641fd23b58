// A dbx32.dll for the adapter's tests. Every operation writes what it received into the record
// it was given (its place in the operations table, then its number arguments, then the bytes of
// its text argument) and marks the context with its place, then answers 1000 plus its place.
// TOpenDesign and TCloseDesign, which are given no other record, write into the context. A test
// so sees which export each call reached and that every argument crossed in order. Which names
// it exports (plain, decorated, or all but one) is up to the .def file it is linked with.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "win/dbx32_abi.h"

namespace {

constexpr Dbx32Status kBase = 1000;

struct Number {
    int32_t value;
};
// A text argument and how many of its bytes the library reads.
struct Text {
    const char* text;
    std::size_t bytes;
};

// A number argument. A text argument: the bytes up to and with its NUL. A refDes argument: the
// whole 100-byte field and its NUL.
Number NumberArgument(int32_t value) { return {value}; }
Text TextArgument(const char* text) { return {text, std::strlen(text) + 1}; }
Text RefDesArgument(const char* refDes) { return {refDes, 101}; }

// Where a call writes: the context, and the record (the context when the call has no other).
struct Target {
    uint8_t* context = nullptr;
    uint8_t* record = nullptr;
    std::size_t size = 0;

    void See(Dbx32Context* given) { context = given->bytes; }
    template <typename Record>
    void See(Record* given) {
        record = given->bytes;
        size = sizeof given->bytes;
    }
    void See(Number) {}
    void See(Text) {}
};

// Record layout: i32 place, the numbers as i32, then the text's bytes (as many as fit).
void Write(Target& target, std::size_t& at, Number number) {
    std::memcpy(target.record + at, &number.value, sizeof number.value);
    at += sizeof number.value;
}
void Write(Target& target, std::size_t& at, Text text) {
    std::memcpy(target.record + at, text.text, std::min(text.bytes, target.size - at));
}
template <typename Record>
void Write(Target&, std::size_t&, Record*) {}

template <typename... Arguments>
Dbx32Status Note(int32_t place, Arguments... arguments) {
    Target target;
    (target.See(arguments), ...);
    if (target.record == nullptr) {
        target.record = target.context;
        target.size = sizeof(Dbx32Context::bytes);
    }
    std::memcpy(target.context, &place, sizeof place);
    std::memcpy(target.record, &place, sizeof place);
    std::size_t at = sizeof place;
    (Write(target, at, arguments), ...);
    return kBase + place;
}

}  // namespace

#define PROBE_Int32(name) NumberArgument(name)
#define PROBE_Text(name) TextArgument(name)
#define PROBE_RefDes(name) RefDesArgument(name)
#define PROBE_Record(type, name) name
#define PROBE_EXPORT(name, stackBytes, ...)                                                                      \
    Dbx32Status DBX32_CALL name(CORVANE_DBX32_PARAMETERS(__VA_ARGS__)) {                                         \
        return Note(static_cast<int32_t>(corvane::DbxOperation::name) + 1, CORVANE_DBX_MAP(PROBE, __VA_ARGS__)); \
    }

extern "C" {
CORVANE_DBX_OPERATIONS(PROBE_EXPORT)
}  // extern "C"
