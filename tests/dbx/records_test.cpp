/*
 * Checks the codec between fixed-size wire images and record structs, along with the text trimming
 * and 32-bit number helpers beside it. LayoutOf gives the expected offsets for a record kind, and
 * the typed tests run the same three checks over the kinds in RecordKinds. RandomImage makes the
 * input bytes, Decoded copies them into a record's wire member and calls DecodeWire, and ImageOf
 * takes the bytes back out after EncodeWire. A record keeps its image between the two calls, so
 * bytes that no named field covers must come through unchanged. The last two tests look at the
 * component and pad blocks nested in DbxItem.
 */
#include "dbx/records.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace corvane {
namespace {

using namespace std::string_literals;

// The wire sizes, written out from the record layouts.
static_assert(sizeof(DbxContext::wire) == 28);
static_assert(sizeof(DbxDesignInfo::wire) == 856);
static_assert(sizeof(DbxLayer::wire) == 148);
static_assert(sizeof(DbxItem::wire) == 9700);
// The 932 here and the 484 of the pad come back as literals in the DbxItemTest cases, which
// compare whole nested blocks, so a change of size has to be made there too.
static_assert(sizeof(DbxComponent::wire) == 932);
static_assert(sizeof(DbxPad::wire) == 484);
static_assert(sizeof(DbxPadStyle::wire) == 136);
static_assert(sizeof(DbxPadShape::wire) == 104);
static_assert(sizeof(DbxAttribute::wire) == 1212);
static_assert(sizeof(DbxPolyPoint::wire) == 320);

struct TrimCase {
    // Becomes the suffix of the test name, so it must be unique in the suite and hold just
    // letters, digits and underscores.
    const char* name;
    // A std::string because some inputs have a NUL inside. Their literals need the s suffix, as a
    // plain literal would be read as a C string and end before the NUL.
    std::string text;
    std::string expected;
};
class TrimAtNulTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimAtNulTest, CutsAtTheFirstNulAndTrimsBlanks) { EXPECT_EQ(TrimAtNul(GetParam().text), GetParam().expected); }

// The cut has to come before the trim: "  X \0 Y" is cut to "  X " and then trimmed to "X", while
// the other order would leave a blank after the X. The full-width case is 1 + 98 + 1 = 100
// characters with no NUL, so the end of the text has to stop the search.
INSTANTIATE_TEST_SUITE_P(
    Texts, TrimAtNulTest,
    ::testing::Values(TrimCase{"all_blanks", std::string(100, ' '), ""}, TrimCase{"nul_then_bytes", "R12\0xyz"s, "R12"},
                      TrimCase{"blanks_no_nul", " C3  ", "C3"}, TrimCase{"empty", "", ""},
                      TrimCase{"nul_first", "\0abc"s, ""}, TrimCase{"blanks_before_nul", "  X \0 Y"s, "X"},
                      TrimCase{"inner_blanks_kept", " A  B ", "A  B"},
                      TrimCase{"only_space_is_trimmed", "\tC3\t ", "\tC3\t"},
                      TrimCase{"full_width_no_nul", " " + std::string(98, 'W') + " ", std::string(98, 'W')}),
    [](const ::testing::TestParamInfo<TrimCase>& param) { return std::string(param.param.name); });

TEST(WireNumberTest, LittleEndianWhateverTheHost) {
    WireByte bytes[4] = {};
    // Four different bytes, so that a swapped order cannot pass by chance.
    wire::WriteI32(bytes, 0x12345678);
    EXPECT_EQ(std::vector<WireByte>(bytes, bytes + 4), (std::vector<WireByte>{0x78, 0x56, 0x34, 0x12}));
    // In two's complement -2 is 0xFFFFFFFE, so the low byte FE comes first.
    wire::WriteI32(bytes, -2);
    EXPECT_EQ(std::vector<WireByte>(bytes, bytes + 4), (std::vector<WireByte>{0xFE, 0xFF, 0xFF, 0xFF}));
    const WireByte smallest[4] = {0x00, 0x00, 0x00, 0x80};
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, and the minus sign
    // would be applied only after the literal had its type.
    EXPECT_EQ(wire::ReadI32(smallest), -2147483647 - 1);
    // The last byte has its top bit set, so the assembled value 0xF4030201 must come out negative.
    const WireByte mixed[4] = {0x01, 0x02, 0x03, 0xF4};
    EXPECT_EQ(wire::ReadI32(mixed), std::int32_t(0xF4030201u));
}

