#include "standin/standin_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dbx/connection.h"
#include "standin/design_loader.h"

namespace corvane {
namespace {

// A small board: an outline on BOARD, a mounting pad, a thickness attribute, a silk polygon,
// an item of a type no consumer reads, and two components, one with every list filled.
constexpr const char* kFixture = R"({
  "designFile": "C:\\PCB\\DEMO.PCB",
  "relativeOrigin": [100000, -200000],
  "layers": [
    {"id": 1, "name": "TOP"},
    {"id": 3, "name": "BOARD"},
    {"id": 6, "name": "TOP SILK"},
    {"id": 10, "name": "MFGATTR"}
  ],
  "padStyles": [
    {"id": 1, "name": "P:EX60Y60D35", "holeDiameter": 88900, "type": 2, "shapeType": 1},
    {"id": 2, "name": "MTG125", "holeDiameter": 317500, "shapeType": 10}
  ],
  "items": [
    {"type": "line", "layer": 3, "start": [0, 0], "end": [10000000, 0]},
    {"type": "pad", "style": 2, "at": [500000, 600000], "pin": 0},
    {"type": "arc", "layer": 3, "center": [5000000, 4000000], "radius": 300000, "startAngle": 0, "endAngle": 0},
    {"type": "attribute", "layer": 10, "name": "BOARD THICKNESS", "value": "1.6mm"},
    {"type": "polygon", "layer": 6, "kind": 3, "points": [[10, 20], [30, -5], [0, 40]]},
    {"type": "other", "layer": 3, "itemType": 12},
    {"type": "line", "layer": 3, "start": [10000000, 0], "end": [10000000, 8000000]}
  ],
  "components": [
    {"refDes": "U1", "type": "7400", "pattern": "DIP14", "at": [3000000, 4000000], "rotation": 900, "flipped": 1,
     "attributes": [{"name": "COMPONENTHEIGHT", "value": "5mm"}, {"name": "VALUE", "value": "7400"}],
     "pads": [{"style": 1, "at": [3000000, 4000000], "pin": 1}, {"style": 7, "at": [3000000, 4254000], "pin": 2}],
     "items": [
       {"type": "line", "layer": 6, "start": [1, 2], "end": [3, 4]},
       {"type": "polygon", "layer": 6, "kind": 0, "points": [[5, 6], [7, 8]], "corners": [0, 0, 9, 9]}
     ]},
    {"refDes": "R1", "type": "RES", "pattern": "0805", "at": [10, 20]}
  ],
  "selection": [{"item": 1}, {"component": "U1"}]
})";

constexpr DbxStatus kNoConnection = 32105;
constexpr DbxStatus kItemNotFound = 32141;
constexpr DbxStatus kGetFirstNotCalled = 32145;
constexpr DbxStatus kInvalidPadstyle = 32178;
constexpr DbxStatus kComponentNotFound = 32215;
constexpr DbxStatus kLayerNotFound = 32216;
constexpr DbxStatus kNameTooLong = 32236;

Design Fixture() { return ParseDesignDescription(kFixture, "fixture.json"); }

template <typename Record>
Record Filled(WireByte byte) {
    Record record;
    record.wire.fill(byte);
    DecodeWire(record);
    return record;
}

class StandinTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(dbx.TOpenDesign("pcb"), kDbxOk); }

    // The free items of a layer as "type:layer" words, the way a layer walk returns them.
    std::vector<std::string> LayerWalk(std::int32_t layerId) {
        std::vector<std::string> out;
        DbxItem item;
        for (DbxStatus s = dbx.TGetFirstLayerItem(layerId, item); s == kDbxOk; s = dbx.TGetNextLayerItem(item)) {
            out.push_back(std::to_string(item.itemType));
        }
        EXPECT_EQ(dbx.status(), kDbxNoMoreItems);
        return out;
    }

    StandinLibrary library{Fixture()};
    DbxConnection dbx{library};
};

TEST_F(StandinTest, DesignInfoReportsTheFileAndTheRelativeOrigin) {
    DbxDesignInfo info = Filled<DbxDesignInfo>(0xEE);
    ASSERT_EQ(dbx.TGetDesignInfo(info), kDbxOk);
    EXPECT_EQ(info.designFile, "C:\\PCB\\DEMO.PCB");
    EXPECT_EQ(info.relOriginX, 100000);
    EXPECT_EQ(info.relOriginY, -200000);
    // The whole record is written: the fields no one reads come back zero.
    EXPECT_TRUE(std::all_of(info.wire.begin() + 100, info.wire.begin() + 840, [](WireByte b) { return b == 0; }));
}

