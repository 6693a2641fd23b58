// The stand-in editor: a DBX library that answers from a loaded design as the PCB editor
// would, so that everything above the byte-level interface runs unchanged in tests.
//
// Every successful answer writes the whole record image (zeroes, then the fields); a failed
// one leaves the record as it was. A walk keeps its place in bytes of the record that the
// program does not read, never in the library, so walks nest as they do with the editor and
// a Next call on a record whose bytes were not carried through answers 32145 ("GetFirst Not
// Called"). Look-ups are hash-map searches and a Next call is constant time; no call
// allocates.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbx/dbx_library.h"
#include "standin/design.h"

namespace corvane {

class StandinLibrary final : public DbxLibrary {
public:
    explicit StandinLibrary(Design design);

    const Design& design() const { return m_design; }

    // Makes the selection these components, in this order. Throws DesignError naming the
    // first refDes that no component has, or one that names a component already selected,
    // and leaves the selection as it was.
    void setSelectedComponents(const std::vector<std::string>& refDes);

    DbxStatus TOpenDesign(std::int32_t reserved, std::int32_t timeout, const char* applicationName,
                          WireByte* context) noexcept override;
    DbxStatus TCloseDesign(WireByte* context, const char* name) noexcept override;
    DbxStatus TGetDesignInfo(WireByte* context, WireByte* designInfo) noexcept override;
    DbxStatus TGetLayerByName(WireByte* context, const char* layerName, WireByte* layer) noexcept override;
    DbxStatus TGetLayerById(WireByte* context, std::int32_t layerId, WireByte* layer) noexcept override;
    DbxStatus TGetFirstLayerItem(WireByte* context, std::int32_t layerId, WireByte* item) noexcept override;
    DbxStatus TGetNextLayerItem(WireByte* context, WireByte* item) noexcept override;
    DbxStatus TGetFirstSelectedItem(WireByte* context, WireByte* item) noexcept override;
    DbxStatus TGetNextSelectedItem(WireByte* context, WireByte* item) noexcept override;
    DbxStatus TGetFirstComponent(WireByte* context, WireByte* component) noexcept override;
    DbxStatus TGetNextComponent(WireByte* context, WireByte* component) noexcept override;
    DbxStatus TGetFirstCompPad(WireByte* context, const char* refDes, WireByte* pad) noexcept override;
    DbxStatus TGetNextCompPad(WireByte* context, WireByte* pad) noexcept override;
    DbxStatus TGetFirstCompItem(WireByte* context, const char* refDes, WireByte* item) noexcept override;
    DbxStatus TGetNextCompItem(WireByte* context, WireByte* item) noexcept override;
    DbxStatus TGetFirstCompAttribute(WireByte* context, const char* refDes, WireByte* attribute) noexcept override;
    DbxStatus TGetNextCompAttribute(WireByte* context, WireByte* attribute) noexcept override;
    DbxStatus TGetPadStyle(WireByte* context, std::int32_t styleId, WireByte* padStyle) noexcept override;
    DbxStatus TGetPadShapeByLayer(WireByte* context, std::int32_t styleId, std::int32_t layerId,
                                  WireByte* padShape) noexcept override;
    DbxStatus TGetFirstPolyPoint(WireByte* context, std::int32_t polygonId, WireByte* polyPoint) noexcept override;
    DbxStatus TGetNextPolyPoint(WireByte* context, WireByte* polyPoint) noexcept override;

private:
    // Counts the call and gives the status scripted for it, if any.
    std::optional<DbxStatus> scripted(DbxOperation operation) noexcept;
    bool isConnected(const WireByte* context) const noexcept;
    // The status a call answers before it looks at the design: a scripted one, 32105 for a
    // context that TOpenDesign did not fill (or that TCloseDesign closed), 32122 for a
    // missing record. Nothing when the call goes on.
    std::optional<DbxStatus> admit(DbxOperation operation, const WireByte* context, const void* record) noexcept;

    // The component whose refDes the argument carries. The program asks for the pads,
    // attributes and items of the component that a walk has just answered with, so that one is
    // tried before the refDes index: on a large board each search of the index misses the
    // caches.
    std::optional<std::uint32_t> findComponent(const char* refDes) noexcept;
    // The component that a refDes key names in the design's index.
    std::optional<std::uint32_t> findComponentByKey(std::string_view key) const noexcept {
        return m_design.componentByRefDes.find(key, m_design.components);
    }

    void fillItem(const DesignItem& item, WireByte* wire) const noexcept;
    void fillSelected(const DesignSelection& entry, WireByte* wire) noexcept;
    void fillComponent(std::uint32_t index, WireByte* wire) noexcept;

    Design m_design;
    // The scripted statuses of each operation, by call number (0: every call), sorted.
    std::array<std::vector<std::pair<std::uint32_t, DbxStatus>>, kDbxOperationCount> m_script;
    std::array<std::uint64_t, kDbxOperationCount> m_calls{};
    std::uint32_t m_session = 0;                   // 0: not connected
    std::optional<std::uint32_t> m_lastComponent;  // the last a walk answered with
    std::vector<bool> m_ownsRefDes;                // by component: the refDes index leads to it
};

}  // namespace corvane
