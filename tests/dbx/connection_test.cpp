/*
 * Checks DbxConnection, the typed front of a DbxLibrary, by putting a recording library behind it.
 * A test sets the status and bytes the library is to answer with, makes typed calls on the
 * connection, and then reads m_calls to see which operation, arguments, context and record bytes
 * arrived. Separate suites cover the arguments of each operation, the refDes passed on from a
 * component, and the record handed from a First call to its Next calls. Random bytes stand in for
 * contexts and records, so lost or altered bytes show up.
 */
#include "dbx/connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace corvane {
namespace {

// How much of the context Begin() copies at each call; the tests fill the context with the same
// number of bytes.
constexpr std::size_t kContextBytes = 28;

// A DBX library that records every call: the operation, its number and text arguments, the
// context it was given and the record bytes it received. It answers with the next status and,
// when asked to, fills the record (and the context at open) with given bytes.
class RecordingLibrary final : public DbxLibrary {
public:
    // What one call looked like on arrival. The context and the record are copied before the
    // library writes its answer, so they show what the connection sent, not what it got back.
    struct Call {
        std::string operation;
        std::vector<std::int32_t> numbers;
        std::string text;  // a text argument up to its terminating NUL
        std::string raw;   // a layer name with the two bytes after it; a refDes with 101 bytes
        std::vector<WireByte> context;
        std::vector<WireByte> received;
    };

    // In the order of the calls. Begin() returns references into this vector, which the next call
    // can invalidate.
    std::vector<Call> m_calls;
    // Stays in force for all later calls until a test changes it.
    DbxStatus m_nextStatus = kDbxOk;
    std::vector<WireByte> m_fill;         // written into the next record when not empty
    std::vector<WireByte> m_contextFill;  // written into the context by TOpenDesign when not empty

