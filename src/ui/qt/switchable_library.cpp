#include "ui/qt/switchable_library.h"

namespace corvane {

DbxStatus SwitchableLibrary::TOpenDesign(std::int32_t reserved, std::int32_t timeout, const char* applicationName,
                                         WireByte* context) noexcept {
    return m_library->TOpenDesign(reserved, timeout, applicationName, context);
}
DbxStatus SwitchableLibrary::TCloseDesign(WireByte* context, const char* name) noexcept {
    return m_library->TCloseDesign(context, name);
}
DbxStatus SwitchableLibrary::TGetDesignInfo(WireByte* context, WireByte* designInfo) noexcept {
    return m_library->TGetDesignInfo(context, designInfo);
}
DbxStatus SwitchableLibrary::TGetLayerByName(WireByte* context, const char* layerName, WireByte* layer) noexcept {
    return m_library->TGetLayerByName(context, layerName, layer);
}
DbxStatus SwitchableLibrary::TGetLayerById(WireByte* context, std::int32_t layerId, WireByte* layer) noexcept {
    return m_library->TGetLayerById(context, layerId, layer);
}
DbxStatus SwitchableLibrary::TGetFirstLayerItem(WireByte* context, std::int32_t layerId, WireByte* item) noexcept {
    return m_library->TGetFirstLayerItem(context, layerId, item);
}
DbxStatus SwitchableLibrary::TGetNextLayerItem(WireByte* context, WireByte* item) noexcept {
    return m_library->TGetNextLayerItem(context, item);
}
DbxStatus SwitchableLibrary::TGetFirstSelectedItem(WireByte* context, WireByte* item) noexcept {
    return m_library->TGetFirstSelectedItem(context, item);
}
DbxStatus SwitchableLibrary::TGetNextSelectedItem(WireByte* context, WireByte* item) noexcept {
    return m_library->TGetNextSelectedItem(context, item);
}
DbxStatus SwitchableLibrary::TGetFirstComponent(WireByte* context, WireByte* component) noexcept {
    return m_library->TGetFirstComponent(context, component);
}
DbxStatus SwitchableLibrary::TGetNextComponent(WireByte* context, WireByte* component) noexcept {
    return m_library->TGetNextComponent(context, component);
}
DbxStatus SwitchableLibrary::TGetFirstCompPad(WireByte* context, const char* refDes, WireByte* pad) noexcept {
    return m_library->TGetFirstCompPad(context, refDes, pad);
}
DbxStatus SwitchableLibrary::TGetNextCompPad(WireByte* context, WireByte* pad) noexcept {
    return m_library->TGetNextCompPad(context, pad);
}
DbxStatus SwitchableLibrary::TGetFirstCompItem(WireByte* context, const char* refDes, WireByte* item) noexcept {
    return m_library->TGetFirstCompItem(context, refDes, item);
}
DbxStatus SwitchableLibrary::TGetNextCompItem(WireByte* context, WireByte* item) noexcept {
    return m_library->TGetNextCompItem(context, item);
}
DbxStatus SwitchableLibrary::TGetFirstCompAttribute(WireByte* context, const char* refDes,
                                                    WireByte* attribute) noexcept {
    return m_library->TGetFirstCompAttribute(context, refDes, attribute);
}
DbxStatus SwitchableLibrary::TGetNextCompAttribute(WireByte* context, WireByte* attribute) noexcept {
    return m_library->TGetNextCompAttribute(context, attribute);
}
DbxStatus SwitchableLibrary::TGetPadStyle(WireByte* context, std::int32_t styleId, WireByte* padStyle) noexcept {
    return m_library->TGetPadStyle(context, styleId, padStyle);
}
DbxStatus SwitchableLibrary::TGetPadShapeByLayer(WireByte* context, std::int32_t styleId, std::int32_t layerId,
                                                 WireByte* padShape) noexcept {
    return m_library->TGetPadShapeByLayer(context, styleId, layerId, padShape);
}
DbxStatus SwitchableLibrary::TGetFirstPolyPoint(WireByte* context, std::int32_t polygonId,
                                                WireByte* polyPoint) noexcept {
    return m_library->TGetFirstPolyPoint(context, polygonId, polyPoint);
}
DbxStatus SwitchableLibrary::TGetNextPolyPoint(WireByte* context, WireByte* polyPoint) noexcept {
    return m_library->TGetNextPolyPoint(context, polyPoint);
}

}  // namespace corvane
