/* The 21 DBX operations in the order of the operations table, each with the bytes of arguments
 * it pops on 32-bit Windows (4 per argument; the N of its stdcall decoration Name@N) and its
 * parameters in order.
 *
 * The one list of them: CORVANE_DBX_OPERATIONS(X) calls X(name, stackBytes, parameters...) once
 * per operation. The interface (dbx/dbx_library.h), the libraries that pass every call on, the
 * adapter that binds the editor's dbx32.dll, the stand-in editor's dbx32.dll and the tests'
 * fakes are all made from it; the build reads the same lines for the probe libraries and the
 * CI's export check. Keep one operation per line, as "X(Name, bytes, parameters...)".
 *
 * A parameter is one of
 *   Int32(name)          a signed 32-bit number
 *   Text(name)           a NUL-terminated 8-bit text
 *   RefDes(name)         a component's 100-byte refDes field followed by one NUL
 *   Record(Type, name)   a record of the wire type Type, passed by address (the library fills it)
 * CORVANE_DBX_MAP(FORM, parameters...) writes each parameter P(...) as FORM_P(...), separated by
 * commas: a user defines FORM_Int32, FORM_Text, FORM_RefDes and FORM_Record for its own form
 * (CORVANE_DBX_NAME gives the names alone). C as well as C++. */
#ifndef CORVANE_DBX_DBX_OPERATIONS_H
#define CORVANE_DBX_DBX_OPERATIONS_H

/* clang-format off */
#define CORVANE_DBX_OPERATIONS(X) \
    X(TOpenDesign, 16, Int32(reserved), Int32(timeout), Text(applicationName), Record(Context, context)) \
    X(TCloseDesign, 8, Record(Context, context), Text(name)) \
    X(TGetDesignInfo, 8, Record(Context, context), Record(DesignInfo, designInfo)) \
    X(TGetLayerByName, 12, Record(Context, context), Text(layerName), Record(Layer, layer)) \
    X(TGetLayerById, 12, Record(Context, context), Int32(layerId), Record(Layer, layer)) \
    X(TGetFirstLayerItem, 12, Record(Context, context), Int32(layerId), Record(Item, item)) \
    X(TGetNextLayerItem, 8, Record(Context, context), Record(Item, item)) \
    X(TGetFirstSelectedItem, 8, Record(Context, context), Record(Item, item)) \
    X(TGetNextSelectedItem, 8, Record(Context, context), Record(Item, item)) \
    X(TGetFirstComponent, 8, Record(Context, context), Record(Component, component)) \
    X(TGetNextComponent, 8, Record(Context, context), Record(Component, component)) \
    X(TGetFirstCompPad, 12, Record(Context, context), RefDes(refDes), Record(Pad, pad)) \
    X(TGetNextCompPad, 8, Record(Context, context), Record(Pad, pad)) \
    X(TGetFirstCompItem, 12, Record(Context, context), RefDes(refDes), Record(Item, item)) \
    X(TGetNextCompItem, 8, Record(Context, context), Record(Item, item)) \
    X(TGetFirstCompAttribute, 12, Record(Context, context), RefDes(refDes), Record(Attribute, attribute)) \
    X(TGetNextCompAttribute, 8, Record(Context, context), Record(Attribute, attribute)) \
    X(TGetPadStyle, 12, Record(Context, context), Int32(styleId), Record(PadStyle, padStyle)) \
    X(TGetPadShapeByLayer, 16, Record(Context, context), Int32(styleId), Int32(layerId), Record(PadShape, padShape)) \
    X(TGetFirstPolyPoint, 12, Record(Context, context), Int32(polygonId), Record(PolyPoint, polyPoint)) \
    X(TGetNextPolyPoint, 8, Record(Context, context), Record(PolyPoint, polyPoint))

/* The parameters in a form of their own. The kind of a parameter (Int32, Text, ...) is pasted
 * onto the form's name before it is expanded, so none of these words is ever a macro. */
