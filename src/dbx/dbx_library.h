// The byte-level DBX interface: exactly the 21 operations of the editor's design-access library.
//
// Records travel as their wire images (see records.h), texts as NUL-terminated 8-bit strings,
// and every operation returns the signed 32-bit status. A refDes argument points at a copy of
// the component's 100-byte refDes field followed by one NUL, so a library may read the field's
// full width. The stand-in editor and the adapter for the real library both implement this;
// no exception crosses it.
#pragma once

#include <cstdint>

#include "dbx/records.h"

namespace corvane {

class DbxLibrary {
public:
    virtual ~DbxLibrary() = default;

    virtual DbxStatus TOpenDesign(std::int32_t reserved, std::int32_t timeout, const char* applicationName,
                                  WireByte* context) noexcept = 0;
    virtual DbxStatus TCloseDesign(WireByte* context, const char* name) noexcept = 0;
    virtual DbxStatus TGetDesignInfo(WireByte* context, WireByte* designInfo) noexcept = 0;
    virtual DbxStatus TGetLayerByName(WireByte* context, const char* layerName, WireByte* layer) noexcept = 0;
    virtual DbxStatus TGetLayerById(WireByte* context, std::int32_t layerId, WireByte* layer) noexcept = 0;
    virtual DbxStatus TGetFirstLayerItem(WireByte* context, std::int32_t layerId, WireByte* item) noexcept = 0;
    virtual DbxStatus TGetNextLayerItem(WireByte* context, WireByte* item) noexcept = 0;
    virtual DbxStatus TGetFirstSelectedItem(WireByte* context, WireByte* item) noexcept = 0;
    virtual DbxStatus TGetNextSelectedItem(WireByte* context, WireByte* item) noexcept = 0;
    virtual DbxStatus TGetFirstComponent(WireByte* context, WireByte* component) noexcept = 0;
    virtual DbxStatus TGetNextComponent(WireByte* context, WireByte* component) noexcept = 0;
    virtual DbxStatus TGetFirstCompPad(WireByte* context, const char* refDes, WireByte* pad) noexcept = 0;
    virtual DbxStatus TGetNextCompPad(WireByte* context, WireByte* pad) noexcept = 0;
    virtual DbxStatus TGetFirstCompItem(WireByte* context, const char* refDes, WireByte* item) noexcept = 0;
    virtual DbxStatus TGetNextCompItem(WireByte* context, WireByte* item) noexcept = 0;
    virtual DbxStatus TGetFirstCompAttribute(WireByte* context, const char* refDes, WireByte* attribute) noexcept = 0;
    virtual DbxStatus TGetNextCompAttribute(WireByte* context, WireByte* attribute) noexcept = 0;
    virtual DbxStatus TGetPadStyle(WireByte* context, std::int32_t styleId, WireByte* padStyle) noexcept = 0;
    virtual DbxStatus TGetPadShapeByLayer(WireByte* context, std::int32_t styleId, std::int32_t layerId,
                                          WireByte* padShape) noexcept = 0;
    virtual DbxStatus TGetFirstPolyPoint(WireByte* context, std::int32_t polygonId, WireByte* polyPoint) noexcept = 0;
    virtual DbxStatus TGetNextPolyPoint(WireByte* context, WireByte* polyPoint) noexcept = 0;
};

}  // namespace corvane
