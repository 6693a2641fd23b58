// The DBX library the desktop window connects through where designs are opened in the window:
// it answers with the library of the design open now, which a design chosen or dropped in the
// window replaces. The window's connection keeps this one object, so a replacement needs no new
// connection; the next TOpenDesign reaches the new design.
#pragma once

#include <memory>

#include "dbx/dbx_library.h"

namespace corvane {

class SwitchableLibrary final : public DbxLibrary {
public:
    explicit SwitchableLibrary(std::unique_ptr<DbxLibrary> library) : m_library(std::move(library)) {}

    // From now on every operation goes to `library`; the one before is released.
    void replace(std::unique_ptr<DbxLibrary> library) { m_library = std::move(library); }
    DbxLibrary& current() const { return *m_library; }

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

private:
    std::unique_ptr<DbxLibrary> m_library;
};

}  // namespace corvane