TEST_F(StandinTest, OpenAgainWhileConnectedSucceeds) {
    EXPECT_EQ(dbx.TOpenDesign("PCB"), kDbxOk);
    DbxDesignInfo info;
    EXPECT_EQ(dbx.TGetDesignInfo(info), kDbxOk);
}

TEST_F(StandinTest, LayersAreFoundByExactNameAndById) {
    DbxLayer layer;
    ASSERT_EQ(dbx.TGetLayerByName("TOP SILK", layer), kDbxOk);
    EXPECT_EQ(layer.layerId, 6);
    EXPECT_EQ(layer.layerName, "TOP SILK");
    ASSERT_EQ(dbx.TGetLayerById(10, layer), kDbxOk);
    EXPECT_EQ(layer.layerName, "MFGATTR");
    EXPECT_EQ(layer.layerId, 10);

    DbxLayer untouched = Filled<DbxLayer>(0xEE);
    const auto before = untouched.wire;
    EXPECT_EQ(dbx.TGetLayerByName("top silk", untouched), kLayerNotFound);
    EXPECT_EQ(dbx.TGetLayerByName("BOARD ", untouched), kLayerNotFound);
    EXPECT_EQ(dbx.TGetLayerById(99, untouched), kLayerNotFound);
    EXPECT_EQ(untouched.wire, before);
}

TEST_F(StandinTest, LayerWalkGivesTheLayersFreeItemsInFileOrder) {
    EXPECT_EQ(LayerWalk(3), (std::vector<std::string>{"5", "7", "12", "5"}));
    EXPECT_EQ(LayerWalk(0), (std::vector<std::string>{"3"}));
    EXPECT_EQ(LayerWalk(10), (std::vector<std::string>{"14"}));
    // The component's silk items are on layer 6 too, but only the free polygon is walked.
    EXPECT_EQ(LayerWalk(6), (std::vector<std::string>{"8"}));
    EXPECT_EQ(LayerWalk(42), std::vector<std::string>{});
}

TEST_F(StandinTest, LayerItemsCarryTheirBlocks) {
    DbxItem item;
    ASSERT_EQ(dbx.TGetFirstLayerItem(3, item), kDbxOk);
    EXPECT_EQ(item.itemType, kItemLine);
    EXPECT_EQ(item.line.startX, 0);
    EXPECT_EQ(item.line.endX, 10000000);
    EXPECT_EQ(item.line.layerId, 3);
    ASSERT_EQ(dbx.TGetNextLayerItem(item), kDbxOk);
    EXPECT_EQ(item.itemType, kItemArc);
    EXPECT_EQ(item.arc.centerX, 5000000);
    EXPECT_EQ(item.arc.centerY, 4000000);
    EXPECT_EQ(item.arc.radius, 300000);
    EXPECT_EQ(item.arc.startAngle, item.arc.endAngle);
    EXPECT_EQ(item.arc.layerId, 3);
    EXPECT_EQ(item.line.layerId, 0);  // only the item's own block is filled

    ASSERT_EQ(dbx.TGetFirstLayerItem(0, item), kDbxOk);
    EXPECT_EQ(item.pad.styleId, 2);
    EXPECT_EQ(item.pad.x, 500000);
    EXPECT_EQ(item.pad.y, 600000);
    EXPECT_EQ(item.pad.pin.pinNumber, 0);

    ASSERT_EQ(dbx.TGetFirstLayerItem(10, item), kDbxOk);
    EXPECT_EQ(item.attribute.attrName, "BOARD THICKNESS");
    EXPECT_EQ(item.attribute.attrValue, "1.6mm");

    ASSERT_EQ(dbx.TGetFirstLayerItem(6, item), kDbxOk);
    EXPECT_EQ(item.polygon.polygonKind, 3);
    EXPECT_EQ(item.polygon.layerId, 6);
    EXPECT_EQ(item.polygon.cornerX1, 0);
    EXPECT_EQ(item.polygon.cornerY1, -5);
    EXPECT_EQ(item.polygon.cornerX2, 30);
    EXPECT_EQ(item.polygon.cornerY2, 40);
}

TEST_F(StandinTest, PolygonVerticesComeInOrder) {
    DbxItem item;
    ASSERT_EQ(dbx.TGetFirstLayerItem(6, item), kDbxOk);
    std::vector<std::pair<int, int>> points;
    DbxPolyPoint point;
    for (DbxStatus s = dbx.TGetFirstPolyPoint(item.polygon.polygonId, point); s == kDbxOk;
         s = dbx.TGetNextPolyPoint(point)) {
        points.emplace_back(point.x, point.y);
    }
    EXPECT_EQ(dbx.status(), kDbxNoMoreItems);
    EXPECT_EQ(points, (std::vector<std::pair<int, int>>{{10, 20}, {30, -5}, {0, 40}}));

    for (std::int32_t unknown : {0, -1, 3, 1000}) {
        EXPECT_EQ(dbx.TGetFirstPolyPoint(unknown, point), kItemNotFound) << unknown;
    }
}

