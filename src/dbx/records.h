// DBX records: the program-side form of every record that crosses the DBX boundary.
//
// Each record keeps its whole wire image in `wire`, so every byte the program does not read
// travels back to the library untouched. The named members are the fields the program reads
// or sets. EncodeWire() writes the named members into the wire image just before a call;
// DecodeWire() reads them back just after it. Both work in place and never allocate beyond
// what a text member already holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dbx/status_text.h"

namespace corvane {

using WireByte = std::uint8_t;

template <std::size_t N>
using WireImage = std::array<WireByte, N>;

// Wire sizes and field offsets, in bytes.
namespace wire {
inline constexpr std::size_t kContextSize = 28;
inline constexpr std::size_t kDesignInfoSize = 856;
inline constexpr std::size_t kLayerSize = 148;
inline constexpr std::size_t kItemSize = 9700;
inline constexpr std::size_t kComponentSize = 932;
inline constexpr std::size_t kPadSize = 484;
inline constexpr std::size_t kPinSize = 228;
inline constexpr std::size_t kPadStyleSize = 136;
inline constexpr std::size_t kPadShapeSize = 104;
inline constexpr std::size_t kAttributeSize = 1212;
inline constexpr std::size_t kPolyPointSize = 320;

inline constexpr std::size_t kShortText = 100;
inline constexpr std::size_t kMediumText = 256;
inline constexpr std::size_t kLongText = 512;

// DbxDesignInfo
inline constexpr std::size_t kDesignFile = 0;
inline constexpr std::size_t kRelOriginX = 840;
inline constexpr std::size_t kRelOriginY = 844;
// DbxLayer
inline constexpr std::size_t kLayerId = 0;
inline constexpr std::size_t kLayerName = 4;
// DbxItem: the blocks
inline constexpr std::size_t kItemType = 0;
inline constexpr std::size_t kArcBlock = 4;
inline constexpr std::size_t kAttributeBlock = 64;
inline constexpr std::size_t kComponentBlock = 1620;
inline constexpr std::size_t kLineBlock = 5704;
inline constexpr std::size_t kPadBlock = 6020;
inline constexpr std::size_t kPolygonBlock = 7616;
inline constexpr std::size_t kArcBlockSize = 60;
inline constexpr std::size_t kLineBlockSize = 60;
inline constexpr std::size_t kPolygonBlockSize = 40;
// arc block (relative to the block)
inline constexpr std::size_t kArcRadius = 8;
inline constexpr std::size_t kArcCenterX = 12;
inline constexpr std::size_t kArcCenterY = 16;
inline constexpr std::size_t kArcStartAngle = 20;
inline constexpr std::size_t kArcEndAngle = 24;
inline constexpr std::size_t kArcLayerId = 48;
// line block (relative to the block)
inline constexpr std::size_t kLineStartX = 12;
inline constexpr std::size_t kLineStartY = 16;
inline constexpr std::size_t kLineEndX = 20;
inline constexpr std::size_t kLineEndY = 24;
inline constexpr std::size_t kLineLayerId = 48;
// polygon block (relative to the block)
inline constexpr std::size_t kPolygonId = 0;
inline constexpr std::size_t kPolygonKind = 8;
inline constexpr std::size_t kPolygonCornerX1 = 12;
inline constexpr std::size_t kPolygonCornerY1 = 16;
inline constexpr std::size_t kPolygonCornerX2 = 20;
inline constexpr std::size_t kPolygonCornerY2 = 24;
inline constexpr std::size_t kPolygonLayerId = 32;
// DbxComponent
inline constexpr std::size_t kRefDes = 4;
inline constexpr std::size_t kCompType = 104;
inline constexpr std::size_t kPatternName = 304;
inline constexpr std::size_t kOriginX = 660;
inline constexpr std::size_t kOriginY = 664;
inline constexpr std::size_t kRotation = 684;
inline constexpr std::size_t kIsFlipped = 704;
// DbxPad
inline constexpr std::size_t kStyleId = 104;
inline constexpr std::size_t kPadX = 108;
inline constexpr std::size_t kPadY = 112;
inline constexpr std::size_t kPinBlock = 152;
inline constexpr std::size_t kPinNumberInPin = 112;
inline constexpr std::size_t kPinNumber = kPinBlock + kPinNumberInPin;
// DbxPadStyle
inline constexpr std::size_t kStyleName = 8;
inline constexpr std::size_t kHoleDiameter = 108;
inline constexpr std::size_t kStyleType = 112;
// DbxPadShape
inline constexpr std::size_t kShapeType = 12;
// DbxAttribute
inline constexpr std::size_t kAttrName = 4;
inline constexpr std::size_t kAttrValue = 104;
// DbxPolyPoint
inline constexpr std::size_t kPolyPointX = 4;
inline constexpr std::size_t kPolyPointY = 8;

// Little-endian 32-bit access, whatever the host.
inline std::int32_t ReadI32(const WireByte* at) {
    const std::uint32_t v = std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 8) | (std::uint32_t(at[2]) << 16) |
                            (std::uint32_t(at[3]) << 24);
    return static_cast<std::int32_t>(v);
}
inline void WriteI32(WireByte* at, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    at[0] = WireByte(v);
    at[1] = WireByte(v >> 8);
    at[2] = WireByte(v >> 16);
    at[3] = WireByte(v >> 24);
}
// A text field: the bytes up to the first NUL, or the whole field when it has none.
std::string ReadText(const WireByte* field, std::size_t width);
void ReadText(const WireByte* field, std::size_t width, std::string& out);
// Writes the text into the field, cut to the width, NUL-terminated when shorter. Bytes after
// the NUL keep what they held, so an unchanged text gives back the same bytes.
void WriteText(WireByte* field, std::size_t width, std::string_view text);
}  // namespace wire