    // Begin() runs before the fill, so the recorded context is the incoming one; the filled
    // context shows up only in the calls that follow. The fill must fit the caller's context
    // buffer.
    DbxStatus TOpenDesign(std::int32_t reserved, std::int32_t timeout, const char* applicationName,
                          WireByte* context) noexcept override {
        Call& call = Begin("TOpenDesign", context);
        call.numbers = {reserved, timeout};
        call.text = applicationName;
        if (!m_contextFill.empty()) std::copy(m_contextFill.begin(), m_contextFill.end(), context);
        return m_nextStatus;
    }
    // Keeps only the context and the name, as there is no record to exchange.
    DbxStatus TCloseDesign(WireByte* context, const char* name) noexcept override {
        Begin("TCloseDesign", context).text = name;
        return m_nextStatus;
    }
    // The number given to Exchange() is the size of the record in bytes. That many are read and,
    // with a fill set, written, so the connection must pass a buffer at least as long.
    DbxStatus TGetDesignInfo(WireByte* context, WireByte* designInfo) noexcept override {
        return Exchange(Begin("TGetDesignInfo", context), designInfo, 856);
    }
    DbxStatus TGetLayerByName(WireByte* context, const char* layerName, WireByte* layer) noexcept override {
        Call& call = Begin("TGetLayerByName", context);
        call.text = layerName;
        // Takes the name, its NUL and one byte beyond it, so the caller's buffer must go on for at
        // least one byte after the NUL.
        call.raw.assign(layerName, std::strlen(layerName) + 2);
        return Exchange(call, layer, 148);
    }
    DbxStatus TGetLayerById(WireByte* context, std::int32_t layerId, WireByte* layer) noexcept override {
        return Exchange(Begin("TGetLayerById", context, {layerId}), layer, 148);
    }
    // Item records have the same 9700 bytes whether they come from a layer, the selection or a
    // component.
    DbxStatus TGetFirstLayerItem(WireByte* context, std::int32_t layerId, WireByte* item) noexcept override {
        return Exchange(Begin("TGetFirstLayerItem", context, {layerId}), item, 9700);
    }
    // A Next call has no layer id to record: only the context and the record left by the previous
    // call say where the walk stands.
    DbxStatus TGetNextLayerItem(WireByte* context, WireByte* item) noexcept override {
        return Exchange(Begin("TGetNextLayerItem", context), item, 9700);
    }
    DbxStatus TGetFirstSelectedItem(WireByte* context, WireByte* item) noexcept override {
        return Exchange(Begin("TGetFirstSelectedItem", context), item, 9700);
    }
    DbxStatus TGetNextSelectedItem(WireByte* context, WireByte* item) noexcept override {
        return Exchange(Begin("TGetNextSelectedItem", context), item, 9700);
    }
    DbxStatus TGetFirstComponent(WireByte* context, WireByte* component) noexcept override {
        return Exchange(Begin("TGetFirstComponent", context), component, 932);
    }
    DbxStatus TGetNextComponent(WireByte* context, WireByte* component) noexcept override {
        return Exchange(Begin("TGetNextComponent", context), component, 932);
    }
    // The First calls for a component take its refDes; WithRefDes() adds it to the entry that
    // Begin() has just made, before Exchange() handles the record.
    DbxStatus TGetFirstCompPad(WireByte* context, const char* refDes, WireByte* pad) noexcept override {
        return Exchange(WithRefDes(Begin("TGetFirstCompPad", context), refDes), pad, 484);
    }
    DbxStatus TGetNextCompPad(WireByte* context, WireByte* pad) noexcept override {
        return Exchange(Begin("TGetNextCompPad", context), pad, 484);
    }
    DbxStatus TGetFirstCompItem(WireByte* context, const char* refDes, WireByte* item) noexcept override {
        return Exchange(WithRefDes(Begin("TGetFirstCompItem", context), refDes), item, 9700);
    }
    DbxStatus TGetNextCompItem(WireByte* context, WireByte* item) noexcept override {
        return Exchange(Begin("TGetNextCompItem", context), item, 9700);
    }
    DbxStatus TGetFirstCompAttribute(WireByte* context, const char* refDes, WireByte* attribute) noexcept override {
        return Exchange(WithRefDes(Begin("TGetFirstCompAttribute", context), refDes), attribute, 1212);
    }
    DbxStatus TGetNextCompAttribute(WireByte* context, WireByte* attribute) noexcept override {
        return Exchange(Begin("TGetNextCompAttribute", context), attribute, 1212);
    }
    DbxStatus TGetPadStyle(WireByte* context, std::int32_t styleId, WireByte* padStyle) noexcept override {
        return Exchange(Begin("TGetPadStyle", context, {styleId}), padStyle, 136);
    }
    // Recorded as style, then layer; the matching case uses 12 and 1, so swapped arguments would
    // be noticed.
    DbxStatus TGetPadShapeByLayer(WireByte* context, std::int32_t styleId, std::int32_t layerId,
                                  WireByte* padShape) noexcept override {
        return Exchange(Begin("TGetPadShapeByLayer", context, {styleId, layerId}), padShape, 104);
    }
    DbxStatus TGetFirstPolyPoint(WireByte* context, std::int32_t polygonId, WireByte* polyPoint) noexcept override {
        return Exchange(Begin("TGetFirstPolyPoint", context, {polygonId}), polyPoint, 320);
    }
    DbxStatus TGetNextPolyPoint(WireByte* context, WireByte* polyPoint) noexcept override {
        return Exchange(Begin("TGetNextPolyPoint", context), polyPoint, 320);
    }

private:
    // Starts the entry for a call and returns the stored element, so that the operation can add
    // its text and record bytes to it. Every operation calls this first, before anything is
    // written to the context. The reference holds only until the next call is recorded.
    Call& Begin(const char* operation, const WireByte* context, std::vector<std::int32_t> numbers = {}) {
        Call call;
        call.operation = operation;
        call.numbers = std::move(numbers);
        call.context.assign(context, context + kContextBytes);
        m_calls.push_back(std::move(call));
        return m_calls.back();
    }
    // Keeps the argument twice: `text` ends at the first NUL, while `raw` takes 101 bytes whatever
    // they hold. The caller's buffer must therefore have 101 readable bytes even for a short
    // refDes.
    static Call& WithRefDes(Call& call, const char* refDes) {
        call.text = refDes;
        call.raw.assign(refDes, 101);
        return call;
    }
    DbxStatus Exchange(Call& call, WireByte* record, std::size_t size) {
        // Must come before the fill; afterwards the bytes the connection sent would be
        // overwritten.
        call.received.assign(record, record + size);
        // With no fill set, the record goes back exactly as it came.
        if (!m_fill.empty()) {
            // A fill of the wrong size fails the test, and the smaller of the two sizes below
            // keeps the copy inside both buffers all the same.
            EXPECT_EQ(m_fill.size(), size) << call.operation;
            std::copy_n(m_fill.begin(), std::min(size, m_fill.size()), record);
        }
        return m_nextStatus;
    }
};

// One record of each kind, so that every case can have the same signature and pick the one it
// needs.
struct Records {
    DbxDesignInfo designInfo;
    DbxLayer layer;
    DbxItem item;
    DbxComponent component;
    DbxPad pad;
    DbxPadStyle padStyle;
    DbxPadShape padShape;
    DbxAttribute attribute;
    DbxPolyPoint polyPoint;
};

// The generator comes by reference, so successive calls give different bytes, while the fixed
// seeds in the tests repeat the same bytes in every run.
std::vector<WireByte> RandomBytes(std::mt19937& random, std::size_t size) {
    // The distribution is over int because the standard does not allow it over character types;
    // each value is narrowed afterwards.
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::vector<WireByte> bytes(size);
    for (WireByte& b : bytes) b = WireByte(anyByte(random));
    return bytes;
}

// `name` serves both as the expected operation and as the name of the test case. `numbers` and
// `text` are the arguments expected to arrive, left empty for operations that have none.
struct OperationCase {
    const char* name;
    std::function<DbxStatus(DbxConnection&, Records&)> call;
    std::vector<std::int32_t> numbers = {};
    std::string text = {};
};
class ConnectionOperationTest : public ::testing::TestWithParam<OperationCase> {};

// Each typed call reaches its own operation with its arguments in order and the context that
// TOpenDesign filled, and its status becomes the current one.
TEST_P(ConnectionOperationTest, PassesArgumentsAndKeepsTheStatus) {
    RecordingLibrary library;
    DbxConnection dbx(library);
    std::mt19937 random(3);
    // Random context bytes make it evident whether later calls pass on this context or one of
    // their own.
    library.m_contextFill = RandomBytes(random, kContextBytes);
    // The open answers 1 and the tested call 32145, so a status left over from the open cannot
    // pass for the new one.
    library.m_nextStatus = 1;
    ASSERT_EQ(dbx.TOpenDesign("pcb"), 1);
    ASSERT_EQ(dbx.status(), 1);

    Records records;
    // Read only by the three First calls for a component, whose cases expect "U7" as their text.
    records.component.refDes = "U7";
    library.m_nextStatus = 32145;
    EXPECT_EQ(GetParam().call(dbx, records), 32145);
    EXPECT_EQ(dbx.status(), 32145);

    // The open and the tested call, nothing else: the connection must not make calls of its own.
    ASSERT_EQ(library.m_calls.size(), 2u);
    const RecordingLibrary::Call& call = library.m_calls[1];
    EXPECT_EQ(call.operation, GetParam().name);
    EXPECT_EQ(call.numbers, GetParam().numbers);
    EXPECT_EQ(call.text, GetParam().text);
    // The case that opens a second time is left out, so nothing is required of the context it
    // passes.
    if (call.operation != "TOpenDesign") {
        EXPECT_EQ(call.context, library.m_contextFill);
    }
}

// In most cases the expected values are just the arguments of the lambda. TOpenDesign differs: it
// is given a name only, so the 0 and the 16000 must come from the connection itself. The layer id
// -4 must arrive with its sign, and the refDes "U7" is set on the component by the test body.
INSTANTIATE_TEST_SUITE_P(
    AllOperations, ConnectionOperationTest,
    ::testing::Values(
        OperationCase{
            "TOpenDesign", [](DbxConnection& c, Records&) { return c.TOpenDesign("PCB"); }, {0, 16000}, "PCB"},
        OperationCase{"TCloseDesign", [](DbxConnection& c, Records&) { return c.TCloseDesign(""); }, {}, ""},
        OperationCase{"TGetDesignInfo", [](DbxConnection& c, Records& r) { return c.TGetDesignInfo(r.designInfo); }},
        OperationCase{"TGetLayerByName",
                      [](DbxConnection& c, Records& r) { return c.TGetLayerByName("BOARD", r.layer); },
                      {},
                      "BOARD"},
        OperationCase{"TGetLayerById", [](DbxConnection& c, Records& r) { return c.TGetLayerById(21, r.layer); }, {21}},
        OperationCase{
            "TGetFirstLayerItem", [](DbxConnection& c, Records& r) { return c.TGetFirstLayerItem(-4, r.item); }, {-4}},
        OperationCase{"TGetNextLayerItem", [](DbxConnection& c, Records& r) { return c.TGetNextLayerItem(r.item); }},
        OperationCase{"TGetFirstSelectedItem",
                      [](DbxConnection& c, Records& r) { return c.TGetFirstSelectedItem(r.item); }},
        OperationCase{"TGetNextSelectedItem",
                      [](DbxConnection& c, Records& r) { return c.TGetNextSelectedItem(r.item); }},
        OperationCase{"TGetFirstComponent",
                      [](DbxConnection& c, Records& r) { return c.TGetFirstComponent(r.component); }},
        OperationCase{"TGetNextComponent",
                      [](DbxConnection& c, Records& r) { return c.TGetNextComponent(r.component); }},
        OperationCase{"TGetFirstCompPad",
                      [](DbxConnection& c, Records& r) { return c.TGetFirstCompPad(r.component, r.pad); },
                      {},
                      "U7"},
        OperationCase{"TGetNextCompPad", [](DbxConnection& c, Records& r) { return c.TGetNextCompPad(r.pad); }},
        OperationCase{"TGetFirstCompItem",
                      [](DbxConnection& c, Records& r) { return c.TGetFirstCompItem(r.component, r.item); },
                      {},
                      "U7"},
        OperationCase{"TGetNextCompItem", [](DbxConnection& c, Records& r) { return c.TGetNextCompItem(r.item); }},
        OperationCase{"TGetFirstCompAttribute",
                      [](DbxConnection& c, Records& r) { return c.TGetFirstCompAttribute(r.component, r.attribute); },
                      {},
                      "U7"},
        OperationCase{"TGetNextCompAttribute",
                      [](DbxConnection& c, Records& r) { return c.TGetNextCompAttribute(r.attribute); }},
        OperationCase{
            "TGetPadStyle", [](DbxConnection& c, Records& r) { return c.TGetPadStyle(12, r.padStyle); }, {12}},
        OperationCase{"TGetPadShapeByLayer",
                      [](DbxConnection& c, Records& r) { return c.TGetPadShapeByLayer(12, 1, r.padShape); },
                      {12, 1}},
        OperationCase{"TGetFirstPolyPoint",
                      [](DbxConnection& c, Records& r) { return c.TGetFirstPolyPoint(99, r.polyPoint); },
                      {99}},
        OperationCase{"TGetNextPolyPoint",
                      [](DbxConnection& c, Records& r) { return c.TGetNextPolyPoint(r.polyPoint); }}),
    [](const ::testing::TestParamInfo<OperationCase>& param) { return std::string(param.param.name); });

TEST(DbxConnectionTest, EveryCallSetsTheCurrentStatus) {
    RecordingLibrary library;
    DbxConnection dbx(library);
    Records records;
    // Before any call the status is already kDbxOk.
    EXPECT_EQ(dbx.status(), kDbxOk);
    // The row goes from failure to success and back again, so neither the first failure nor the
    // last success may stick. The value -1 covers a negative status.
    const DbxStatus statuses[] = {32102, kDbxOk, kDbxNoMoreItems, -1, kDbxOk};
    for (DbxStatus status : statuses) {
        library.m_nextStatus = status;
        dbx.TGetNextComponent(records.component);
        EXPECT_EQ(dbx.status(), status);
    }
    // A different operation must update the same status, not one kept for itself.
    library.m_nextStatus = 32104;
    dbx.TCloseDesign("");
    EXPECT_EQ(dbx.status(), 32104);
}

TEST(DbxConnectionTest, LayerNameIsFollowedByOneNul) {
    RecordingLibrary library;
    DbxConnection dbx(library);
    // a longer text argument first, so that a missing NUL would show its leftover bytes
    dbx.TOpenDesign("pcb application");
    DbxLayer layer;
    // The name has 7 characters, so the library records 9 bytes: the name, its NUL and the byte
    // after it.
    dbx.TGetLayerByName("MFGATTR", layer);
    ASSERT_EQ(library.m_calls.size(), 2u);
    EXPECT_EQ(library.m_calls[1].text, "MFGATTR");
    // the NUL that follows the name, then the end of the text
    EXPECT_EQ(library.m_calls[1].raw, std::string("MFGATTR\0\0", 9));
}

TEST(DbxConnectionTest, LayerRecordIsDecodedAfterTheCall) {
    RecordingLibrary library;
    DbxConnection dbx(library);
    // Zeros everywhere make the bytes set below the only content of the record, and its full size
    // satisfies the check in Exchange().
    library.m_fill.assign(148, 0);
    // The lowest byte of the id; with the three zero bytes after it, the id reads as 0x2A = 42,
    // least significant byte first.
    library.m_fill[0] = 0x2A;
    const char name[] = "BOARD";
    // Copies the five letters without their NUL; the zero that follows them in the record ends the
    // name.
    std::copy(name, name + 5, library.m_fill.begin() + 4);
    DbxLayer layer;
    dbx.TGetLayerByName("BOARD", layer);
    EXPECT_EQ(layer.layerId, 42);
    EXPECT_EQ(layer.layerName, "BOARD");
}

// Each field must have exactly 100 bytes, because the test compares it with the recorded bytes in
// full.
struct RefDesCase {
    const char* name;
    std::string field;  // the 100 bytes of refDes as the library fills them
};
class RefDesArgumentTest : public ::testing::TestWithParam<RefDesCase> {};

// A component walk fills the component; each per-component First call then passes its refDes
// field exactly as filled, bytes after a NUL included, with one more NUL after the 100 bytes.
TEST_P(RefDesArgumentTest, IsTheFilledFieldPlusANul) {
    std::mt19937 random(5);
    // The bytes around the refDes are random, so reading from the wrong offset or running past the
    // field would give a different argument.
    std::vector<WireByte> image = RandomBytes(random, 932);
    // The refDes starts 4 bytes into the component record.
    std::copy(GetParam().field.begin(), GetParam().field.end(), image.begin() + 4);

    RecordingLibrary library;
    DbxConnection dbx(library);
    Records records;
    library.m_fill = image;
    dbx.TGetFirstComponent(records.component);
    // The next calls exchange pads, items and attributes of other sizes; a fill still holding 932
    // bytes would fail the size check in Exchange().
    library.m_fill.clear();
    dbx.TGetFirstCompPad(records.component, records.pad);
    dbx.TGetFirstCompItem(records.component, records.item);
    dbx.TGetFirstCompAttribute(records.component, records.attribute);

    ASSERT_EQ(library.m_calls.size(), 4u);
    // Call 0 is the component walk, which has no refDes; the three calls after it must all carry
    // the same 101 bytes.
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(library.m_calls[i].raw, GetParam().field + '\0') << library.m_calls[i].operation;
    }
}