TEST_F(StandinTest, ComponentWalkGivesEveryComponentInOrder) {
    DbxComponent component;
    ASSERT_EQ(dbx.TGetFirstComponent(component), kDbxOk);
    EXPECT_EQ(component.refDes, "U1");
    EXPECT_EQ(component.compType, "7400");
    EXPECT_EQ(component.patternName, "DIP14");
    EXPECT_EQ(component.originX, 3000000);
    EXPECT_EQ(component.originY, 4000000);
    EXPECT_EQ(component.rotation, 900);
    EXPECT_EQ(component.isFlipped, 1);
    ASSERT_EQ(dbx.TGetNextComponent(component), kDbxOk);
    EXPECT_EQ(component.refDes, "R1");
    EXPECT_EQ(component.rotation, 0);
    EXPECT_EQ(component.isFlipped, 0);
    const auto last = component.wire;
    EXPECT_EQ(dbx.TGetNextComponent(component), kDbxNoMoreItems);
    EXPECT_EQ(component.wire, last);
    EXPECT_EQ(dbx.TGetNextComponent(component), kDbxNoMoreItems);
}

TEST_F(StandinTest, ComponentListsFollowTheRefDes) {
    DbxComponent u1;
    ASSERT_EQ(dbx.TGetFirstComponent(u1), kDbxOk);

    DbxPad pad;
    ASSERT_EQ(dbx.TGetFirstCompPad(u1, pad), kDbxOk);
    EXPECT_EQ(pad.styleId, 1);
    EXPECT_EQ(pad.x, 3000000);
    EXPECT_EQ(pad.pin.pinNumber, 1);
    ASSERT_EQ(dbx.TGetNextCompPad(pad), kDbxOk);
    EXPECT_EQ(pad.styleId, 7);
    EXPECT_EQ(pad.y, 4254000);
    EXPECT_EQ(pad.pin.pinNumber, 2);
    EXPECT_EQ(dbx.TGetNextCompPad(pad), kDbxNoMoreItems);

    DbxAttribute attribute;
    ASSERT_EQ(dbx.TGetFirstCompAttribute(u1, attribute), kDbxOk);
    EXPECT_EQ(attribute.attrName, "COMPONENTHEIGHT");
    EXPECT_EQ(attribute.attrValue, "5mm");
    ASSERT_EQ(dbx.TGetNextCompAttribute(attribute), kDbxOk);
    EXPECT_EQ(attribute.attrName, "VALUE");
    EXPECT_EQ(dbx.TGetNextCompAttribute(attribute), kDbxNoMoreItems);

    DbxItem item;
    ASSERT_EQ(dbx.TGetFirstCompItem(u1, item), kDbxOk);
    EXPECT_EQ(item.itemType, kItemLine);
    EXPECT_EQ(item.line.endY, 4);
    ASSERT_EQ(dbx.TGetNextCompItem(item), kDbxOk);
    EXPECT_EQ(item.itemType, kItemPolygon);
    EXPECT_EQ(item.polygon.cornerX2, 9);  // corners as given, not as the points span
    DbxPolyPoint point;
    ASSERT_EQ(dbx.TGetFirstPolyPoint(item.polygon.polygonId, point), kDbxOk);
    EXPECT_EQ(point.x, 5);
    EXPECT_EQ(dbx.TGetNextCompItem(item), kDbxNoMoreItems);

    DbxComponent r1 = u1;
    ASSERT_EQ(dbx.TGetNextComponent(r1), kDbxOk);
    EXPECT_EQ(dbx.TGetFirstCompPad(r1, pad), kDbxNoMoreItems);
    EXPECT_EQ(dbx.TGetFirstCompAttribute(r1, attribute), kDbxNoMoreItems);
    EXPECT_EQ(dbx.TGetFirstCompItem(r1, item), kDbxNoMoreItems);

    DbxComponent unknown;
    unknown.refDes = "U9";
    EXPECT_EQ(dbx.TGetFirstCompPad(unknown, pad), kComponentNotFound);
    EXPECT_EQ(dbx.TGetFirstCompAttribute(unknown, attribute), kComponentNotFound);
    EXPECT_EQ(dbx.TGetFirstCompItem(unknown, item), kComponentNotFound);
}

