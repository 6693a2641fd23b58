/*
 * Moves values between the typed fields of the DBX records and their fixed-layout byte images. The
 * compile-time sums tie the offsets and sizes to the field widths, so a wrong constant stops the
 * build. EncodeWire writes just the fields the program knows and leaves the other bytes of the
 * image as they were; DecodeWire reads the same fields back, so the two must agree on offset and
 * width. An item is the composite case: some of its blocks are read in place, others are records
 * with an image of their own that is copied in and out.
 */
#include "dbx/records.h"

#include <cstring>

namespace corvane {
namespace wire {
namespace {

// Being constexpr, it lets each layout below be written as a list of widths in field order and
// checked by the compiler.
constexpr std::size_t Sum(std::initializer_list<std::size_t> widths) {
    std::size_t total = 0;
    for (std::size_t w : widths) total += w;
    return total;
}
constexpr std::size_t kI32 = 4;

// The layouts, field by field, add up to the wire sizes and put the named fields where they
// belong.
static_assert(Sum({7 * kShortText + kShortText, 10 * kI32}) == kRelOriginX);
// With 100-byte short texts, kRelOriginX is 8 * 100 + 10 * 4 = 840, and four more numbers bring
// the record to 856 bytes.
static_assert(Sum({kRelOriginX, 2 * kI32, 2 * kI32}) == kDesignInfoSize);
static_assert(Sum({kI32, kShortText, 11 * kI32}) == kLayerSize);
// The component is checked in steps, each sum starting from the offset proved before it:
// kPatternName, kOriginX, kRotation, kIsFlipped and then the full size. An error therefore shows
// up near the field that causes it.
static_assert(Sum({kI32, kShortText, kShortText, kShortText}) == kPatternName);
static_assert(Sum({kPatternName, kShortText, kMediumText}) == kOriginX);
static_assert(Sum({kOriginX, 2 * kI32, 4 * kI32}) == kRotation);
static_assert(Sum({kRotation, kI32, 4 * kI32}) == kIsFlipped);
static_assert(Sum({kIsFlipped, kI32, 5 * kI32, 2 * kShortText, kI32}) == kComponentSize);
static_assert(Sum({kI32, kShortText, kI32, kI32, kI32, 9 * kI32}) == kPinBlock);
static_assert(Sum({kI32, kShortText, 2 * kI32, kI32, kShortText, 3 * kI32}) == kPinSize);
// Counted from the start of the pad, not of the pin inside it: the pin block begins at 4 + 100 +
// 12 + 36 = 152, and the number lies 4 + 100 + 8 = 112 bytes further on.
static_assert(kPinNumber == 264);
static_assert(Sum({kPinBlock, kPinSize, kShortText, kI32}) == kPadSize);
static_assert(Sum({2 * kI32, kShortText, kI32, kI32, 5 * kI32}) == kPadStyleSize);
static_assert(Sum({kI32, kShortText, kMediumText, kLongText, kMediumText, 21 * kI32}) == kAttributeSize);
static_assert(Sum({kI32, kI32, kI32, 2 * kI32, kMediumText, 11 * kI32}) == kPolyPointSize);
static_assert(15 * kI32 == kArcBlockSize && 15 * kI32 == kLineBlockSize && 10 * kI32 == kPolygonBlockSize);
static_assert(kArcBlock + kArcBlockSize == kAttributeBlock);
// The bare numbers are widths of stretches that the item functions below neither read nor write.
// They still count, because every later block offset is built on them.
static_assert(Sum({kAttributeBlock, kAttributeSize, 136, 208}) == kComponentBlock);
static_assert(Sum({kComponentBlock, kComponentSize, kPinSize, kDesignInfoSize, 804, 556, 300, 260, kLayerSize}) ==
              kLineBlock);
static_assert(Sum({kLineBlock, kLineBlockSize, 32, 116, 108}) == kPadBlock);
static_assert(Sum({kPadBlock, kPadSize, 44, kPadStyleSize, 116, 496, kPolyPointSize}) == kPolygonBlock);
static_assert(Sum({kPolygonBlock, kPolygonBlockSize, 104, 264, 164, 456, 312, 312, 224, 96, 112}) == kItemSize);

}  // namespace

std::string ReadText(const WireByte* field, std::size_t width) {
    std::string out;
    ReadText(field, width, out);
    return out;
}

// A text that fills its field has no NUL, so the search stops at width and the whole field is then
// the text.
void ReadText(const WireByte* field, std::size_t width, std::string& out) {
    const void* nul = std::memchr(field, 0, width);
    const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const WireByte*>(nul) - field) : width;
    out.assign(reinterpret_cast<const char*>(field), length);
}

// Text longer than the field is cut without notice. A shorter one gets a single NUL and the bytes
// behind it keep their old values, so the field isn't cleared: writing R1 over R100 leaves R, 1,
// NUL, 0.
void WriteText(WireByte* field, std::size_t width, std::string_view text) {
    const std::size_t length = text.size() < width ? text.size() : width;
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (length > 0) std::memcpy(field, text.data(), length);
    if (length < width) field[length] = 0;
}

}  // namespace wire