// Where each named field lies in its record's wire image, written out from the record layouts
// (item fields as block offset plus offset in the block).
template <typename Record>
struct NumberField {
    const char* name;
    std::size_t offset;
    // Returns a reference so that one accessor serves both directions: the decode test reads
    // through it and the encode test assigns through it. The captureless lambdas in the macros
    // convert to this plain function pointer.
    std::int32_t& (*get)(Record&);
};
template <typename Record>
struct TextField {
    const char* name;
    std::size_t offset;
    // The full size of the field in bytes. A text may fill it completely and then has no NUL.
    std::size_t width;
    std::string& (*get)(Record&);
};
template <typename Record>
struct Layout {
    std::vector<NumberField<Record>> numbers;
    std::vector<TextField<Record>> texts;
};

// The member is both turned into a string for failure messages and used in the accessor, so a
// nested path such as arc.radius works as one argument. The offset counts from the start of
// Record's own image.
#define NUMBER(Record, member, offset)                                        \
    NumberField<Record> {                                                     \
#member, offset, [](Record & r) -> std::int32_t& { return r.member; } \
    }
#define TEXT(Record, member, offset, width)                                         \
    TextField<Record> {                                                             \
#member, offset, width, [](Record & r) -> std::string& { return r.member; } \
    }

// Declared without a body on purpose of the specializations below: a kind added to RecordKinds
// without its own layout does not build.
template <typename Record>
Layout<Record> LayoutOf();

template <>
Layout<DbxDesignInfo> LayoutOf() {
    return {{NUMBER(DbxDesignInfo, relOriginX, 840), NUMBER(DbxDesignInfo, relOriginY, 844)},
            {TEXT(DbxDesignInfo, designFile, 0, 100)}};
}
template <>
Layout<DbxLayer> LayoutOf() {
    return {{NUMBER(DbxLayer, layerId, 0)}, {TEXT(DbxLayer, layerName, 4, 100)}};
}
template <>
Layout<DbxComponent> LayoutOf() {
    return {{NUMBER(DbxComponent, originX, 660), NUMBER(DbxComponent, originY, 664),
             NUMBER(DbxComponent, rotation, 684), NUMBER(DbxComponent, isFlipped, 704)},
            {TEXT(DbxComponent, refDes, 4, 100), TEXT(DbxComponent, compType, 104, 100),
             TEXT(DbxComponent, patternName, 304, 100)}};
}
template <>
Layout<DbxPad> LayoutOf() {
    // The pad has no named text, so the text loops do nothing for it and its other bytes are
    // covered by the checks for unchanged bytes.
    return {{NUMBER(DbxPad, styleId, 104), NUMBER(DbxPad, x, 108), NUMBER(DbxPad, y, 112),
             NUMBER(DbxPad, pin.pinNumber, 264)},
            {}};
}
template <>
Layout<DbxPadStyle> LayoutOf() {
    return {{NUMBER(DbxPadStyle, holeDiameter, 108), NUMBER(DbxPadStyle, styleType, 112)},
            {TEXT(DbxPadStyle, styleName, 8, 100)}};
}
template <>
Layout<DbxPadShape> LayoutOf() {
    return {{NUMBER(DbxPadShape, shapeType, 12)}, {}};
}
template <>
Layout<DbxAttribute> LayoutOf() {
    return {{}, {TEXT(DbxAttribute, attrName, 4, 100), TEXT(DbxAttribute, attrValue, 104, 256)}};
}
template <>
Layout<DbxPolyPoint> LayoutOf() {
    return {{NUMBER(DbxPolyPoint, x, 4), NUMBER(DbxPolyPoint, y, 8)}, {}};
}
template <>
Layout<DbxItem> LayoutOf() {
    // The first number of each sum is where the block starts in the item: 4 for arc, 64 for
    // attribute, 1620 for component, 5704 for line, 6020 for pad and 7616 for polygon. The second
    // is the offset inside the block, so component and pad repeat the numbers of their own
    // layouts, as in component.originX at 1620 + 660 = 2280. Entries must not overlap, because the
    // encode test gives them different values and reads them all back.
    return {{NUMBER(DbxItem, itemType, 0),
             NUMBER(DbxItem, arc.radius, 4 + 8),
             NUMBER(DbxItem, arc.centerX, 4 + 12),
             NUMBER(DbxItem, arc.centerY, 4 + 16),
             NUMBER(DbxItem, arc.startAngle, 4 + 20),
             NUMBER(DbxItem, arc.endAngle, 4 + 24),
             NUMBER(DbxItem, arc.layerId, 4 + 48),
             NUMBER(DbxItem, component.originX, 1620 + 660),
             NUMBER(DbxItem, component.originY, 1620 + 664),
             NUMBER(DbxItem, component.rotation, 1620 + 684),
             NUMBER(DbxItem, component.isFlipped, 1620 + 704),
             NUMBER(DbxItem, line.startX, 5704 + 12),
             NUMBER(DbxItem, line.startY, 5704 + 16),
             NUMBER(DbxItem, line.endX, 5704 + 20),
             NUMBER(DbxItem, line.endY, 5704 + 24),
             NUMBER(DbxItem, line.layerId, 5704 + 48),
             NUMBER(DbxItem, pad.styleId, 6020 + 104),
             NUMBER(DbxItem, pad.x, 6020 + 108),
             NUMBER(DbxItem, pad.y, 6020 + 112),
             NUMBER(DbxItem, pad.pin.pinNumber, 6020 + 264),
             NUMBER(DbxItem, polygon.polygonId, 7616 + 0),
             NUMBER(DbxItem, polygon.polygonKind, 7616 + 8),
             NUMBER(DbxItem, polygon.cornerX1, 7616 + 12),
             NUMBER(DbxItem, polygon.cornerY1, 7616 + 16),
             NUMBER(DbxItem, polygon.cornerX2, 7616 + 20),
             NUMBER(DbxItem, polygon.cornerY2, 7616 + 24),
             NUMBER(DbxItem, polygon.layerId, 7616 + 32)},
            {TEXT(DbxItem, attribute.attrName, 64 + 4, 100), TEXT(DbxItem, attribute.attrValue, 64 + 104, 256),
             TEXT(DbxItem, component.refDes, 1620 + 4, 100), TEXT(DbxItem, component.compType, 1620 + 104, 100),
             TEXT(DbxItem, component.patternName, 1620 + 304, 100)}};
}