// A board may give two components one refDes (a KiCad board allows it): the refDes then names
// the first, also right after the walk has answered with the second. A record kept from
// earlier in the walk still finds its own component.
TEST(StandinRefDesTest, ASharedRefDesNamesTheFirstComponent) {
    Design design = ParseDesignDescription(
        R"({"components": [
              {"refDes": "R1", "type": "T", "pattern": "P", "at": [0, 0],
               "pads": [{"style": 1, "at": [1, 1], "pin": 1}]},
              {"refDes": "R2", "type": "T", "pattern": "P", "at": [0, 0],
               "pads": [{"style": 1, "at": [2, 2], "pin": 1}]},
              {"refDes": "R3", "type": "T", "pattern": "P", "at": [0, 0],
               "pads": [{"style": 1, "at": [3, 3], "pin": 1}]}
            ]})",
        "t.json");
    // As a KiCad board gives it: the index built over components of which two share a refDes.
    design.components[1].refDes = "R1";
    design.componentByRefDes = ComponentIndex{};
    for (std::uint32_t i = 0; i < design.components.size(); ++i) design.componentByRefDes.add(i, design.components);
    StandinLibrary library(std::move(design));
    DbxConnection dbx(library);
    ASSERT_EQ(dbx.TOpenDesign("pcb"), kDbxOk);

    DbxComponent first;
    ASSERT_EQ(dbx.TGetFirstComponent(first), kDbxOk);
    DbxComponent second = first;
    ASSERT_EQ(dbx.TGetNextComponent(second), kDbxOk);
    EXPECT_EQ(second.refDes, "R1");
    DbxPad pad;
    ASSERT_EQ(dbx.TGetFirstCompPad(second, pad), kDbxOk);
    EXPECT_EQ(pad.x, 1);

    DbxComponent third = second;
    ASSERT_EQ(dbx.TGetNextComponent(third), kDbxOk);
    ASSERT_EQ(dbx.TGetFirstCompPad(first, pad), kDbxOk);
    EXPECT_EQ(pad.x, 1);
    ASSERT_EQ(dbx.TGetFirstCompPad(third, pad), kDbxOk);
    EXPECT_EQ(pad.x, 3);
}

// A design's texts are UTF-8: one longer than its field is served cut at the last whole
// character that fits (2-, 3- and 4-byte characters at the edge), and the component is still
// found by the refDes as the field carries it.
TEST(StandinTextTest, ALongTextIsCutAtTheLastWholeCharacter) {
    const std::string r99(99, 'R');
    const std::string t99(99, 'T');
    const std::string p98(98, 'P');
    const std::string v255(255, 'V');
    Design design = ParseDesignDescription(R"({"components": [{"refDes": ")" + r99 + "\xc3\xa9" + R"(", "type": ")" +
                                               t99 + "\xe2\x82\xac" + R"(",
              "pattern": ")" + p98 + "\xf0\x9d\x84\x9e" +
                                               R"(", "at": [0, 0],
              "attributes": [{"name": "NOTE", "value": ")" +
                                               v255 + "\xc3\xa9" + R"("}],
              "pads": [{"style": 1, "at": [7, 7], "pin": 1}]}]})",
                                           "t.json");
    StandinLibrary library(std::move(design));
    DbxConnection dbx(library);
    ASSERT_EQ(dbx.TOpenDesign("pcb"), kDbxOk);

    DbxComponent component;
    ASSERT_EQ(dbx.TGetFirstComponent(component), kDbxOk);
    EXPECT_EQ(component.refDes, r99);
    EXPECT_EQ(component.compType, t99);
    EXPECT_EQ(component.patternName, p98);
    DbxPad pad;
    ASSERT_EQ(dbx.TGetFirstCompPad(component, pad), kDbxOk);
    EXPECT_EQ(pad.x, 7);
    DbxAttribute attribute;
    ASSERT_EQ(dbx.TGetFirstCompAttribute(component, attribute), kDbxOk);
    EXPECT_EQ(attribute.attrValue, v255);
}

