// libFuzzer target: any bytes as a KiCad board file. The S-expression reader and the board
// mapping either refuse them with a DesignError or give a design; the stand-in editor then
// answers every walk and look-up over it that a conversion makes. Nothing may crash, read out
// of bounds, overflow or loop without end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dbx/connection.h"
#include "standin/design_loader.h"
#include "standin/kicad/kicad_board_reader.h"
#include "standin/standin_library.h"

namespace {

using namespace corvane;

void WalkItems(DbxConnection& dbx, DbxItem& item, DbxStatus status) {
    DbxLayer layer;
    DbxPolyPoint point;
    for (; status == kDbxOk; status = dbx.TGetNextLayerItem(item)) {
        dbx.TGetLayerById(item.line.layerId, layer);
        if (item.itemType == kItemPolygon) {
            for (DbxStatus s = dbx.TGetFirstPolyPoint(item.polygon.polygonId, point); s == kDbxOk;
                 s = dbx.TGetNextPolyPoint(point)) {
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Design design;
    try {
        design = ParseKicadBoard(text, "fuzz.kicad_pcb");
    } catch (const DesignError&) {
        return 0;
    }
    StandinLibrary library(std::move(design));
    DbxConnection dbx(library);
    if (dbx.TOpenDesign("pcb") != kDbxOk) return 0;

    DbxDesignInfo info;
    dbx.TGetDesignInfo(info);
    DbxLayer layer;
    DbxItem item;
    for (const DesignLayer& l : library.design().layers) {
        if (dbx.TGetLayerByName(l.name, layer) == kDbxOk)
            WalkItems(dbx, item, dbx.TGetFirstLayerItem(layer.layerId, item));
    }
    DbxComponent component;
    DbxPad pad;
    DbxPadStyle style;
    DbxPadShape shape;
    DbxAttribute attribute;
    DbxPolyPoint point;
    for (DbxStatus s = dbx.TGetFirstComponent(component); s == kDbxOk; s = dbx.TGetNextComponent(component)) {
        for (DbxStatus p = dbx.TGetFirstCompPad(component, pad); p == kDbxOk; p = dbx.TGetNextCompPad(pad)) {
            dbx.TGetPadStyle(pad.styleId, style);
            dbx.TGetPadShapeByLayer(pad.styleId, 1, shape);
        }
        for (DbxStatus a = dbx.TGetFirstCompAttribute(component, attribute); a == kDbxOk;
             a = dbx.TGetNextCompAttribute(attribute)) {
        }
        for (DbxStatus i = dbx.TGetFirstCompItem(component, item); i == kDbxOk; i = dbx.TGetNextCompItem(item)) {
            dbx.TGetLayerById(item.arc.layerId, layer);
            if (item.itemType == kItemPolygon) {
                for (DbxStatus v = dbx.TGetFirstPolyPoint(item.polygon.polygonId, point); v == kDbxOk;
                     v = dbx.TGetNextPolyPoint(point)) {
                }
            }
        }
    }
    dbx.TCloseDesign("");
    return 0;
}
