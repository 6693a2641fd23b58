// The stand-in editor as a dbx32.dll: the 21 operations under their plain names, answered by a
// StandinLibrary, so a program loads and calls it exactly as it does the editor's library.
//
// A test double. It serves the design (description or board file) that the environment variable
// CORVANE_STANDIN_DESIGN names, read at the first call; the program itself never reads that
// variable. Without a readable design every operation answers 32001 ("Connection Error") and
// leaves its record as it was, as a library that cannot reach the editor would; the reason
// goes once to stderr. No exception leaves the library.
#define DBX32_BUILDING_LIBRARY
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>

#include "dbx/records.h"
#include "dbx/status_text.h"
#include "standin/load_design.h"
#include "standin/standin_library.h"
#include "win/dbx32_abi.h"

namespace corvane {
namespace {

constexpr const char* kDesignVariable = "CORVANE_STANDIN_DESIGN";

// The served design, loaded once; nothing when there is none.
StandinLibrary* Served() noexcept {
    static std::once_flag once;
    static std::unique_ptr<StandinLibrary> library;
    try {
        std::call_once(once, [] {
            const char* path = std::getenv(kDesignVariable);
            if (path == nullptr || *path == '\0') {
                std::fprintf(stderr, "stand-in dbx32.dll: %s names no design\n", kDesignVariable);
                return;
            }
            try {
                library = std::make_unique<StandinLibrary>(LoadDesign(path));
            } catch (const std::exception& error) {
                std::fprintf(stderr, "stand-in dbx32.dll: %s\n", error.what());
            }
        });
    } catch (...) {
        return nullptr;
    }
    return library.get();
}

WireByte* Bytes(void* record) { return static_cast<WireByte*>(record); }

}  // namespace
}  // namespace corvane

using corvane::Bytes;
using corvane::kDbxConnectionError;
using corvane::Served;

#define CORVANE_SERVE(call)                                              \
    do {                                                                 \
        corvane::StandinLibrary* library = Served();                     \
        return library != nullptr ? library->call : kDbxConnectionError; \
    } while (false)

extern "C" {

Dbx32Status DBX32_CALL TOpenDesign(int32_t reserved, int32_t timeout, const char* applicationName,
                                   Dbx32Context* context) {
    CORVANE_SERVE(TOpenDesign(reserved, timeout, applicationName, Bytes(context)));
}
Dbx32Status DBX32_CALL TCloseDesign(Dbx32Context* context, const char* name) {
    CORVANE_SERVE(TCloseDesign(Bytes(context), name));
}
Dbx32Status DBX32_CALL TGetDesignInfo(Dbx32Context* context, Dbx32DesignInfo* designInfo) {
    CORVANE_SERVE(TGetDesignInfo(Bytes(context), Bytes(designInfo)));
}
Dbx32Status DBX32_CALL TGetLayerByName(Dbx32Context* context, const char* layerName, Dbx32Layer* layer) {
    CORVANE_SERVE(TGetLayerByName(Bytes(context), layerName, Bytes(layer)));
}
Dbx32Status DBX32_CALL TGetLayerById(Dbx32Context* context, int32_t layerId, Dbx32Layer* layer) {
    CORVANE_SERVE(TGetLayerById(Bytes(context), layerId, Bytes(layer)));
}
Dbx32Status DBX32_CALL TGetFirstLayerItem(Dbx32Context* context, int32_t layerId, Dbx32Item* item) {
    CORVANE_SERVE(TGetFirstLayerItem(Bytes(context), layerId, Bytes(item)));
}
Dbx32Status DBX32_CALL TGetNextLayerItem(Dbx32Context* context, Dbx32Item* item) {
    CORVANE_SERVE(TGetNextLayerItem(Bytes(context), Bytes(item)));
}
Dbx32Status DBX32_CALL TGetFirstSelectedItem(Dbx32Context* context, Dbx32Item* item) {
    CORVANE_SERVE(TGetFirstSelectedItem(Bytes(context), Bytes(item)));
}
Dbx32Status DBX32_CALL TGetNextSelectedItem(Dbx32Context* context, Dbx32Item* item) {
    CORVANE_SERVE(TGetNextSelectedItem(Bytes(context), Bytes(item)));
}
Dbx32Status DBX32_CALL TGetFirstComponent(Dbx32Context* context, Dbx32Component* component) {
    CORVANE_SERVE(TGetFirstComponent(Bytes(context), Bytes(component)));
}
Dbx32Status DBX32_CALL TGetNextComponent(Dbx32Context* context, Dbx32Component* component) {
    CORVANE_SERVE(TGetNextComponent(Bytes(context), Bytes(component)));
}
Dbx32Status DBX32_CALL TGetFirstCompPad(Dbx32Context* context, const char* refDes, Dbx32Pad* pad) {
    CORVANE_SERVE(TGetFirstCompPad(Bytes(context), refDes, Bytes(pad)));
}
Dbx32Status DBX32_CALL TGetNextCompPad(Dbx32Context* context, Dbx32Pad* pad) {
    CORVANE_SERVE(TGetNextCompPad(Bytes(context), Bytes(pad)));
}
Dbx32Status DBX32_CALL TGetFirstCompItem(Dbx32Context* context, const char* refDes, Dbx32Item* item) {
    CORVANE_SERVE(TGetFirstCompItem(Bytes(context), refDes, Bytes(item)));
}
Dbx32Status DBX32_CALL TGetNextCompItem(Dbx32Context* context, Dbx32Item* item) {
    CORVANE_SERVE(TGetNextCompItem(Bytes(context), Bytes(item)));
}
Dbx32Status DBX32_CALL TGetFirstCompAttribute(Dbx32Context* context, const char* refDes, Dbx32Attribute* attribute) {
    CORVANE_SERVE(TGetFirstCompAttribute(Bytes(context), refDes, Bytes(attribute)));
}
Dbx32Status DBX32_CALL TGetNextCompAttribute(Dbx32Context* context, Dbx32Attribute* attribute) {
    CORVANE_SERVE(TGetNextCompAttribute(Bytes(context), Bytes(attribute)));
}
Dbx32Status DBX32_CALL TGetPadStyle(Dbx32Context* context, int32_t styleId, Dbx32PadStyle* padStyle) {
    CORVANE_SERVE(TGetPadStyle(Bytes(context), styleId, Bytes(padStyle)));
}
Dbx32Status DBX32_CALL TGetPadShapeByLayer(Dbx32Context* context, int32_t styleId, int32_t layerId,
                                           Dbx32PadShape* padShape) {
    CORVANE_SERVE(TGetPadShapeByLayer(Bytes(context), styleId, layerId, Bytes(padShape)));
}
Dbx32Status DBX32_CALL TGetFirstPolyPoint(Dbx32Context* context, int32_t polygonId, Dbx32PolyPoint* polyPoint) {
    CORVANE_SERVE(TGetFirstPolyPoint(Bytes(context), polygonId, Bytes(polyPoint)));
}
Dbx32Status DBX32_CALL TGetNextPolyPoint(Dbx32Context* context, Dbx32PolyPoint* polyPoint) {
    CORVANE_SERVE(TGetNextPolyPoint(Bytes(context), Bytes(polyPoint)));
}

}  // extern "C"