TEST_F(StandinTest, PadStylesAndShapes) {
    DbxPadStyle style;
    ASSERT_EQ(dbx.TGetPadStyle(1, style), kDbxOk);
    EXPECT_EQ(style.styleName, "P:EX60Y60D35");
    EXPECT_EQ(style.holeDiameter, 88900);
    EXPECT_EQ(style.styleType, 2);
    ASSERT_EQ(dbx.TGetPadStyle(2, style), kDbxOk);
    EXPECT_EQ(style.styleType, 0);

    DbxPadShape shape;
    ASSERT_EQ(dbx.TGetPadShapeByLayer(2, 1, shape), kDbxOk);
    EXPECT_EQ(shape.shapeType, 10);
    ASSERT_EQ(dbx.TGetPadShapeByLayer(1, 1, shape), kDbxOk);
    EXPECT_EQ(shape.shapeType, 1);

    // Style 7 is used by a pad of U1 but not defined.
    DbxPadStyle untouchedStyle = Filled<DbxPadStyle>(0xEE);
    DbxPadShape untouchedShape = Filled<DbxPadShape>(0xEE);
    const auto styleBefore = untouchedStyle.wire;
    const auto shapeBefore = untouchedShape.wire;
    EXPECT_EQ(dbx.TGetPadStyle(7, untouchedStyle), kInvalidPadstyle);
    EXPECT_EQ(dbx.TGetPadShapeByLayer(7, 1, untouchedShape), kInvalidPadstyle);
    EXPECT_EQ(untouchedStyle.wire, styleBefore);
    EXPECT_EQ(untouchedShape.wire, shapeBefore);
}

TEST_F(StandinTest, SelectionGivesFreeItemsAndComponentsInOrder) {
    DbxItem item;
    ASSERT_EQ(dbx.TGetFirstSelectedItem(item), kDbxOk);
    EXPECT_EQ(item.itemType, kItemPad);
    EXPECT_EQ(item.pad.styleId, 2);
    ASSERT_EQ(dbx.TGetNextSelectedItem(item), kDbxOk);
    EXPECT_EQ(item.itemType, kItemComponent);
    EXPECT_EQ(item.component.refDes, "U1");
    EXPECT_EQ(item.component.rotation, 900);
    EXPECT_EQ(dbx.TGetNextSelectedItem(item), kDbxNoMoreItems);

    // The component block is a DbxComponent: a plain copy serves the component's lists.
    DbxComponent component;
    ASSERT_EQ(dbx.TGetFirstSelectedItem(item), kDbxOk);
    ASSERT_EQ(dbx.TGetNextSelectedItem(item), kDbxOk);
    std::memcpy(component.wire.data(), &item.wire[wire::kComponentBlock], wire::kComponentSize);
    DecodeWire(component);
    DbxPad pad;
    EXPECT_EQ(dbx.TGetFirstCompPad(component, pad), kDbxOk);
}

TEST_F(StandinTest, EmptySelectionAndEmptyDesignEndAtOnce) {
    StandinLibrary empty(ParseDesignDescription("{}", "empty.json"));
    DbxConnection emptyDbx(empty);
    ASSERT_EQ(emptyDbx.TOpenDesign("pcb"), kDbxOk);
    DbxItem item;
    DbxComponent component;
    EXPECT_EQ(emptyDbx.TGetFirstSelectedItem(item), kDbxNoMoreItems);
    EXPECT_EQ(emptyDbx.TGetFirstComponent(component), kDbxNoMoreItems);
    EXPECT_EQ(emptyDbx.TGetFirstLayerItem(0, item), kDbxNoMoreItems);
}

TEST_F(StandinTest, SetSelectedComponentsReplacesTheSelection) {
    library.setSelectedComponents({"R1", "U1"});
    DbxItem item;
    std::vector<std::string> refDes;
    for (DbxStatus s = dbx.TGetFirstSelectedItem(item); s == kDbxOk; s = dbx.TGetNextSelectedItem(item)) {
        EXPECT_EQ(item.itemType, kItemComponent);
        refDes.push_back(item.component.refDes);
    }
    EXPECT_EQ(refDes, (std::vector<std::string>{"R1", "U1"}));

    try {
        library.setSelectedComponents({"U1", "C7"});
        FAIL() << "no error";
    } catch (const DesignError& e) {
        EXPECT_STREQ(e.what(), "fixture.json: selection: no component \"C7\"");
    }
    ASSERT_EQ(library.design().selection.size(), 2u);
    EXPECT_EQ(library.design().selection[0].index, 1u);  // still R1, U1
}

// --- Nested walks -------------------------------------------------------------------------

