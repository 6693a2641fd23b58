// The DBX library of a system where there is none: every operation answers 32001
// ("Connection Error") and touches no record, as a library that cannot reach the editor would.
#pragma once

#include "dbx/dbx_library.h"

namespace corvane {

class UnavailableLibrary final : public DbxLibrary {
public:
    DbxStatus TOpenDesign(std::int32_t, std::int32_t, const char*, WireByte*) noexcept override;
    DbxStatus TCloseDesign(WireByte*, const char*) noexcept override;
    DbxStatus TGetDesignInfo(WireByte*, WireByte*) noexcept override;
    DbxStatus TGetLayerByName(WireByte*, const char*, WireByte*) noexcept override;
    DbxStatus TGetLayerById(WireByte*, std::int32_t, WireByte*) noexcept override;
    DbxStatus TGetFirstLayerItem(WireByte*, std::int32_t, WireByte*) noexcept override;
    DbxStatus TGetNextLayerItem(WireByte*, WireByte*) noexcept override;
    DbxStatus TGetFirstSelectedItem(WireByte*, WireByte*) noexcept override;
    DbxStatus TGetNextSelectedItem(WireByte*, WireByte*) noexcept override;
    DbxStatus TGetFirstComponent(WireByte*, WireByte*) noexcept override;
    DbxStatus TGetNextComponent(WireByte*, WireByte*) noexcept override;
    DbxStatus TGetFirstCompPad(WireByte*, const char*, WireByte*) noexcept override;
    DbxStatus TGetNextCompPad(WireByte*, WireByte*) noexcept override;
    DbxStatus TGetFirstCompItem(WireByte*, const char*, WireByte*) noexcept override;
    DbxStatus TGetNextCompItem(WireByte*, WireByte*) noexcept override;
    DbxStatus TGetFirstCompAttribute(WireByte*, const char*, WireByte*) noexcept override;
    DbxStatus TGetNextCompAttribute(WireByte*, WireByte*) noexcept override;
    DbxStatus TGetPadStyle(WireByte*, std::int32_t, WireByte*) noexcept override;
    DbxStatus TGetPadShapeByLayer(WireByte*, std::int32_t, std::int32_t, WireByte*) noexcept override;
    DbxStatus TGetFirstPolyPoint(WireByte*, std::int32_t, WireByte*) noexcept override;
    DbxStatus TGetNextPolyPoint(WireByte*, WireByte*) noexcept override;
};

}  // namespace corvane
