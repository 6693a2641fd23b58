/*
 * Carries typed calls to a DBX library that only takes raw bytes and C strings. Record calls go
 * through exchange, which refreshes the image from the fields, hands it over and reads the fields
 * back; opening and closing pass no record but the context. All calls share one context image,
 * passed on as raw bytes and never encoded or decoded here; TOpenDesign passes it to be filled, so
 * it comes before the other calls. Text arguments are copied into buffers of the connection, and
 * each new text overwrites the last one.
 */
#include "dbx/connection.h"

#include <cstring>

namespace corvane {
namespace {
// The two fixed arguments of TOpenDesign.
constexpr std::int32_t kOpenReserved = 0;
constexpr std::int32_t kOpenTimeout = 16000;
}  // namespace

// Decoding runs whatever the status says, so after a failed call the fields show what the image
// then holds, and a text too long for its field comes back cut to the field's width.
template <typename Record, typename Call>
DbxStatus DbxConnection::exchange(Record& record, Call call) {
    // Changes the caller made to the fields since the last call reach the library only through
    // this step.
    EncodeWire(record);
    const DbxStatus status = call(record.wire.data());
    DecodeWire(record);
    return keep(status);
}

// Builds the argument in m_refDes and returns a pointer into it, which the next call of this
// method overwrites. The component is const, so its image can't be encoded again; the field is put
// together here from the image and the current text.
const char* DbxConnection::refDesArgument(const DbxComponent& component) {
    auto* field = reinterpret_cast<WireByte*>(m_refDes);
    // The whole field is copied first so that the bytes behind the text's NUL survive, then the
    // current refDes goes over the front. With R1 in refDes and R100 in the image, the buffer
    // starts R, 1, NUL, 0.
    std::memcpy(field, &component.wire[wire::kRefDes], wire::kShortText);
    wire::WriteText(field, wire::kShortText, component.refDes);
    // A refDes that fills the whole field has no NUL inside it, so this extra byte is what ends
    // the string.
    m_refDes[wire::kShortText] = '\0';
    return m_refDes;
}

DbxStatus DbxConnection::TOpenDesign(std::string_view applicationName) {
    // The view need not end in a NUL, so the text is copied into a string whose c_str does.
    m_textArgument.assign(applicationName);
    return keep(m_library.TOpenDesign(kOpenReserved, kOpenTimeout, m_textArgument.c_str(), m_context.wire.data()));
}

DbxStatus DbxConnection::TCloseDesign(std::string_view name) {
    m_textArgument.assign(name);
    return keep(m_library.TCloseDesign(m_context.wire.data(), m_textArgument.c_str()));
}

DbxStatus DbxConnection::TGetDesignInfo(DbxDesignInfo& designInfo) {
    return exchange(designInfo, [&](WireByte* w) { return m_library.TGetDesignInfo(m_context.wire.data(), w); });
}

DbxStatus DbxConnection::TGetLayerByName(std::string_view layerName, DbxLayer& layer) {
    m_textArgument.assign(layerName);
    // c_str ends the string with a NUL of its own after this one, so the name Top reaches the
    // library as T, o, p, NUL, NUL.
    m_textArgument.push_back('\0');  // the name followed by one NUL character
    return exchange(layer, [&](WireByte* w) {
        return m_library.TGetLayerByName(m_context.wire.data(), m_textArgument.c_str(), w);
    });
}

DbxStatus DbxConnection::TGetLayerById(std::int32_t layerId, DbxLayer& layer) {
    return exchange(layer, [&](WireByte* w) { return m_library.TGetLayerById(m_context.wire.data(), layerId, w); });
}

DbxStatus DbxConnection::TGetFirstLayerItem(std::int32_t layerId, DbxItem& item) {
    return exchange(item, [&](WireByte* w) { return m_library.TGetFirstLayerItem(m_context.wire.data(), layerId, w); });
}

// This class keeps no position of the walk: the library gets only the context and the item's
// image, so pass the item that the previous call filled.
DbxStatus DbxConnection::TGetNextLayerItem(DbxItem& item) {
    return exchange(item, [&](WireByte* w) { return m_library.TGetNextLayerItem(m_context.wire.data(), w); });
}

DbxStatus DbxConnection::TGetFirstSelectedItem(DbxItem& item) {
    return exchange(item, [&](WireByte* w) { return m_library.TGetFirstSelectedItem(m_context.wire.data(), w); });
}

DbxStatus DbxConnection::TGetNextSelectedItem(DbxItem& item) {
    return exchange(item, [&](WireByte* w) { return m_library.TGetNextSelectedItem(m_context.wire.data(), w); });
}

DbxStatus DbxConnection::TGetFirstComponent(DbxComponent& component) {
    return exchange(component, [&](WireByte* w) { return m_library.TGetFirstComponent(m_context.wire.data(), w); });
}

DbxStatus DbxConnection::TGetNextComponent(DbxComponent& component) {
    return exchange(component, [&](WireByte* w) { return m_library.TGetNextComponent(m_context.wire.data(), w); });
}

DbxStatus DbxConnection::TGetFirstCompPad(const DbxComponent& component, DbxPad& pad) {
    // The pointer stays good through the call, because exchange encodes and decodes only the pad
    // and doesn't touch m_refDes.
    const char* refDes = refDesArgument(component);
    return exchange(pad, [&](WireByte* w) { return m_library.TGetFirstCompPad(m_context.wire.data(), refDes, w); });
}

DbxStatus DbxConnection::TGetNextCompPad(DbxPad& pad) {
    return exchange(pad, [&](WireByte* w) { return m_library.TGetNextCompPad(m_context.wire.data(), w); });
}

DbxStatus DbxConnection::TGetFirstCompItem(const DbxComponent& component, DbxItem& item) {
    const char* refDes = refDesArgument(component);
    return exchange(item, [&](WireByte* w) { return m_library.TGetFirstCompItem(m_context.wire.data(), refDes, w); });
}

DbxStatus DbxConnection::TGetNextCompItem(DbxItem& item) {
    return exchange(item, [&](WireByte* w) { return m_library.TGetNextCompItem(m_context.wire.data(), w); });
}

DbxStatus DbxConnection::TGetFirstCompAttribute(const DbxComponent& component, DbxAttribute& attribute) {
    const char* refDes = refDesArgument(component);
    return exchange(attribute,
                    [&](WireByte* w) { return m_library.TGetFirstCompAttribute(m_context.wire.data(), refDes, w); });
}

DbxStatus DbxConnection::TGetNextCompAttribute(DbxAttribute& attribute) {
    return exchange(attribute, [&](WireByte* w) { return m_library.TGetNextCompAttribute(m_context.wire.data(), w); });
}

DbxStatus DbxConnection::TGetPadStyle(std::int32_t styleId, DbxPadStyle& padStyle) {
    return exchange(padStyle, [&](WireByte* w) { return m_library.TGetPadStyle(m_context.wire.data(), styleId, w); });
}

DbxStatus DbxConnection::TGetPadShapeByLayer(std::int32_t styleId, std::int32_t layerId, DbxPadShape& padShape) {
    return exchange(padShape, [&](WireByte* w) {
        return m_library.TGetPadShapeByLayer(m_context.wire.data(), styleId, layerId, w);
    });
}

DbxStatus DbxConnection::TGetFirstPolyPoint(std::int32_t polygonId, DbxPolyPoint& polyPoint) {
    return exchange(polyPoint,
                    [&](WireByte* w) { return m_library.TGetFirstPolyPoint(m_context.wire.data(), polygonId, w); });
}

// Takes no polygonId: the context and the image of the previous point are all the library is given
// to continue from.
DbxStatus DbxConnection::TGetNextPolyPoint(DbxPolyPoint& polyPoint) {
    return exchange(polyPoint, [&](WireByte* w) { return m_library.TGetNextPolyPoint(m_context.wire.data(), w); });
}

}  // namespace corvane