TEST_F(StandinTest, ComponentWalkCarriesOnAroundItsInnerWalks) {
    std::vector<std::string> seen;
    DbxComponent component;
    DbxPad pad;
    DbxAttribute attribute;
    DbxItem item;
    DbxPolyPoint point;
    for (DbxStatus s = dbx.TGetFirstComponent(component); s == kDbxOk; s = dbx.TGetNextComponent(component)) {
        seen.push_back(component.refDes);
        // Interleaved: one step of each inner walk at a time.
        DbxStatus padStatus = dbx.TGetFirstCompPad(component, pad);
        DbxStatus attributeStatus = dbx.TGetFirstCompAttribute(component, attribute);
        DbxStatus itemStatus = dbx.TGetFirstCompItem(component, item);
        while (padStatus == kDbxOk || attributeStatus == kDbxOk || itemStatus == kDbxOk) {
            if (padStatus == kDbxOk) {
                seen.push_back("pin" + std::to_string(pad.pin.pinNumber));
                padStatus = dbx.TGetNextCompPad(pad);
            }
            if (attributeStatus == kDbxOk) {
                seen.push_back(attribute.attrName);
                attributeStatus = dbx.TGetNextCompAttribute(attribute);
            }
            if (itemStatus == kDbxOk) {
                seen.push_back("item" + std::to_string(item.itemType));
                if (item.itemType == kItemPolygon) {
                    for (DbxStatus p = dbx.TGetFirstPolyPoint(item.polygon.polygonId, point); p == kDbxOk;
                         p = dbx.TGetNextPolyPoint(point)) {
                        seen.push_back("vertex");
                    }
                }
                itemStatus = dbx.TGetNextCompItem(item);
            }
        }
        EXPECT_EQ(padStatus, kDbxNoMoreItems);
        EXPECT_EQ(attributeStatus, kDbxNoMoreItems);
        EXPECT_EQ(itemStatus, kDbxNoMoreItems);
    }
    EXPECT_EQ(dbx.status(), kDbxNoMoreItems);
    EXPECT_EQ(seen, (std::vector<std::string>{"U1", "pin1", "COMPONENTHEIGHT", "item5", "pin2", "VALUE", "item8",
                                              "vertex", "vertex", "R1"}));
}

TEST_F(StandinTest, SecondItemRecordWalksComponentItemsInsideTheSelectionWalk) {
    library.setSelectedComponents({"U1", "R1"});
    std::vector<std::string> seen;
    DbxItem selected;
    DbxItem inner;
    for (DbxStatus s = dbx.TGetFirstSelectedItem(selected); s == kDbxOk; s = dbx.TGetNextSelectedItem(selected)) {
        seen.push_back(selected.component.refDes);
        for (DbxStatus i = dbx.TGetFirstCompItem(selected.component, inner); i == kDbxOk;
             i = dbx.TGetNextCompItem(inner)) {
            seen.push_back(std::to_string(inner.itemType));
        }
    }
    EXPECT_EQ(dbx.status(), kDbxNoMoreItems);
    EXPECT_EQ(seen, (std::vector<std::string>{"U1", "5", "8", "R1"}));
}

// The editor never reports one component as selected twice.
TEST_F(StandinTest, AComponentSelectedTwiceIsRefused) {
    library.setSelectedComponents({"R1"});
    EXPECT_THROW(library.setSelectedComponents({"U1", "R1", "U1"}), DesignError);
    DbxItem selected;
    ASSERT_EQ(dbx.TGetFirstSelectedItem(selected), kDbxOk);
    EXPECT_EQ(std::string(selected.component.refDes), "R1");
    EXPECT_EQ(dbx.TGetNextSelectedItem(selected), kDbxNoMoreItems);
}

// --- Cursors ------------------------------------------------------------------------------

TEST_F(StandinTest, NextWithoutAValidCursorAnswersGetFirstNotCalled) {
    DbxItem item;
    DbxComponent component;
    DbxPad pad;
    DbxAttribute attribute;
    DbxPolyPoint point;
    EXPECT_EQ(dbx.TGetNextLayerItem(item), kGetFirstNotCalled);
    EXPECT_EQ(dbx.TGetNextSelectedItem(item), kGetFirstNotCalled);
    EXPECT_EQ(dbx.TGetNextCompItem(item), kGetFirstNotCalled);
    EXPECT_EQ(dbx.TGetNextComponent(component), kGetFirstNotCalled);
    EXPECT_EQ(dbx.TGetNextCompPad(pad), kGetFirstNotCalled);
    EXPECT_EQ(dbx.TGetNextCompAttribute(attribute), kGetFirstNotCalled);
    EXPECT_EQ(dbx.TGetNextPolyPoint(point), kGetFirstNotCalled);

    // A record continues only the kind of walk that filled it, though the key of this layer
    // walk, 0, would also name the selection and the first component.
    ASSERT_EQ(dbx.TGetFirstLayerItem(0, item), kDbxOk);
    EXPECT_EQ(dbx.TGetNextSelectedItem(item), kGetFirstNotCalled);
    EXPECT_EQ(dbx.TGetNextCompItem(item), kGetFirstNotCalled);
    ASSERT_EQ(dbx.TGetFirstSelectedItem(item), kDbxOk);
    EXPECT_EQ(dbx.TGetNextLayerItem(item), kGetFirstNotCalled);
}

