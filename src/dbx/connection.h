// The program's side of the DBX connection: typed calls over the 21 operations.
//
// Each call encodes its record into the record's own wire image, passes that image to the
// library and decodes it again, so a Next call receives exactly the bytes the previous call
// left. Every call's status becomes the one current status word.
#pragma once

#include <string>
#include <string_view>

#include "dbx/dbx_library.h"
#include "dbx/records.h"

namespace corvane {

class DbxConnection {
public:
    explicit DbxConnection(DbxLibrary& library) : m_library(library) {}

    // The status of the last call made through this connection.
    DbxStatus status() const { return m_status; }

    DbxStatus TOpenDesign(std::string_view applicationName);
    DbxStatus TCloseDesign(std::string_view name);
    DbxStatus TGetDesignInfo(DbxDesignInfo& designInfo);
    // Sends the name followed by one NUL character, as the editor expects.
    DbxStatus TGetLayerByName(std::string_view layerName, DbxLayer& layer);
    DbxStatus TGetLayerById(std::int32_t layerId, DbxLayer& layer);
    DbxStatus TGetFirstLayerItem(std::int32_t layerId, DbxItem& item);
    DbxStatus TGetNextLayerItem(DbxItem& item);
    DbxStatus TGetFirstSelectedItem(DbxItem& item);
    DbxStatus TGetNextSelectedItem(DbxItem& item);
    DbxStatus TGetFirstComponent(DbxComponent& component);
    DbxStatus TGetNextComponent(DbxComponent& component);
    // The refDes argument is the component's refDes field as the library filled it.
    DbxStatus TGetFirstCompPad(const DbxComponent& component, DbxPad& pad);
    DbxStatus TGetNextCompPad(DbxPad& pad);
    DbxStatus TGetFirstCompItem(const DbxComponent& component, DbxItem& item);
    DbxStatus TGetNextCompItem(DbxItem& item);
    DbxStatus TGetFirstCompAttribute(const DbxComponent& component, DbxAttribute& attribute);
    DbxStatus TGetNextCompAttribute(DbxAttribute& attribute);
    DbxStatus TGetPadStyle(std::int32_t styleId, DbxPadStyle& padStyle);
    DbxStatus TGetPadShapeByLayer(std::int32_t styleId, std::int32_t layerId, DbxPadShape& padShape);
    DbxStatus TGetFirstPolyPoint(std::int32_t polygonId, DbxPolyPoint& polyPoint);
    DbxStatus TGetNextPolyPoint(DbxPolyPoint& polyPoint);

private:
    DbxStatus keep(DbxStatus status) {
        m_status = status;
        return status;
    }
    // Encodes, calls and decodes one record.
    template <typename Record, typename Call>
    DbxStatus exchange(Record& record, Call call);
    // The component's refDes field as the library filled it, with one NUL after it.
    const char* refDesArgument(const DbxComponent& component);

    DbxLibrary& m_library;
    DbxContext m_context;
    DbxStatus m_status = kDbxOk;
    std::string m_textArgument;
    char m_refDes[wire::kShortText + 1] = {};
};

}  // namespace corvane
