// libFuzzer target: any bytes as a design description. The loader either refuses them with a
// DesignError or gives a design; the stand-in editor then answers every walk and look-up over
// that design, and Next calls on records made of the input's own bytes. Nothing may crash,
// read out of bounds or overflow.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string_view>

#include "dbx/connection.h"
#include "standin/design_loader.h"
#include "standin/standin_library.h"

namespace {

using namespace corvane;

// Gives the record an arbitrary wire image, then has DecodeWire set its members from it, so
// members and image agree as they would after a library call.
template <typename Record>
void FillFrom(Record& record, const std::uint8_t* data, std::size_t size) {
    // The input repeats until the image is full: with 3 bytes of input, wire[4] takes data[1].
    // Empty input gives zeros, which also avoids a modulo by zero.
    for (std::size_t i = 0; i < record.wire.size(); ++i) record.wire[i] = size ? data[i % size] : 0;
    DecodeWire(record);
}

// Looks up the layer in both the line and the arc block whatever the item's type, so ids from a
// block that the type does not use reach the look-up too. The statuses are ignored because a
// failed look-up is a valid answer here.
void WalkItemAndPolygon(DbxConnection& dbx, const DbxItem& item, DbxPolyPoint& point, DbxLayer& layer) {
    dbx.TGetLayerById(item.line.layerId, layer);
    dbx.TGetLayerById(item.arc.layerId, layer);
    if (item.itemType == kItemPolygon) {
        for (DbxStatus s = dbx.TGetFirstPolyPoint(item.polygon.polygonId, point); s == kDbxOk;
             s = dbx.TGetNextPolyPoint(point)) {
        }
    }
}

// The records are local on purpose: the caller may pass the component block of an item it is still
// walking with, and that item must be intact for its own Next call.
void WalkComponent(DbxConnection& dbx, const DbxComponent& component) {
    DbxPad pad;
    DbxPadStyle style;
    DbxPadShape shape;
    DbxAttribute attribute;
    DbxItem item;
    DbxPolyPoint point;
    DbxLayer layer;
    for (DbxStatus s = dbx.TGetFirstCompPad(component, pad); s == kDbxOk; s = dbx.TGetNextCompPad(pad)) {
        dbx.TGetPadStyle(pad.styleId, style);
        dbx.TGetPadShapeByLayer(pad.styleId, 1, shape);
    }
    for (DbxStatus s = dbx.TGetFirstCompAttribute(component, attribute); s == kDbxOk;
         s = dbx.TGetNextCompAttribute(attribute)) {
    }
    for (DbxStatus s = dbx.TGetFirstCompItem(component, item); s == kDbxOk; s = dbx.TGetNextCompItem(item)) {
        WalkItemAndPolygon(dbx, item, point, layer);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Design design;
    try {
        // Only DesignError counts as a refusal; any other exception leaves the function and is
        // reported as a crash.
        design = ParseDesignDescription(text, "fuzz.json");
    } catch (const DesignError&) {
        return 0;
    }
    // Collected before the design is moved into the library. Layer 0, layers that only items
    // mention and declared layers without items are all walked, each once.
    std::set<std::int32_t> layerIds = {0};
    for (const DesignItem& item : design.items) layerIds.insert(item.layerId);
    for (const DesignLayer& layer : design.layers) layerIds.insert(layer.id);

    StandinLibrary library(std::move(design));
    DbxConnection dbx(library);
    // The second spelling is tried only if the first is refused.
    if (dbx.TOpenDesign("pcb") != kDbxOk && dbx.TOpenDesign("PCB") != kDbxOk) return 0;

    DbxDesignInfo info;
    dbx.TGetDesignInfo(info);
    DbxLayer layer;
    for (const DesignLayer& l : library.design().layers) dbx.TGetLayerByName(l.name, layer);

    DbxItem item;
    DbxPolyPoint point;
    DbxPadStyle style;
    for (const std::int32_t layerId : layerIds) {
        for (DbxStatus s = dbx.TGetFirstLayerItem(layerId, item); s == kDbxOk; s = dbx.TGetNextLayerItem(item)) {
            WalkItemAndPolygon(dbx, item, point, layer);
            if (item.itemType == kItemPad) dbx.TGetPadStyle(item.pad.styleId, style);
        }
    }
    for (DbxStatus s = dbx.TGetFirstSelectedItem(item); s == kDbxOk; s = dbx.TGetNextSelectedItem(item)) {
        if (item.itemType == kItemComponent) WalkComponent(dbx, item.component);
    }
    DbxComponent component;
    for (DbxStatus s = dbx.TGetFirstComponent(component); s == kDbxOk; s = dbx.TGetNextComponent(component)) {
        WalkComponent(dbx, component);
    }

    // Next calls on records whose unread bytes are the input's own.
    DbxComponent rawComponent;
    DbxPad rawPad;
    DbxAttribute rawAttribute;
    DbxPolyPoint rawPoint;
    // Overwrites the whole image left by the walks above; the three item calls below then share
    // this one record.
    FillFrom(item, data, size);
    FillFrom(rawComponent, data, size);
    FillFrom(rawPad, data, size);
    FillFrom(rawAttribute, data, size);
    FillFrom(rawPoint, data, size);
    dbx.TGetNextLayerItem(item);
    dbx.TGetNextSelectedItem(item);
    dbx.TGetNextCompItem(item);
    dbx.TGetNextComponent(rawComponent);
    dbx.TGetNextCompPad(rawPad);
    dbx.TGetNextCompAttribute(rawAttribute);
    dbx.TGetNextPolyPoint(rawPoint);
    // A First call too, starting from a component that no walk returned.
    dbx.TGetFirstCompPad(rawComponent, rawPad);
    dbx.TCloseDesign("");
    return 0;
}