TEST_F(StandinTest, ARecordWhoseUnreadBytesWereNotCarriedThroughStopsTheWalk) {
    DbxComponent component;
    ASSERT_EQ(dbx.TGetFirstComponent(component), kDbxOk);
    DbxComponent rebuilt;  // the same named fields, fresh unread bytes
    rebuilt.refDes = component.refDes;
    rebuilt.originX = component.originX;
    EXPECT_EQ(dbx.TGetNextComponent(rebuilt), kGetFirstNotCalled);

    DbxItem item;
    ASSERT_EQ(dbx.TGetFirstLayerItem(3, item), kDbxOk);
    item.wire[9500] ^= 1;  // a word of the cursor
    EXPECT_EQ(dbx.TGetNextLayerItem(item), kGetFirstNotCalled);
}

TEST_F(StandinTest, SuccessfulAnswersWriteTheWholeRecord) {
    DbxItem item = Filled<DbxItem>(0xEE);
    ASSERT_EQ(dbx.TGetFirstLayerItem(3, item), kDbxOk);
    DbxItem expected;  // a line, as written into zeroes
    ASSERT_EQ(dbx.TGetFirstLayerItem(3, expected), kDbxOk);
    EXPECT_EQ(item.wire, expected.wire);
    EXPECT_EQ(item.wire[wire::kComponentBlock + 10], 0);

    DbxPad pad = Filled<DbxPad>(0xEE);
    DbxComponent u1;
    ASSERT_EQ(dbx.TGetFirstComponent(u1), kDbxOk);
    ASSERT_EQ(dbx.TGetFirstCompPad(u1, pad), kDbxOk);
    EXPECT_TRUE(std::all_of(pad.wire.begin(), pad.wire.begin() + wire::kStyleId, [](WireByte b) { return b == 0; }));
}

// --- Connection ---------------------------------------------------------------------------

TEST(StandinConnectionTest, CallsNeedAnOpenConnection) {
    StandinLibrary library(Fixture());
    DbxConnection dbx(library);
    DbxDesignInfo info;
    DbxComponent component;
    EXPECT_EQ(dbx.TGetDesignInfo(info), kNoConnection);
    EXPECT_EQ(dbx.TCloseDesign(""), kNoConnection);
    ASSERT_EQ(dbx.TOpenDesign("pcb"), kDbxOk);
    EXPECT_EQ(dbx.TGetFirstComponent(component), kDbxOk);
    EXPECT_EQ(dbx.TCloseDesign(""), kDbxOk);
    EXPECT_EQ(dbx.TGetNextComponent(component), kNoConnection);
    EXPECT_EQ(dbx.TGetDesignInfo(info), kNoConnection);
    ASSERT_EQ(dbx.TOpenDesign("pcb"), kDbxOk);
    EXPECT_EQ(dbx.TGetDesignInfo(info), kDbxOk);

    // A context that another library filled opens nothing here.
    StandinLibrary other(Fixture());
    WireByte foreign[wire::kContextSize] = {};
    ASSERT_EQ(other.TOpenDesign(0, 16000, "pcb", foreign), kDbxOk);
    EXPECT_EQ(library.TGetDesignInfo(foreign, info.wire.data()), kNoConnection);
}

TEST(StandinConnectionTest, DesignFileDefaultsToTheNameGivenAndMustFitItsField) {
    struct Case {
        std::string name;
        DbxStatus open;
    };
    const std::string dir = "D:\\boards\\";
    const std::vector<Case> cases = {
        {"board.json", kDbxOk},
        {dir + std::string(99 - dir.size() - 5, 'x') + ".json", kDbxOk},         // 99 bytes
        {dir + std::string(100 - dir.size() - 5, 'x') + ".json", kNameTooLong},  // 100 bytes
    };
    for (const Case& c : cases) {
        StandinLibrary library(ParseDesignDescription("{}", c.name));
        DbxConnection dbx(library);
        EXPECT_EQ(dbx.TOpenDesign("pcb"), c.open) << c.name.size();
        DbxDesignInfo info;
        if (c.open == kDbxOk) {
            ASSERT_EQ(dbx.TGetDesignInfo(info), kDbxOk);
            EXPECT_EQ(info.designFile, c.name);
            EXPECT_EQ(info.wire[c.name.size()], 0);
        } else {
            EXPECT_EQ(dbx.TGetDesignInfo(info), kNoConnection);
        }
    }

    StandinLibrary named(ParseDesignDescription(R"({"designFile": ")" + std::string(100, 'y') + R"("})", "b.json"));
    DbxConnection dbx(named);
    EXPECT_EQ(dbx.TOpenDesign("pcb"), kNameTooLong);
}

