/* The 21 DBX operations in the order of the operations table, each with the bytes of arguments
 * it pops on 32-bit Windows (4 per argument; the N of its stdcall decoration Name@N).
 *
 * The one list of them: CORVANE_DBX_OPERATIONS(X) calls X(name, stackBytes) once per operation,
 * for the adapter that binds the editor's dbx32.dll, the stand-in editor's dbx32.dll and the
 * tests; the build reads the same lines for the probe libraries and the CI's export check.
 * Keep one operation per line, as "X(Name, bytes)". C as well as C++. */
#ifndef CORVANE_DBX_DBX_OPERATIONS_H
#define CORVANE_DBX_DBX_OPERATIONS_H

/* clang-format off */
#define CORVANE_DBX_OPERATIONS(X) \
    X(TOpenDesign, 16) \
    X(TCloseDesign, 8) \
    X(TGetDesignInfo, 8) \
    X(TGetLayerByName, 12) \
    X(TGetLayerById, 12) \
    X(TGetFirstLayerItem, 12) \
    X(TGetNextLayerItem, 8) \
    X(TGetFirstSelectedItem, 8) \
    X(TGetNextSelectedItem, 8) \
    X(TGetFirstComponent, 8) \
    X(TGetNextComponent, 8) \
    X(TGetFirstCompPad, 12) \
    X(TGetNextCompPad, 8) \
    X(TGetFirstCompItem, 12) \
    X(TGetNextCompItem, 8) \
    X(TGetFirstCompAttribute, 12) \
    X(TGetNextCompAttribute, 8) \
    X(TGetPadStyle, 12) \
    X(TGetPadShapeByLayer, 16) \
    X(TGetFirstPolyPoint, 12) \
    X(TGetNextPolyPoint, 8)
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
#define CORVANE_DBX_ENUMERATOR(name, stackBytes) name,
    CORVANE_DBX_OPERATIONS(CORVANE_DBX_ENUMERATOR)
#undef CORVANE_DBX_ENUMERATOR
};

struct DbxOperationInfo {
    std::string_view name;
    int stackBytes;
};

inline constexpr std::array kDbxOperations = {
#define CORVANE_DBX_INFO(name, stackBytes) DbxOperationInfo{#name, stackBytes},
    CORVANE_DBX_OPERATIONS(CORVANE_DBX_INFO)
#undef CORVANE_DBX_INFO
};

inline constexpr std::size_t kDbxOperationCount = kDbxOperations.size();
static_assert(kDbxOperationCount == 21);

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
