// libFuzzer target: any bytes as the wire image of every DBX record. Decoding reads only inside
// the image; encoding what was decoded gives back every byte unchanged (the program hands
// records back to the library untouched but for the fields it sets); and members set by the
// program come back from their image as the field can hold them: a text cut to its width and
// at its first NUL, a number exactly. The text helpers then take the decoded texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/number_text.h"
#include "dbx/records.h"
#include "dbx/units.h"

namespace {

using namespace corvane;

struct Input {
    const std::uint8_t* data;
    std::size_t size;

    std::uint8_t byte(std::size_t i) const { return size ? data[i % size] : 0; }
    std::int32_t number(std::size_t i) const {
        return static_cast<std::int32_t>(std::uint32_t(byte(i)) | std::uint32_t(byte(i + 1)) << 8 |
                                         std::uint32_t(byte(i + 2)) << 16 | std::uint32_t(byte(i + 3)) << 24);
    }
    // A text of up to 300 bytes from the input, NULs included.
    std::string text(std::size_t i) const {
        std::string out;
        const std::size_t length = byte(i) + byte(i + 1) % 45;
        for (std::size_t k = 0; k < length; ++k) out.push_back(static_cast<char>(byte(i + 2 + k)));
        return out;
    }
};

void Require(bool condition) {
    if (!condition) std::abort();
}

// What a field of `width` bytes gives back for a text written into it.
std::string AsField(const std::string& text, std::size_t width) {
    std::string out = text.substr(0, width);
    const std::size_t nul = out.find('\0');
    return nul == std::string::npos ? out : out.substr(0, nul);
}

void UseText(const std::string& text) {
    const std::string trimmed = TrimAtNul(text);
    Require(trimmed.find('\0') == std::string::npos);
    Require(SubstituteInName(trimmed).size() == trimmed.size());
    LeadingNumber(text);
}

// Decoding and encoding again leaves the image as it was.
template <typename Record>
Record RoundTrip(const Input& in, std::size_t shift) {
    Record record;
    for (std::size_t i = 0; i < record.wire.size(); ++i) record.wire[i] = in.byte(i + shift);
    const auto original = record.wire;
    DecodeWire(record);
    EncodeWire(record);
    Require(record.wire == original);
    return record;
}

// Sets the members, encodes, and decodes a copy of the image.
template <typename Record, typename Set, typename Check>
void SetAndRead(const Input& in, std::size_t shift, Set set, Check check) {
    Record record = RoundTrip<Record>(in, shift);
    set(record);
    EncodeWire(record);
    Record copy;
    copy.wire = record.wire;
    DecodeWire(copy);
    check(record, copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Input in{data, size};
    using wire::kMediumText;
    using wire::kShortText;

    SetAndRead<DbxDesignInfo>(
        in, 0,
        [&](DbxDesignInfo& r) {
            r.designFile = in.text(1);
            r.relOriginX = in.number(2);
            r.relOriginY = in.number(3);
        },
        [&](const DbxDesignInfo&, const DbxDesignInfo& c) {
            Require(c.designFile == AsField(in.text(1), kShortText));
            Require(c.relOriginX == in.number(2) && c.relOriginY == in.number(3));
            UseText(c.designFile);
        });
    SetAndRead<DbxLayer>(
        in, 5,
        [&](DbxLayer& r) {
            r.layerId = in.number(4);
            r.layerName = in.text(5);
        },
        [&](const DbxLayer&, const DbxLayer& c) {
            Require(c.layerId == in.number(4) && c.layerName == AsField(in.text(5), kShortText));
            UseText(c.layerName);
        });
    SetAndRead<DbxComponent>(
        in, 11,
        [&](DbxComponent& r) {
            r.refDes = in.text(6);
            r.compType = in.text(7);
            r.patternName = in.text(8);
            r.originX = in.number(9);
            r.rotation = in.number(10);
            r.isFlipped = in.number(11);
        },
        [&](const DbxComponent&, const DbxComponent& c) {
            Require(c.refDes == AsField(in.text(6), kShortText));
            Require(c.compType == AsField(in.text(7), kShortText));
            Require(c.patternName == AsField(in.text(8), kShortText));
            Require(c.originX == in.number(9) && c.rotation == in.number(10) && c.isFlipped == in.number(11));
            UseText(c.refDes);
            UseText(c.compType);
            UseText(c.patternName);
        });
    SetAndRead<DbxPad>(
        in, 17,
        [&](DbxPad& r) {
            r.styleId = in.number(12);
            r.x = in.number(13);
            r.pin.pinNumber = in.number(14);
        },
        [&](const DbxPad&, const DbxPad& c) {
            Require(c.styleId == in.number(12) && c.x == in.number(13) && c.pin.pinNumber == in.number(14));
        });
    SetAndRead<DbxPadStyle>(
        in, 23,
        [&](DbxPadStyle& r) {
            r.styleName = in.text(15);
            r.holeDiameter = in.number(16);
        },
        [&](const DbxPadStyle&, const DbxPadStyle& c) {
            Require(c.styleName == AsField(in.text(15), kShortText) && c.holeDiameter == in.number(16));
            UseText(c.styleName);
            DbxToMils(c.holeDiameter);
        });
    SetAndRead<DbxPadShape>(
        in, 29, [&](DbxPadShape& r) { r.shapeType = in.number(17); },
        [&](const DbxPadShape&, const DbxPadShape& c) { Require(c.shapeType == in.number(17)); });
    SetAndRead<DbxAttribute>(
        in, 31,
        [&](DbxAttribute& r) {
            r.attrName = in.text(18);
            r.attrValue = in.text(19);
        },
        [&](const DbxAttribute&, const DbxAttribute& c) {
            Require(c.attrName == AsField(in.text(18), kShortText));
            Require(c.attrValue == AsField(in.text(19), kMediumText));
            UseText(c.attrName);
            UseText(c.attrValue);
        });
    SetAndRead<DbxPolyPoint>(
        in, 37, [&](DbxPolyPoint& r) { r.y = in.number(20); },
        [&](const DbxPolyPoint&, const DbxPolyPoint& c) { Require(c.y == in.number(20)); });

    // The item: its own fields and its blocks, each block a record image of its own.
    SetAndRead<DbxItem>(
        in, 41,
        [&](DbxItem& r) {
            r.itemType = in.number(21);
            r.arc.endAngle = in.number(22);
            r.line.layerId = in.number(23);
            r.polygon.cornerY2 = in.number(24);
            r.component.refDes = in.text(25);
            r.attribute.attrValue = in.text(26);
            r.pad.y = in.number(27);
        },
        [&](const DbxItem& r, const DbxItem& c) {
            Require(c.itemType == in.number(21) && c.arc.endAngle == in.number(22));
            Require(c.line.layerId == in.number(23) && c.polygon.cornerY2 == in.number(24));
            Require(c.component.refDes == AsField(in.text(25), kShortText));
            Require(c.attribute.attrValue == AsField(in.text(26), kMediumText));
            Require(c.pad.y == in.number(27));
            Require(c.component.wire == r.component.wire && c.pad.wire == r.pad.wire &&
                    c.attribute.wire == r.attribute.wire);
            UseText(c.component.refDes);
        });
    return 0;
}