#undef NUMBER
#undef TEXT

// Assembles the number without wire::ReadI32, so an error in that helper cannot cancel itself out
// in the comparison. The bytes 01 02 03 F4 give 0xF4030201. The caller must leave four bytes from
// offset on.
std::int32_t LittleEndianAt(const std::vector<WireByte>& bytes, std::size_t offset) {
    std::uint32_t v = 0;
    // Widened to unsigned before the shift, since a byte of 0x80 or more moved up by 24 would
    // reach the sign bit of an int.
    for (std::size_t i = 0; i < 4; ++i) v |= std::uint32_t(bytes[offset + i]) << (8 * i);
    return static_cast<std::int32_t>(v);
}

// The text a field holds: its bytes up to the first NUL, or all of them.
std::string FieldText(const std::vector<WireByte>& bytes, std::size_t offset, std::size_t width) {
    std::string text;
    // Tests the bound before it reads the byte, so a full field at the end of the image is not
    // overrun. Blanks are kept, which means decoding must not trim either: random texts can begin
    // or end with one.
    for (std::size_t i = offset; i < offset + width && bytes[i] != 0; ++i) text.push_back(char(bytes[i]));
    return text;
}

enum class TextFill { FullWidth, Shorter };

// A wire image as a library might fill it: random bytes everywhere; each text field either full
// of non-NUL bytes, or a shorter text, its NUL, and random bytes after it.
template <typename Record>
std::vector<WireByte> RandomImage(std::mt19937& random, TextFill fill) {
    // Uses sizeof of the wire member, so the result has exactly the length that Decoded needs.
    std::vector<WireByte> bytes(sizeof(Record::wire));
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> textByte(1, 255);
    // Has to run before the text fields are laid over it, as these random bytes are what remains
    // behind a shorter text's NUL.
    for (WireByte& b : bytes) b = WireByte(anyByte(random));
    for (const auto& field : LayoutOf<Record>().texts) {
        std::size_t length = field.width;
        // At most width - 1, which leaves room for the NUL. A length of 0 is possible and puts the
        // NUL on the field's first byte.
        if (fill == TextFill::Shorter) length = std::uniform_int_distribution<std::size_t>(0, field.width - 1)(random);
        for (std::size_t i = 0; i < length; ++i) bytes[field.offset + i] = WireByte(textByte(random));
        if (length < field.width) bytes[field.offset + length] = 0;
    }
    return bytes;
}