// In "short" a NUL follows "U12" and 96 letters come after it: cutting the field at the NUL would
// lose them. The length 4 is given because the text would otherwise end at its own NUL. In
// "full_width" the field has no NUL at all, so only the added one ends the text.
INSTANTIATE_TEST_SUITE_P(Fields, RefDesArgumentTest,
                         ::testing::Values(RefDesCase{"short", std::string("U12\0", 4) + std::string(96, 'x')},
                                           RefDesCase{"blank_padded", "C3" + std::string(98, ' ')},
                                           RefDesCase{"full_width", std::string(100, 'R')},
                                           RefDesCase{"empty", std::string(100, '\0')}),
                         [](const ::testing::TestParamInfo<RefDesCase>& param) {
                             return std::string(param.param.name);
                         });

// `size` must equal the record size that the recording library uses for both calls, or the check
// in Exchange() fails.
struct WalkCase {
    const char* name;
    std::size_t size;
    std::function<void(DbxConnection&, Records&)> first;
    std::function<void(DbxConnection&, Records&)> next;
};
class ListWalkTest : public ::testing::TestWithParam<WalkCase> {};

// The record a Next call receives is, byte for byte, the one the previous call left.
TEST_P(ListWalkTest, NextReceivesTheBytesThePreviousCallLeft) {
    std::mt19937 random(9);
    RecordingLibrary library;
    DbxConnection dbx(library);
    Records records;
    std::vector<std::vector<WireByte>> filled;
    // Step 0 makes the First call and steps 1 and 2 make Next calls on the same record, each
    // answered with fresh random bytes.
    for (int step = 0; step < 3; ++step) {
        filled.push_back(RandomBytes(random, GetParam().size));
        library.m_fill = filled.back();
        (step == 0 ? GetParam().first : GetParam().next)(dbx, records);
    }
    ASSERT_EQ(library.m_calls.size(), 3u);
    // Each entry holds the bytes as they arrived, before that call's own fill, so call 1 must show
    // fill 0 and call 2 fill 1. The last fill is not compared, as no call follows it.
    EXPECT_EQ(library.m_calls[1].received, filled[0]);
    EXPECT_EQ(library.m_calls[2].received, filled[1]);
}