// Cuts at the first NUL before trimming, since spaces just in front of the NUL become trailing
// ones only then. Only spaces are trimmed, not tabs, and a text of nothing but spaces gives an
// empty string.
std::string TrimAtNul(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

using namespace wire;

// The image is updated in place rather than built afresh, so whatever the library stored between
// and behind these fields goes back to it unchanged.
void EncodeWire(DbxDesignInfo& r) {
    WriteText(&r.wire[kDesignFile], kShortText, r.designFile);
    WriteI32(&r.wire[kRelOriginX], r.relOriginX);
    WriteI32(&r.wire[kRelOriginY], r.relOriginY);
}

void DecodeWire(DbxDesignInfo& r) {
    ReadText(&r.wire[kDesignFile], kShortText, r.designFile);
    r.relOriginX = ReadI32(&r.wire[kRelOriginX]);
    r.relOriginY = ReadI32(&r.wire[kRelOriginY]);
}

void EncodeWire(DbxLayer& r) {
    WriteI32(&r.wire[kLayerId], r.layerId);
    WriteText(&r.wire[kLayerName], kShortText, r.layerName);
}

void DecodeWire(DbxLayer& r) {
    r.layerId = ReadI32(&r.wire[kLayerId]);
    ReadText(&r.wire[kLayerName], kShortText, r.layerName);
}

// refDes is written here by the same rule that DbxConnection applies when it passes a component's
// refDes as an argument, so both forms carry the same bytes.
void EncodeWire(DbxComponent& r) {
    WriteText(&r.wire[kRefDes], kShortText, r.refDes);
    WriteText(&r.wire[kCompType], kShortText, r.compType);
    WriteText(&r.wire[kPatternName], kShortText, r.patternName);
    WriteI32(&r.wire[kOriginX], r.originX);
    WriteI32(&r.wire[kOriginY], r.originY);
    WriteI32(&r.wire[kRotation], r.rotation);
    WriteI32(&r.wire[kIsFlipped], r.isFlipped);
}

void DecodeWire(DbxComponent& r) {
    ReadText(&r.wire[kRefDes], kShortText, r.refDes);
    ReadText(&r.wire[kCompType], kShortText, r.compType);
    ReadText(&r.wire[kPatternName], kShortText, r.patternName);
    r.originX = ReadI32(&r.wire[kOriginX]);
    r.originY = ReadI32(&r.wire[kOriginY]);
    r.rotation = ReadI32(&r.wire[kRotation]);
    r.isFlipped = ReadI32(&r.wire[kIsFlipped]);
}

void EncodeWire(DbxPad& r) {
    WriteI32(&r.wire[kStyleId], r.styleId);
    WriteI32(&r.wire[kPadX], r.x);
    WriteI32(&r.wire[kPadY], r.y);
    // Goes straight into the pad's image at an offset counted from the pad's start; the pin has no
    // encoding step of its own.
    WriteI32(&r.wire[kPinNumber], r.pin.pinNumber);
}

void DecodeWire(DbxPad& r) {
    r.styleId = ReadI32(&r.wire[kStyleId]);
    r.x = ReadI32(&r.wire[kPadX]);
    r.y = ReadI32(&r.wire[kPadY]);
    r.pin.pinNumber = ReadI32(&r.wire[kPinNumber]);
}

void EncodeWire(DbxPadStyle& r) {
    WriteText(&r.wire[kStyleName], kShortText, r.styleName);
    WriteI32(&r.wire[kHoleDiameter], r.holeDiameter);
    WriteI32(&r.wire[kStyleType], r.styleType);
}

void DecodeWire(DbxPadStyle& r) {
    ReadText(&r.wire[kStyleName], kShortText, r.styleName);
    r.holeDiameter = ReadI32(&r.wire[kHoleDiameter]);
    r.styleType = ReadI32(&r.wire[kStyleType]);
}

void EncodeWire(DbxPadShape& r) { WriteI32(&r.wire[kShapeType], r.shapeType); }

void DecodeWire(DbxPadShape& r) { r.shapeType = ReadI32(&r.wire[kShapeType]); }

// The two texts have different widths, kShortText for the name and kMediumText for the value.
// Using the wrong one here or in DecodeWire would cut a text short or run into the next field.
void EncodeWire(DbxAttribute& r) {
    WriteText(&r.wire[kAttrName], kShortText, r.attrName);
    WriteText(&r.wire[kAttrValue], kMediumText, r.attrValue);
}

void DecodeWire(DbxAttribute& r) {
    ReadText(&r.wire[kAttrName], kShortText, r.attrName);
    ReadText(&r.wire[kAttrValue], kMediumText, r.attrValue);
}

void EncodeWire(DbxPolyPoint& r) {
    WriteI32(&r.wire[kPolyPointX], r.x);
    WriteI32(&r.wire[kPolyPointY], r.y);
}

void DecodeWire(DbxPolyPoint& r) {
    r.x = ReadI32(&r.wire[kPolyPointX]);
    r.y = ReadI32(&r.wire[kPolyPointY]);
}

namespace {

// A block that is a record of its own travels as that record's wire image.
template <typename Record>
void EncodeBlock(Record& block, WireByte* at) {
    // The block's own image must be brought up to date before it is copied, or changed fields
    // would be left out.
    EncodeWire(block);
    // Copies the full image, including bytes without a typed field, and so replaces that whole
    // stretch of the outer record.
    std::memcpy(at, block.wire.data(), block.wire.size());
}

template <typename Record>
void DecodeBlock(const WireByte* at, Record& block) {
    // The reverse order of EncodeBlock: the bytes have to be in the block's image before its
    // fields can be read from it.
    std::memcpy(block.wire.data(), at, block.wire.size());
    DecodeWire(block);
}

}  // namespace

// Writes every block whatever itemType says. For the attribute, component and pad, the nested
// record's image is the one that counts: bytes changed directly in those stretches of the item's
// image are lost here unless DecodeWire ran first.
void EncodeWire(DbxItem& r) {
    WireByte* w = r.wire.data();
    WriteI32(w + kItemType, r.itemType);

    // The offsets of the arc, line and polygon fields count from the start of their block, so each
    // block gets its own base pointer.
    WireByte* arc = w + kArcBlock;
    WriteI32(arc + kArcRadius, r.arc.radius);
    WriteI32(arc + kArcCenterX, r.arc.centerX);
    WriteI32(arc + kArcCenterY, r.arc.centerY);
    WriteI32(arc + kArcStartAngle, r.arc.startAngle);
    WriteI32(arc + kArcEndAngle, r.arc.endAngle);
    WriteI32(arc + kArcLayerId, r.arc.layerId);

    WireByte* line = w + kLineBlock;
    WriteI32(line + kLineStartX, r.line.startX);
    WriteI32(line + kLineStartY, r.line.startY);
    WriteI32(line + kLineEndX, r.line.endX);
    WriteI32(line + kLineEndY, r.line.endY);
    WriteI32(line + kLineLayerId, r.line.layerId);

    WireByte* polygon = w + kPolygonBlock;
    WriteI32(polygon + kPolygonId, r.polygon.polygonId);
    WriteI32(polygon + kPolygonKind, r.polygon.polygonKind);
    WriteI32(polygon + kPolygonCornerX1, r.polygon.cornerX1);
    WriteI32(polygon + kPolygonCornerY1, r.polygon.cornerY1);
    WriteI32(polygon + kPolygonCornerX2, r.polygon.cornerX2);
    WriteI32(polygon + kPolygonCornerY2, r.polygon.cornerY2);
    WriteI32(polygon + kPolygonLayerId, r.polygon.layerId);

    // These three copy whole images, each as long as its record, and the layout sums above keep
    // them from overlapping the blocks written in place.
    EncodeBlock(r.attribute, w + kAttributeBlock);
    EncodeBlock(r.component, w + kComponentBlock);
    EncodeBlock(r.pad, w + kPadBlock);
}

// Fills all blocks without looking at itemType, so those that don't belong to the item hold
// whatever bytes the image has there. Callers have to choose the block themselves.
void DecodeWire(DbxItem& r) {
    const WireByte* w = r.wire.data();
    r.itemType = ReadI32(w + kItemType);

    const WireByte* arc = w + kArcBlock;
    r.arc.radius = ReadI32(arc + kArcRadius);
    r.arc.centerX = ReadI32(arc + kArcCenterX);
    r.arc.centerY = ReadI32(arc + kArcCenterY);
    r.arc.startAngle = ReadI32(arc + kArcStartAngle);
    r.arc.endAngle = ReadI32(arc + kArcEndAngle);
    r.arc.layerId = ReadI32(arc + kArcLayerId);

    const WireByte* line = w + kLineBlock;
    r.line.startX = ReadI32(line + kLineStartX);
    r.line.startY = ReadI32(line + kLineStartY);
    r.line.endX = ReadI32(line + kLineEndX);
    r.line.endY = ReadI32(line + kLineEndY);
    r.line.layerId = ReadI32(line + kLineLayerId);

    const WireByte* polygon = w + kPolygonBlock;
    r.polygon.polygonId = ReadI32(polygon + kPolygonId);
    r.polygon.polygonKind = ReadI32(polygon + kPolygonKind);
    r.polygon.cornerX1 = ReadI32(polygon + kPolygonCornerX1);
    r.polygon.cornerY1 = ReadI32(polygon + kPolygonCornerY1);
    r.polygon.cornerX2 = ReadI32(polygon + kPolygonCornerX2);
    r.polygon.cornerY2 = ReadI32(polygon + kPolygonCornerY2);
    r.polygon.layerId = ReadI32(polygon + kPolygonLayerId);

    // Besides the fields, each nested record receives a complete image, so it can be used by
    // itself afterwards, for example as the component whose refDes starts a pad walk.
    DecodeBlock(w + kAttributeBlock, r.attribute);
    DecodeBlock(w + kComponentBlock, r.component);
    DecodeBlock(w + kPadBlock, r.pad);
}

}  // namespace corvane