template <typename Record>
std::vector<WireByte> ImageOf(const Record& record) {
    // Copies the stored image and encodes nothing, so after a change to named members EncodeWire
    // must be called first.
    return std::vector<WireByte>(record.wire.begin(), record.wire.end());
}

template <typename Record>
Record Decoded(const std::vector<WireByte>& bytes) {
    Record record;
    // The copy has no bounds check: bytes must be no longer than the record's image. It must come
    // before DecodeWire, which takes the named members from that image.
    std::copy(bytes.begin(), bytes.end(), record.wire.begin());
    DecodeWire(record);
    return record;
}

template <typename Record>
class RecordCodecTest : public ::testing::Test {};

using RecordKinds = ::testing::Types<DbxDesignInfo, DbxLayer, DbxItem, DbxComponent, DbxPad, DbxPadStyle, DbxPadShape,
                                     DbxAttribute, DbxPolyPoint>;
// Gives the typed tests readable names in place of type indexes. The last return catches whatever
// was not matched, so a new kind needs its own branch or it appears as DbxPolyPoint.
class RecordKindNames {
public:
    template <typename Record>
    static std::string GetName(int) {
        if (std::is_same_v<Record, DbxDesignInfo>) return "DbxDesignInfo";
        if (std::is_same_v<Record, DbxLayer>) return "DbxLayer";
        if (std::is_same_v<Record, DbxItem>) return "DbxItem";
        if (std::is_same_v<Record, DbxComponent>) return "DbxComponent";
        if (std::is_same_v<Record, DbxPad>) return "DbxPad";
        if (std::is_same_v<Record, DbxPadStyle>) return "DbxPadStyle";
        if (std::is_same_v<Record, DbxPadShape>) return "DbxPadShape";
        if (std::is_same_v<Record, DbxAttribute>) return "DbxAttribute";
        return "DbxPolyPoint";
    }
};
TYPED_TEST_SUITE(RecordCodecTest, RecordKinds, RecordKindNames);

TYPED_TEST(RecordCodecTest, DecodeReadsEveryNamedFieldAtItsOffset) {
    // A fixed seed makes a failure repeatable with the same standard library. The generator is
    // passed by reference, so the second image differs from the first.
    std::mt19937 random(7);
    for (TextFill fill : {TextFill::FullWidth, TextFill::Shorter}) {
        const std::vector<WireByte> bytes = RandomImage<TypeParam>(random, fill);
        TypeParam record = Decoded<TypeParam>(bytes);
        for (const auto& field : LayoutOf<TypeParam>().numbers) {
            EXPECT_EQ(field.get(record), LittleEndianAt(bytes, field.offset)) << field.name;
        }
        for (const auto& field : LayoutOf<TypeParam>().texts) {
            EXPECT_EQ(field.get(record), FieldText(bytes, field.offset, field.width)) << field.name;
            if (fill == TextFill::FullWidth) {
                // Guards the case without a NUL: a 100-byte field must give 100 characters,
                // neither losing the last one nor running on into the next field.
                EXPECT_EQ(field.get(record).size(), field.width) << field.name;
            }
        }
    }
}

TYPED_TEST(RecordCodecTest, DecodeThenEncodeGivesBackEveryByte) {
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        // Even rounds use full texts and odd rounds shorter ones, ten of each. The shorter ones
        // show that the bytes behind a NUL survive the trip.
        const TextFill fill = round % 2 == 0 ? TextFill::FullWidth : TextFill::Shorter;
        const std::vector<WireByte> bytes = RandomImage<TypeParam>(random, fill);
        TypeParam record = Decoded<TypeParam>(bytes);
        EncodeWire(record);
        ASSERT_EQ(ImageOf(record), bytes) << "round " << round;
    }
}