// `TrimAtNul`: the text up to its first NUL, without blanks (code 32 only) at either end.
std::string TrimAtNul(std::string_view text);

struct DbxContext {
    WireImage<wire::kContextSize> wire{};
};

struct DbxDesignInfo {
    std::string designFile;
    std::int32_t relOriginX = 0;
    std::int32_t relOriginY = 0;
    WireImage<wire::kDesignInfoSize> wire{};
};

struct DbxLayer {
    std::int32_t layerId = 0;
    std::string layerName;
    WireImage<wire::kLayerSize> wire{};
};

struct DbxComponent {
    std::string refDes;
    std::string compType;
    std::string patternName;
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    std::int32_t rotation = 0;
    std::int32_t isFlipped = 0;
    WireImage<wire::kComponentSize> wire{};
};

struct DbxPin {
    std::int32_t pinNumber = 0;
};

struct DbxPad {
    std::int32_t styleId = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    DbxPin pin;
    WireImage<wire::kPadSize> wire{};
};

struct DbxPadStyle {
    std::string styleName;
    std::int32_t holeDiameter = 0;
    std::int32_t styleType = 0;
    WireImage<wire::kPadStyleSize> wire{};
};

struct DbxPadShape {
    std::int32_t shapeType = 0;
    WireImage<wire::kPadShapeSize> wire{};
};

struct DbxAttribute {
    std::string attrName;
    std::string attrValue;
    WireImage<wire::kAttributeSize> wire{};
};

struct DbxPolyPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    WireImage<wire::kPolyPointSize> wire{};
};

struct DbxArcBlock {
    std::int32_t radius = 0;
    std::int32_t centerX = 0;
    std::int32_t centerY = 0;
    std::int32_t startAngle = 0;
    std::int32_t endAngle = 0;
    std::int32_t layerId = 0;
};

struct DbxLineBlock {
    std::int32_t startX = 0;
    std::int32_t startY = 0;
    std::int32_t endX = 0;
    std::int32_t endY = 0;
    std::int32_t layerId = 0;
};

struct DbxPolygonBlock {
    std::int32_t polygonId = 0;
    std::int32_t polygonKind = 0;
    std::int32_t cornerX1 = 0;
    std::int32_t cornerY1 = 0;
    std::int32_t cornerX2 = 0;
    std::int32_t cornerY2 = 0;
    std::int32_t layerId = 0;
};

// Item type codes that the program compares.
enum DbxItemType : std::int32_t {
    kItemPad = 3,
    kItemLine = 5,
    kItemArc = 7,
    kItemPolygon = 8,
    kItemComponent = 9,
    kItemAttribute = 14,
};

struct DbxItem {
    std::int32_t itemType = 0;
    DbxArcBlock arc;
    DbxAttribute attribute;
    DbxComponent component;
    DbxLineBlock line;
    DbxPad pad;
    DbxPolygonBlock polygon;
    WireImage<wire::kItemSize> wire{};
};

// Named members -> wire image (EncodeWire) and wire image -> named members (DecodeWire).
void EncodeWire(DbxDesignInfo& r);
void DecodeWire(DbxDesignInfo& r);
void EncodeWire(DbxLayer& r);
void DecodeWire(DbxLayer& r);
void EncodeWire(DbxComponent& r);
void DecodeWire(DbxComponent& r);
void EncodeWire(DbxPad& r);
void DecodeWire(DbxPad& r);
void EncodeWire(DbxPadStyle& r);
void DecodeWire(DbxPadStyle& r);
void EncodeWire(DbxPadShape& r);
void DecodeWire(DbxPadShape& r);
void EncodeWire(DbxAttribute& r);
void DecodeWire(DbxAttribute& r);
void EncodeWire(DbxPolyPoint& r);
void DecodeWire(DbxPolyPoint& r);
void EncodeWire(DbxItem& r);
void DecodeWire(DbxItem& r);

}  // namespace corvane
