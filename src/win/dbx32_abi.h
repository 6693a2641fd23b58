/* The boundary of the editor's design-access library dbx32.dll as the library itself sees it.
 *
 * The 21 operations are __stdcall functions (the callee pops its arguments, so the stack-byte
 * count is part of a decorated name, e.g. _TOpenDesign@16). Arguments go in the order given
 * here; every one is 4 bytes wide on 32-bit Windows. Records travel by address as blocks of
 * bytes of their exact wire sizes, texts as NUL-terminated 8-bit strings in the system code
 * page, and every operation returns the signed 32-bit status (0 success, 32163 the end of a
 * list). A refDes argument is a component's 100-byte refDes field as the library filled it,
 * followed by one NUL.
 *
 * This header is C as well as C++. Define DBX32_BUILDING_LIBRARY when building a dbx32.dll. */
#ifndef CORVANE_WIN_DBX32_ABI_H
#define CORVANE_WIN_DBX32_ABI_H

#include <stdint.h>

#include "dbx/dbx_operations.h"

#if defined(_WIN32) && !defined(_WIN64)
#define DBX32_CALL __stdcall
#else
#define DBX32_CALL /* 64-bit Windows has one calling convention */
#endif

#if defined(DBX32_BUILDING_LIBRARY)
#define DBX32_API __declspec(dllexport)
#else
#define DBX32_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The records, each as a block of its wire size (byte-aligned, so any byte buffer holds one). */
typedef struct Dbx32Context {
    uint8_t bytes[28];
} Dbx32Context;
typedef struct Dbx32DesignInfo {
    uint8_t bytes[856];
} Dbx32DesignInfo;
typedef struct Dbx32Layer {
    uint8_t bytes[148];
} Dbx32Layer;
typedef struct Dbx32Item {
    uint8_t bytes[9700];
} Dbx32Item;
typedef struct Dbx32Component {
    uint8_t bytes[932];
} Dbx32Component;
typedef struct Dbx32Pad {
    uint8_t bytes[484];
} Dbx32Pad;
typedef struct Dbx32PadStyle {
    uint8_t bytes[136];
} Dbx32PadStyle;
typedef struct Dbx32PadShape {
    uint8_t bytes[104];
} Dbx32PadShape;
typedef struct Dbx32Attribute {
    uint8_t bytes[1212];
} Dbx32Attribute;
typedef struct Dbx32PolyPoint {
    uint8_t bytes[320];
} Dbx32PolyPoint;

typedef int32_t Dbx32Status;

/* The operations, in the order of the operations table, with the parameters it gives them:
 * numbers as int32_t, texts as const char*, records by the address of their block. */
#define CORVANE_DBX32_Int32(name) int32_t name
#define CORVANE_DBX32_Text(name) const char* name
#define CORVANE_DBX32_RefDes(name) const char* name
#define CORVANE_DBX32_Record(type, name) Dbx32##type* name
#define CORVANE_DBX32_PARAMETERS(...) CORVANE_DBX_MAP(CORVANE_DBX32, __VA_ARGS__)

#define CORVANE_DBX32_DECLARE(name, stackBytes, ...) \
    DBX32_API Dbx32Status DBX32_CALL name(CORVANE_DBX32_PARAMETERS(__VA_ARGS__));
CORVANE_DBX_OPERATIONS(CORVANE_DBX32_DECLARE)
#undef CORVANE_DBX32_DECLARE

/* The same operations as pointer types (Dbx32Name), for a program that looks them up at run time. */
#define CORVANE_DBX32_POINTER_TYPE(name, stackBytes, ...) \
    typedef Dbx32Status(DBX32_CALL* Dbx32##name)(CORVANE_DBX32_PARAMETERS(__VA_ARGS__));
CORVANE_DBX_OPERATIONS(CORVANE_DBX32_POINTER_TYPE)
#undef CORVANE_DBX32_POINTER_TYPE

#ifdef __cplusplus
}

/* Every operation pops the bytes that the operations table gives: the sum of the sizes of its
 * parameters' types (what a 32-bit build can tell). */
namespace corvane::dbx32 {
template <typename... Arguments>
constexpr int ArgumentBytes(Dbx32Status(DBX32_CALL*)(Arguments...)) {
    return static_cast<int>((0 + ... + sizeof(Arguments)));
}
#define CORVANE_DBX32_CHECK(name, stackBytes, ...) \
    static_assert(sizeof(void*) != 4 || ArgumentBytes(&::name) == stackBytes, #name " pops the table's bytes");
CORVANE_DBX_OPERATIONS(CORVANE_DBX32_CHECK)
#undef CORVANE_DBX32_CHECK
}  // namespace corvane::dbx32
#endif

#endif /* CORVANE_WIN_DBX32_ABI_H */