// Setting every named field and encoding changes those fields' bytes and nothing else; a text
// shorter than its field ends with a NUL and leaves the bytes after it alone, a longer one is cut.
TYPED_TEST(RecordCodecTest, EncodeWritesTheNamedFieldsAndNothingElse) {
    std::mt19937 random(13);
    const std::vector<WireByte> before = RandomImage<TypeParam>(random, TextFill::Shorter);
    TypeParam record = Decoded<TypeParam>(before);
    const Layout<TypeParam> layout = LayoutOf<TypeParam>();

    // Marks the bytes that encoding is allowed to change. What stays false is compared with the
    // old image at the end.
    std::vector<bool> named(before.size(), false);
    std::vector<std::int32_t> numbers;
    for (std::size_t i = 0; i < layout.numbers.size(); ++i) {
        const auto& field = layout.numbers[i];
        // Field 0 gets 0x81020304, field 1 gets 0x82030405 and so on, so both a swapped byte order
        // and two exchanged fields show up. The sum is unsigned because these values exceed the
        // range of a signed 32-bit number.
        numbers.push_back(std::int32_t(0x81020304u + 0x01010101u * std::uint32_t(i)));
        field.get(record) = numbers.back();
        for (std::size_t b = 0; b < 4; ++b) named[field.offset + b] = true;
    }
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < layout.texts.size(); ++i) {
        const auto& field = layout.texts[i];
        // Shorter, exact and too long in turn: for a width of 100 these are 3, 100 and 105
        // characters. A kind with a single text field tries just the first.
        const std::size_t lengths[] = {3, field.width, field.width + 5};
        texts.push_back(std::string(lengths[i % 3], char('A' + i)));
        field.get(record) = texts.back();
    }
    EncodeWire(record);
    const std::vector<WireByte> after = ImageOf(record);

    for (std::size_t i = 0; i < layout.numbers.size(); ++i) {
        EXPECT_EQ(LittleEndianAt(after, layout.numbers[i].offset), numbers[i]) << layout.numbers[i].name;
    }
    for (std::size_t i = 0; i < layout.texts.size(); ++i) {
        const auto& field = layout.texts[i];
        // What should arrive in the field: 105 characters sent to a width of 100 leave 100, and
        // shorter texts are untouched.
        const std::string sent = texts[i].substr(0, field.width);
        EXPECT_EQ(std::string(after.begin() + std::ptrdiff_t(field.offset),
                              after.begin() + std::ptrdiff_t(field.offset + sent.size())),
                  sent)
            << field.name;
        if (sent.size() < field.width) {
            EXPECT_EQ(after[field.offset + sent.size()], 0) << field.name;
        }
        // The <= takes in the NUL after the text, and the second condition stops at the field's
        // end when there is no room for one. For 3 characters in 100 bytes, positions 0 to 3 are
        // marked and 4 to 99 must keep their old content.
        for (std::size_t b = 0; b <= sent.size() && b < field.width; ++b) named[field.offset + b] = true;
    }
    for (std::size_t at = 0; at < after.size(); ++at) {
        if (!named[at]) {
            ASSERT_EQ(after[at], before[at]) << "byte " << at;
        }
    }
}

// A selected item's component block is a component record as it stands.
TEST(DbxItemTest, ComponentBlockIsAPlainCopyOfAComponent) {
    std::mt19937 random(17);
    const std::vector<WireByte> bytes = RandomImage<DbxItem>(random, TextFill::Shorter);
    const DbxItem item = Decoded<DbxItem>(bytes);
    // Copied out without another decode, so the nested block must already have its own image and
    // its named members filled by decoding the item.
    const DbxComponent component = item.component;
    EXPECT_EQ(ImageOf(component), std::vector<WireByte>(bytes.begin() + 1620, bytes.begin() + 1620 + 932));
    EXPECT_EQ(component.refDes, FieldText(bytes, 1620 + 4, 100));
    EXPECT_EQ(component.originX, LittleEndianAt(bytes, 1620 + 660));
}

TEST(DbxItemTest, EncodeCarriesABlockRecordIntoTheItem) {
    std::mt19937 random(19);
    const DbxComponent component = Decoded<DbxComponent>(RandomImage<DbxComponent>(random, TextFill::FullWidth));
    const DbxPad pad = Decoded<DbxPad>(RandomImage<DbxPad>(random, TextFill::Shorter));
    DbxItem item;
    // Both blocks are assigned whole, with their images. EncodeWire must gather these into the
    // item's image at 1620 and 6020, including bytes that no member names. The rest of the item is
    // not compared.
    item.component = component;
    item.pad = pad;
    EncodeWire(item);
    const std::vector<WireByte> after = ImageOf(item);
    EXPECT_EQ(std::vector<WireByte>(after.begin() + 1620, after.begin() + 1620 + 932), ImageOf(component));
    EXPECT_EQ(std::vector<WireByte>(after.begin() + 6020, after.begin() + 6020 + 484), ImageOf(pad));
}

}  // namespace
}  // namespace corvane