// The layer id 3 and the polygon id 8 play no part in the comparison, nor does the component in
// the Comp walks; only the record passed along counts. Because its bytes are random, the typed
// records must give back even those bytes that do not form sensible values.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListWalkTest,
    ::testing::Values(
        WalkCase{"LayerItems", 9700, [](DbxConnection& c, Records& r) { c.TGetFirstLayerItem(3, r.item); },
                 [](DbxConnection& c, Records& r) { c.TGetNextLayerItem(r.item); }},
        WalkCase{"SelectedItems", 9700, [](DbxConnection& c, Records& r) { c.TGetFirstSelectedItem(r.item); },
                 [](DbxConnection& c, Records& r) { c.TGetNextSelectedItem(r.item); }},
        WalkCase{"Components", 932, [](DbxConnection& c, Records& r) { c.TGetFirstComponent(r.component); },
                 [](DbxConnection& c, Records& r) { c.TGetNextComponent(r.component); }},
        WalkCase{"CompPads", 484, [](DbxConnection& c, Records& r) { c.TGetFirstCompPad(r.component, r.pad); },
                 [](DbxConnection& c, Records& r) { c.TGetNextCompPad(r.pad); }},
        WalkCase{"CompItems", 9700, [](DbxConnection& c, Records& r) { c.TGetFirstCompItem(r.component, r.item); },
                 [](DbxConnection& c, Records& r) { c.TGetNextCompItem(r.item); }},
        WalkCase{"CompAttributes", 1212,
                 [](DbxConnection& c, Records& r) { c.TGetFirstCompAttribute(r.component, r.attribute); },
                 [](DbxConnection& c, Records& r) { c.TGetNextCompAttribute(r.attribute); }},
        WalkCase{"PolyPoints", 320, [](DbxConnection& c, Records& r) { c.TGetFirstPolyPoint(8, r.polyPoint); },
                 [](DbxConnection& c, Records& r) { c.TGetNextPolyPoint(r.polyPoint); }}),
    [](const ::testing::TestParamInfo<WalkCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace corvane