// --- Texts --------------------------------------------------------------------------------

TEST(StandinTextTest, TextsAreCutToTheirFieldAndLongRefDesStillFindsItsComponent) {
    const std::string refDes100(100, 'R');
    const std::string refDes120 = std::string(100, 'Q') + std::string(20, 'z');
    const std::string value300(300, 'v');
    const std::string text = R"({"components": [)"
                             R"({"refDes": ")" +
                             refDes100 +
                             R"(", "type": "T", "pattern": "P", "at": [0, 0],)"
                             R"( "pads": [{"style": 1, "at": [1, 1], "pin": 1}]},)"
                             R"({"refDes": ")" +
                             refDes120 +
                             R"(", "type": "T", "pattern": "P", "at": [0, 0],)"
                             R"( "attributes": [{"name": "N", "value": ")" +
                             value300 + R"("}]}]})";
    StandinLibrary library(ParseDesignDescription(text, "t.json"));
    DbxConnection dbx(library);
    ASSERT_EQ(dbx.TOpenDesign("pcb"), kDbxOk);

    DbxComponent component;
    ASSERT_EQ(dbx.TGetFirstComponent(component), kDbxOk);
    EXPECT_EQ(component.refDes, refDes100);  // the full field, no NUL
    DbxPad pad;
    EXPECT_EQ(dbx.TGetFirstCompPad(component, pad), kDbxOk);

    ASSERT_EQ(dbx.TGetNextComponent(component), kDbxOk);
    EXPECT_EQ(component.refDes, refDes120.substr(0, 100));
    DbxAttribute attribute;
    ASSERT_EQ(dbx.TGetFirstCompAttribute(component, attribute), kDbxOk);
    EXPECT_EQ(attribute.attrValue, value300.substr(0, 256));

    // The refDes argument is read to the field's width and no further.
    std::vector<char> argument(300, 'R');
    EXPECT_EQ(library.TGetFirstCompPad(nullptr, argument.data(), pad.wire.data()), kNoConnection);
    DbxContext context;
    ASSERT_EQ(library.TOpenDesign(0, 16000, "pcb", context.wire.data()), kDbxOk);
    EXPECT_EQ(library.TGetFirstCompPad(context.wire.data(), argument.data(), pad.wire.data()), kDbxOk);
}

// --- Scripted statuses --------------------------------------------------------------------

TEST(StandinScriptTest, ScriptedStatusesAnswerAtOnceAndLeaveTheRecord) {
    const std::string text = R"({
      "components": [{"refDes": "U1", "type": "T", "pattern": "P", "at": [0, 0]}],
      "statuses": [
        {"op": "TOpenDesign", "call": 1, "status": 32102},
        {"op": "TGetDesignInfo", "call": 2, "status": 32004},
        {"op": "TGetFirstComponent", "status": 32001},
        {"op": "TGetFirstComponent", "call": 2, "status": 0}
      ]})";
    StandinLibrary library(ParseDesignDescription(text, "s.json"));
    DbxConnection dbx(library);

    // Every call counts, also one answered before any connection.
    DbxDesignInfo info;
    EXPECT_EQ(dbx.TGetDesignInfo(info), kNoConnection);

    EXPECT_EQ(dbx.TOpenDesign("pcb"), 32102);
    EXPECT_EQ(dbx.TCloseDesign(""), kNoConnection);  // the failed open connected nothing
    EXPECT_EQ(dbx.TOpenDesign("PCB"), kDbxOk);

    info = Filled<DbxDesignInfo>(0xEE);
    const auto infoBefore = info.wire;
    EXPECT_EQ(dbx.TGetDesignInfo(info), 32004);
    EXPECT_EQ(info.wire, infoBefore);
    EXPECT_EQ(dbx.TGetDesignInfo(info), kDbxOk);

    // An entry for one call comes before the one for every call, even when it scripts 0.
    DbxComponent component = Filled<DbxComponent>(0xEE);
    const auto componentBefore = component.wire;
    EXPECT_EQ(dbx.TGetFirstComponent(component), 32001);
    EXPECT_EQ(dbx.TGetFirstComponent(component), kDbxOk);
    EXPECT_EQ(component.wire, componentBefore);
    EXPECT_EQ(dbx.TGetFirstComponent(component), 32001);
}

}  // namespace
}  // namespace corvane
