// A dbx32.dll for the adapter's tests. Every operation writes what it received into the record
// it was given (its place in the operations table, then its number arguments, then the bytes of
// its text argument) and marks the context with its place, then answers 1000 plus its place.
// A test so sees which export each call reached and that every argument crossed in order.
// Which names it exports (plain, decorated, or all but one) is up to the .def file it is
// linked with.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "win/dbx32_abi.h"

namespace {

constexpr Dbx32Status kBase = 1000;

// Record layout: i32 place, the numbers as i32, then `textBytes` bytes of the text (as many as fit).
template <typename Record>
Dbx32Status Note(Dbx32Context* context, Record* record, int32_t place, std::initializer_list<int32_t> numbers,
                 const char* text = nullptr, std::size_t textBytes = 0) {
    std::memcpy(context->bytes, &place, sizeof place);
    std::size_t at = 0;
    std::memcpy(record->bytes + at, &place, sizeof place);
    at += sizeof place;
    for (int32_t number : numbers) {
        std::memcpy(record->bytes + at, &number, sizeof number);
        at += sizeof number;
    }
    if (text != nullptr) std::memcpy(record->bytes + at, text, std::min(textBytes, sizeof record->bytes - at));
    return kBase + place;
}

// A text argument: the bytes up to and with its NUL. A refDes argument: the whole 100-byte
// field and its NUL.
std::size_t TextBytes(const char* text) { return std::strlen(text) + 1; }
constexpr std::size_t kRefDesBytes = 101;

}  // namespace

extern "C" {

Dbx32Status DBX32_CALL TOpenDesign(int32_t reserved, int32_t timeout, const char* applicationName,
                                   Dbx32Context* context) {
    return Note(context, context, 1, {reserved, timeout}, applicationName, TextBytes(applicationName));
}
Dbx32Status DBX32_CALL TCloseDesign(Dbx32Context* context, const char* name) {
    std::memcpy(context->bytes + 4, name, std::min(TextBytes(name), sizeof context->bytes - 4));
    const int32_t place = 2;
    std::memcpy(context->bytes, &place, sizeof place);
    return kBase + place;
}
Dbx32Status DBX32_CALL TGetDesignInfo(Dbx32Context* context, Dbx32DesignInfo* designInfo) {
    return Note(context, designInfo, 3, {});
}
Dbx32Status DBX32_CALL TGetLayerByName(Dbx32Context* context, const char* layerName, Dbx32Layer* layer) {
    return Note(context, layer, 4, {}, layerName, TextBytes(layerName));
}
Dbx32Status DBX32_CALL TGetLayerById(Dbx32Context* context, int32_t layerId, Dbx32Layer* layer) {
    return Note(context, layer, 5, {layerId});
}
Dbx32Status DBX32_CALL TGetFirstLayerItem(Dbx32Context* context, int32_t layerId, Dbx32Item* item) {
    return Note(context, item, 6, {layerId});
}
Dbx32Status DBX32_CALL TGetNextLayerItem(Dbx32Context* context, Dbx32Item* item) { return Note(context, item, 7, {}); }
Dbx32Status DBX32_CALL TGetFirstSelectedItem(Dbx32Context* context, Dbx32Item* item) {
    return Note(context, item, 8, {});
}
Dbx32Status DBX32_CALL TGetNextSelectedItem(Dbx32Context* context, Dbx32Item* item) {
    return Note(context, item, 9, {});
}
Dbx32Status DBX32_CALL TGetFirstComponent(Dbx32Context* context, Dbx32Component* component) {
    return Note(context, component, 10, {});
}
Dbx32Status DBX32_CALL TGetNextComponent(Dbx32Context* context, Dbx32Component* component) {
    return Note(context, component, 11, {});
}
Dbx32Status DBX32_CALL TGetFirstCompPad(Dbx32Context* context, const char* refDes, Dbx32Pad* pad) {
    return Note(context, pad, 12, {}, refDes, kRefDesBytes);
}
Dbx32Status DBX32_CALL TGetNextCompPad(Dbx32Context* context, Dbx32Pad* pad) { return Note(context, pad, 13, {}); }
Dbx32Status DBX32_CALL TGetFirstCompItem(Dbx32Context* context, const char* refDes, Dbx32Item* item) {
    return Note(context, item, 14, {}, refDes, kRefDesBytes);
}
Dbx32Status DBX32_CALL TGetNextCompItem(Dbx32Context* context, Dbx32Item* item) { return Note(context, item, 15, {}); }
Dbx32Status DBX32_CALL TGetFirstCompAttribute(Dbx32Context* context, const char* refDes, Dbx32Attribute* attribute) {
    return Note(context, attribute, 16, {}, refDes, kRefDesBytes);
}
Dbx32Status DBX32_CALL TGetNextCompAttribute(Dbx32Context* context, Dbx32Attribute* attribute) {
    return Note(context, attribute, 17, {});
}
Dbx32Status DBX32_CALL TGetPadStyle(Dbx32Context* context, int32_t styleId, Dbx32PadStyle* padStyle) {
    return Note(context, padStyle, 18, {styleId});
}
Dbx32Status DBX32_CALL TGetPadShapeByLayer(Dbx32Context* context, int32_t styleId, int32_t layerId,
                                           Dbx32PadShape* padShape) {
    return Note(context, padShape, 19, {styleId, layerId});
}
Dbx32Status DBX32_CALL TGetFirstPolyPoint(Dbx32Context* context, int32_t polygonId, Dbx32PolyPoint* polyPoint) {
    return Note(context, polyPoint, 20, {polygonId});
}
Dbx32Status DBX32_CALL TGetNextPolyPoint(Dbx32Context* context, Dbx32PolyPoint* polyPoint) {
    return Note(context, polyPoint, 21, {});
}

}  // extern "C"
