#include "startup/unavailable_library.h"

namespace corvane {
DbxStatus UnavailableLibrary::TOpenDesign(std::int32_t, std::int32_t, const char*, WireByte*) noexcept {
    return kDbxConnectionError;
}
DbxStatus UnavailableLibrary::TCloseDesign(WireByte*, const char*) noexcept { return kDbxConnectionError; }
DbxStatus UnavailableLibrary::TGetDesignInfo(WireByte*, WireByte*) noexcept { return kDbxConnectionError; }
DbxStatus UnavailableLibrary::TGetLayerByName(WireByte*, const char*, WireByte*) noexcept {
    return kDbxConnectionError;
}
DbxStatus UnavailableLibrary::TGetLayerById(WireByte*, std::int32_t, WireByte*) noexcept { return kDbxConnectionError; }
DbxStatus UnavailableLibrary::TGetFirstLayerItem(WireByte*, std::int32_t, WireByte*) noexcept {
    return kDbxConnectionError;
}
DbxStatus UnavailableLibrary::TGetNextLayerItem(WireByte*, WireByte*) noexcept { return kDbxConnectionError; }
DbxStatus UnavailableLibrary::TGetFirstSelectedItem(WireByte*, WireByte*) noexcept { return kDbxConnectionError; }
DbxStatus UnavailableLibrary::TGetNextSelectedItem(WireByte*, WireByte*) noexcept { return kDbxConnectionError; }
DbxStatus UnavailableLibrary::TGetFirstComponent(WireByte*, WireByte*) noexcept { return kDbxConnectionError; }
DbxStatus UnavailableLibrary::TGetNextComponent(WireByte*, WireByte*) noexcept { return kDbxConnectionError; }
DbxStatus UnavailableLibrary::TGetFirstCompPad(WireByte*, const char*, WireByte*) noexcept {
    return kDbxConnectionError;
}
DbxStatus UnavailableLibrary::TGetNextCompPad(WireByte*, WireByte*) noexcept { return kDbxConnectionError; }
DbxStatus UnavailableLibrary::TGetFirstCompItem(WireByte*, const char*, WireByte*) noexcept {
    return kDbxConnectionError;
}
DbxStatus UnavailableLibrary::TGetNextCompItem(WireByte*, WireByte*) noexcept { return kDbxConnectionError; }
DbxStatus UnavailableLibrary::TGetFirstCompAttribute(WireByte*, const char*, WireByte*) noexcept {
    return kDbxConnectionError;
}
DbxStatus UnavailableLibrary::TGetNextCompAttribute(WireByte*, WireByte*) noexcept { return kDbxConnectionError; }
DbxStatus UnavailableLibrary::TGetPadStyle(WireByte*, std::int32_t, WireByte*) noexcept { return kDbxConnectionError; }
DbxStatus UnavailableLibrary::TGetPadShapeByLayer(WireByte*, std::int32_t, std::int32_t, WireByte*) noexcept {
    return kDbxConnectionError;
}
DbxStatus UnavailableLibrary::TGetFirstPolyPoint(WireByte*, std::int32_t, WireByte*) noexcept {
    return kDbxConnectionError;
}
DbxStatus UnavailableLibrary::TGetNextPolyPoint(WireByte*, WireByte*) noexcept { return kDbxConnectionError; }

}  // namespace corvane
