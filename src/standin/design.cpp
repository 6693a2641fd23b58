#include "standin/design.h"

namespace corvane {
namespace {

constexpr std::array<std::string_view, kDbxOperationCount> kOperationNames = {
    "TOpenDesign",           "TCloseDesign",       "TGetDesignInfo",      "TGetLayerByName",
    "TGetLayerById",         "TGetFirstLayerItem", "TGetNextLayerItem",   "TGetFirstSelectedItem",
    "TGetNextSelectedItem",  "TGetFirstComponent", "TGetNextComponent",   "TGetFirstCompPad",
    "TGetNextCompPad",       "TGetFirstCompItem",  "TGetNextCompItem",    "TGetFirstCompAttribute",
    "TGetNextCompAttribute", "TGetPadStyle",       "TGetPadShapeByLayer", "TGetFirstPolyPoint",
    "TGetNextPolyPoint",
};
static_assert(static_cast<std::size_t>(DbxOperation::TGetNextPolyPoint) + 1 == kDbxOperationCount);

}  // namespace

std::string_view DbxOperationName(DbxOperation operation) {
    return kOperationNames[static_cast<std::size_t>(operation)];
}

std::optional<DbxOperation> FindDbxOperation(std::string_view name) {
    for (std::size_t i = 0; i < kOperationNames.size(); ++i) {
        if (kOperationNames[i] == name) return static_cast<DbxOperation>(i);
    }
    return std::nullopt;
}

}  // namespace corvane