#define CORVANE_DBX_MAP(form, ...) \
    CORVANE_DBX_GLUE(CORVANE_DBX_MAP_, CORVANE_DBX_COUNT(__VA_ARGS__))(form, __VA_ARGS__)
#define CORVANE_DBX_MAP_1(f, a) f##_##a
#define CORVANE_DBX_MAP_2(f, a, b) f##_##a, f##_##b
#define CORVANE_DBX_MAP_3(f, a, b, c) f##_##a, f##_##b, f##_##c
#define CORVANE_DBX_MAP_4(f, a, b, c, d) f##_##a, f##_##b, f##_##c, f##_##d
#define CORVANE_DBX_MAP_5(f, a, b, c, d, e) f##_##a, f##_##b, f##_##c, f##_##d, f##_##e
#define CORVANE_DBX_MAP_6(f, a, b, c, d, e, g) f##_##a, f##_##b, f##_##c, f##_##d, f##_##e, f##_##g
/* The number of parameters (1 to 6). */
#define CORVANE_DBX_COUNT(...) CORVANE_DBX_COUNT_OF(__VA_ARGS__, 6, 5, 4, 3, 2, 1, 0)
#define CORVANE_DBX_COUNT_OF(a, b, c, d, e, g, n, ...) n
#define CORVANE_DBX_GLUE(a, b) CORVANE_DBX_GLUE_NOW(a, b)
#define CORVANE_DBX_GLUE_NOW(a, b) a##b

/* The names alone, as the arguments of a call that passes the parameters on. */
#define CORVANE_DBX_NAME_Int32(name) name
#define CORVANE_DBX_NAME_Text(name) name
#define CORVANE_DBX_NAME_RefDes(name) name
#define CORVANE_DBX_NAME_Record(type, name) name
/* clang-format on */

#ifdef __cplusplus
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane {

// The operations by name, in the order of the table. Scripted statuses name them.
enum class DbxOperation : std::uint8_t {
#define CORVANE_DBX_ENUMERATOR(name, ...) name,
    CORVANE_DBX_OPERATIONS(CORVANE_DBX_ENUMERATOR)
#undef CORVANE_DBX_ENUMERATOR
};

struct DbxOperationInfo {
    std::string_view name;
    int stackBytes;
};

inline constexpr std::array kDbxOperations = {
#define CORVANE_DBX_INFO(name, stackBytes, ...) DbxOperationInfo{#name, stackBytes},
    CORVANE_DBX_OPERATIONS(CORVANE_DBX_INFO)
#undef CORVANE_DBX_INFO
};

inline constexpr std::size_t kDbxOperationCount = kDbxOperations.size();
static_assert(kDbxOperationCount == 21);

// Every parameter takes 4 bytes of the 32-bit stack (a number, or the address of a text or a
// record), so a line's bytes follow from its parameters; dbx32_abi.h checks the same against
// the parameters' types where pointers are 4 bytes wide.
#define CORVANE_DBX_CHECK_BYTES(name, stackBytes, ...) \
    static_assert(4 * CORVANE_DBX_COUNT(__VA_ARGS__) == stackBytes, #name ": 4 stack bytes per parameter");
CORVANE_DBX_OPERATIONS(CORVANE_DBX_CHECK_BYTES)
#undef CORVANE_DBX_CHECK_BYTES

constexpr const DbxOperationInfo& DbxOperationDetails(DbxOperation operation) {
    return kDbxOperations[static_cast<std::size_t>(operation)];
}

constexpr std::string_view DbxOperationName(DbxOperation operation) { return DbxOperationDetails(operation).name; }

// The operation with exactly this name, if there is one.
constexpr std::optional<DbxOperation> FindDbxOperation(std::string_view name) {
    for (std::size_t i = 0; i < kDbxOperationCount; ++i) {
        if (kDbxOperations[i].name == name) return static_cast<DbxOperation>(i);
    }
    return std::nullopt;
}

}  // namespace corvane
#endif

#endif /* CORVANE_DBX_DBX_OPERATIONS_H */
