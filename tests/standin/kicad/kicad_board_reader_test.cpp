// KiCad boards in the stand-in editor: what a board maps to, what the conversion then makes of
// it, and the message of every board that the reader refuses. The boards in boards/ are written
// by hand for these tests (see boards/README.md).
#include "standin/kicad/kicad_board_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "collect/board_outline.h"
#include "collect/components.h"
#include "collect/drilled_holes.h"
#include "idf/board_file_writer.h"
#include "standin/design_loader.h"
#include "standin/load_design.h"
#include "support/conversion_harness.h"

namespace corvane {
namespace {

using corvane::testing::DataRows;
using Rows = std::vector<std::string>;

std::string FixtureText(const std::string& name) {
    return ReadDesignFile(std::string(CORVANE_SOURCE_DIR) + "/tests/standin/kicad/boards/" + name);
}

// The fixture's name doubles as the file name given to the parser, so it is what designFile and
// the notices show.
Design Board(const std::string& name) { return ParseKicadBoard(FixtureText(name), name); }

// A design item as one line of text.
std::string ItemText(const Design& design, const DesignItem& item) {
    // An item holds a layer id, not an index: layerById turns the id into the index in layers.
    // With at(), an id without a layer throws and fails the test instead of printing some other
    // layer's name.
    const std::string layer = design.layers[design.layerById.at(item.layerId)].name;
    if (const auto* line = std::get_if<DesignLine>(&item.data)) {
        return layer + " line " + std::to_string(line->start.x) + " " + std::to_string(line->start.y) + " " +
               std::to_string(line->end.x) + " " + std::to_string(line->end.y);
    }
    // Angles are tenths of a degree and run counterclockwise with Y up. For example, centre
    // 5500000 -5500000, r500000, 2700 to 0 goes from (5500000, -6000000) to (6000000, -5500000),
    // the board's rounded lower right corner. Equal start and end angles, as in "0 0", are a full
    // circle.
    if (const auto* arc = std::get_if<DesignArc>(&item.data)) {
        return layer + " arc " + std::to_string(arc->center.x) + " " + std::to_string(arc->center.y) + " r" +
               std::to_string(arc->radius) + " " + std::to_string(arc->startAngleTenths) + " " +
               std::to_string(arc->endAngleTenths);
    }
    // Just the number of points is printed, so a comparison of these texts does not notice a
    // polygon whose corners have moved.
    if (const auto* polygon = std::get_if<PolygonRef>(&item.data)) {
        return layer + " polygon of " + std::to_string(design.polygons[polygon->polygon].points.count);
    }
    if (const auto* attribute = std::get_if<AttributeRef>(&item.data)) {
        const DesignAttribute& a = design.attributes[attribute->attribute];
        return layer + " attribute " + std::string(AttributeName(design, a)) + "=" + a.value;
    }
    // An item of a kind not handled above still gives a line, so it shows up as a mismatch instead
    // of vanishing from the list.
    return layer + " other";
}

// The range is a begin and a count into the vector passed as items, so the two must belong
// together: a component's range goes with design.componentItems, not with design.items.
Rows ItemTexts(const Design& design, const std::vector<DesignItem>& items, IndexRange range) {
    Rows rows;
    for (std::uint32_t i = range.begin; i < range.begin + range.count; ++i) rows.push_back(ItemText(design, items[i]));
    return rows;
}

// Lists what lies in design.items, outside the components. Outlines drawn inside a footprint land
// here too, as those of J1 do, while a footprint's silk screen stays in componentItems.
Rows FreeItems(const Design& design) {
    return ItemTexts(design, design.items, {0, static_cast<std::uint32_t>(design.items.size())});
}

// The conversion's collecting phases run over a board through the stand-in editor.
struct BoardRun {
    // The phases run in the constructor's body, when the members below, run included, are already
    // built. Collecting the outline must come before ordering it, since the ordering works on what
    // was collected. Tests then read the filled tables and the messages from the object.
    explicit BoardRun(Design design) : library(std::move(design)), dbx(library) {
        dbx.TOpenDesign("pcb");
        CollectBoardOutline(run);
        OrderBoardOutline(run);
        CollectBoardHoles(run);
        CollectComponents(run);
    }
    // The order of the members matters: dbx is built from library, and run is built from dbx and
    // the members between them, so library has to stay first and run last.
    StandinLibrary library;
    DbxConnection dbx;
    SharedRecords records;
    WorkTables tables;
    testing::RecordingMessages messages;
    testing::RecordingStatus status;
    HoleOptions holeOptions;
    // The tests read results from tables and messages after the phases wrote them through run, so
    // run refers to these members and holds no copies. A copied BoardRun would therefore have a
    // run that still points at the first object's tables.
    Conversion run{dbx, records, tables, messages, status, holeOptions};
};

// --- What a board maps to -----------------------------------------------------------------

TEST(KicadBoard, GivesLayersOutlineThicknessAndOrigin) {
    // One millimetre is 100000 units, and Y points up where KiCad's points down, so a KiCad y
    // changes its sign: the origin (1000000, -8000000) is x = 10 mm, y = 80 mm on the board.
    const Design design = Board("two_sided.kicad_pcb");
    EXPECT_EQ(design.designFile, "two_sided.kicad_pcb");
    EXPECT_EQ(design.relativeOrigin.x, 1000000);
    EXPECT_EQ(design.relativeOrigin.y, -8000000);

    // The ids count up from 1 in list order. Silk screen and outline have names of their own (TOP
    // SILK, BOT SILK, BOARD), while copper, courtyard and fabrication layers keep KiCad's. MFGATTR
    // carries the board thickness, the last of the free items below.
    Rows layers;
    for (const DesignLayer& layer : design.layers) layers.push_back(std::to_string(layer.id) + " " + layer.name);
    EXPECT_EQ(layers, (Rows{"1 F.Cu", "2 B.Cu", "3 BOT SILK", "4 TOP SILK", "5 BOARD", "6 B.CrtYd", "7 F.CrtYd",
                            "8 B.Fab", "9 F.Fab", "10 MFGATTR"}));

    // The outline of the board and of the footprint J1, and nothing of the board's silk screen.
    EXPECT_EQ(FreeItems(design), (Rows{
                                     "BOARD line 2700000 -5050000 2300000 -5050000",
                                     "BOARD line 2300000 -5050000 2300000 -4950000",
                                     "BOARD line 2300000 -4950000 2700000 -4950000",
                                     "BOARD line 2700000 -4950000 2700000 -5050000",
                                     "BOARD line 1000000 -2000000 6000000 -2000000",
                                     "BOARD line 6000000 -2000000 6000000 -5500000",
                                     "BOARD arc 5500000 -5500000 r500000 2700 0",
                                     "BOARD line 5500000 -6000000 1000000 -6000000",
                                     "BOARD line 1000000 -6000000 1000000 -2000000",
                                     "BOARD arc 4000000 -5000000 r150000 0 0",
                                     "MFGATTR attribute BOARD THICKNESS=1.2mm",
                                 }));
}

// Other tests pick components by their index in this list: 0 is U1, 1 is U2, 3 is H1, 4 is FID1, 5
// is the first Mark and 7 is J1. Reordering the fixture's footprints breaks them. Rotations are
// tenths of a degree: U2, turned by 30 degrees on the bottom, gets 1500, which is 180 - 30
// degrees.
TEST(KicadBoard, GivesEachFootprintAsAComponent) {
    const Design design = Board("two_sided.kicad_pcb");
    Rows components;
    for (const DesignComponent& c : design.components) {
        components.push_back(c.refDes + " " + c.compType + " " + c.patternName + " " + std::to_string(c.origin.x) +
                             " " + std::to_string(c.origin.y) + " " + std::to_string(c.rotationTenths) + " " +
                             std::to_string(c.isFlipped));
    }
    EXPECT_EQ(components, (Rows{
                              "U1 OPA_TOP DIP-4 3000000 -4000000 0 0",
                              "U2 OPA_BOTTOM DIP-4 4500000 -3500000 1500 1",
                              "U3 OPA_TURNED DIP-4 2000000 -3000000 900 0",
                              "H1 MountingHole MountingHole_2mm 1500000 -2500000 0 0",
                              "FID1 Fiducial Fiducial_1mm 5500000 -2500000 0 0",
                              "NOREFDES Mark Mark 5000000 -5000000 0 0",
                              "NOREFDES-2 Mark Mark 5200000 -5000000 0 0",
                              "J1 SLOT Slot 2500000 -5000000 0 1",
                          }));

    const DesignComponent& u1 = design.components[0];
    Rows attributes;
    // A component's attributes are a range in the one vector that the whole design shares, so the
    // index starts at attributes.begin and not at 0.
    for (std::uint32_t i = 0; i < u1.attributes.count; ++i) {
        const DesignAttribute& a = design.attributes[u1.attributes.begin + i];
        attributes.push_back(std::string(AttributeName(design, a)) + "=" + a.value);
    }
    EXPECT_EQ(attributes, (Rows{"COMPONENTHEIGHT=2.5mm", "Sheetfile=two_sided.kicad_sch"}));
    EXPECT_EQ(
        ItemTexts(design, design.componentItems, u1.items),
        (Rows{"TOP SILK line 2700000 -3800000 3400000 -3800000", "TOP SILK line 3400000 -3800000 3400000 -4100000"}));
    // The bottom footprint's silk screen stays on its own layer; the logo's is a polygon.
    EXPECT_EQ(
        ItemTexts(design, design.componentItems, design.components[7].items),
        (Rows{"BOT SILK line 2800000 -5100000 2200000 -5100000", "BOT SILK line 2800000 -4900000 2200000 -4900000"}));
    EXPECT_EQ(ItemTexts(design, design.componentItems, design.components[5].items), (Rows{"TOP SILK polygon of 4"}));
}

// The third footprint asks for H1 again, but H1-2 is already the second one's own reference, so it
// becomes H1-3. The two R_0603 have the same name and the same value and may share the type 10k;
// both 100nF types get their footprint's name appended. The Logo has neither text, so its
// reference is NOREFDES and its type is the footprint's name.
TEST(KicadBoard, GivesEachFootprintAReferenceAndATypeOfItsOwn) {
    // The reference and the value are written as fp_text lists. All footprints sit at 0 0, since
    // the test looks at their names alone.
    const auto footprint = [](const std::string& name, const std::string& reference, const std::string& value) {
        return "(footprint \"Lib:" + name + "\" (layer \"F.Cu\") (at 0 0) (fp_text reference \"" + reference +
               "\" (at 0 0)) (fp_text value \"" + value + "\" (at 0 0)))\n";
    };
    const std::string text = "(kicad_pcb (version 20211014) (layers (0 \"F.Cu\" signal))\n" +
                             footprint("C_0603", "H1", "100nF") + footprint("C_0805", "H1-2", "100nF") +
                             footprint("R_0603", "H1", "10k") + footprint("R_0603", "H1", "10k") +
                             footprint("Logo", "", "") + ")";
    const Design design = ParseKicadBoard(text, "board.kicad_pcb");
    Rows components;
    for (const DesignComponent& c : design.components) components.push_back(c.refDes + " " + c.compType);
    // A repeated reference takes the first free number; a value used by footprints of
    // different names is told apart by the footprint's name.
    EXPECT_EQ(components, (Rows{"H1 100nF_C_0603", "H1-2 100nF_C_0805", "H1-3 10k", "H1-4 10k", "NOREFDES Logo"}));
}

TEST(KicadBoard, GivesPadsAtKicadsPositionsWithAStylePerDrillAndKind) {
    const Design design = Board("two_sided.kicad_pcb");
    // Takes a pad by its number within the component and finds its style by id, so the text shows
    // position and drill together. The slot's style is named after both sides, D0.8X1.6, while its
    // hole diameter is the smaller one, 80000 units for 0.8 mm.
    const auto padText = [&](const DesignComponent& c, std::uint32_t i) {
        const DesignPad& pad = design.pads[c.pads.begin + i];
        const DesignPadStyle& style = design.padStyles[design.padStyleById.at(pad.styleId)];
        return std::to_string(pad.at.x) + " " + std::to_string(pad.at.y) + " pin " + std::to_string(pad.pinNumber) +
               " " + style.name + " hole " + std::to_string(style.holeDiameter) + " type " +
               std::to_string(style.type) + " shape " + std::to_string(style.shapeType);
    };
    const DesignComponent& u1 = design.components[0];
    // The pads of all components share one vector. With a lower count, index 2 would silently read
    // a pad that is not U1's, so the count is checked first and stops the test.
    ASSERT_EQ(u1.pads.count, 3u);
    EXPECT_EQ(padText(u1, 0), "2800000 -4000000 pin 1 P:PTH D1 hole 100000 type 1 shape 0");
    EXPECT_EQ(padText(u1, 1), "3200000 -4000000 pin 2 P:PTH D0.8X1.6 hole 80000 type 1 shape 0");
    EXPECT_EQ(padText(u1, 2), "3000000 -4150000 pin 0 P:SMD hole 0 type 0 shape 0");
    // Turned by 30 degrees on the bottom: (45, 35) mm plus (-2, 0) mm turned as KiCad turns it.
    EXPECT_EQ(padText(design.components[1], 0), "4326795 -3600000 pin 1 P:PTH D1 hole 100000 type 1 shape 0");
    EXPECT_EQ(padText(design.components[3], 0), "1500000 -2500000 pin 0 P:NPTH D2 hole 200000 type 2 shape 10");
    EXPECT_EQ(padText(design.components[4], 0), "5500000 -2500000 pin 0 P:FIDUCIAL SMD hole 0 type 0 shape 0");
    // The five are PTH D1, PTH D0.8X1.6, SMD, NPTH D2 and FIDUCIAL SMD.
    EXPECT_EQ(design.padStyles.size(), 5u);  // the three footprints DIP-4 share their styles
}

TEST(KicadBoard, ReadsKicad5BoardsWithTheirArcs) {
    const Design legacy = Board("legacy.kicad_pcb");
    const Design modern = Board("two_sided.kicad_pcb");
    // The same outline written with centre, first point and sweep.
    Rows outline = FreeItems(legacy);
    // Five outline items and the thickness. The check has to stop the test here, because pop_back
    // needs a list that is not empty.
    ASSERT_EQ(outline.size(), 6u);
    outline.pop_back();  // the thickness
    const Rows modernItems = FreeItems(modern);
    // In the modern board the four lines of J1's cutout come first, at 0 to 3. Items 4 to 8 are
    // the board's own edge, and the circle at 9 is left out, as the older board has none.
    EXPECT_EQ(outline, Rows(modernItems.begin() + 4, modernItems.begin() + 9));

    const DesignComponent& c1 = legacy.components[0];
    EXPECT_EQ(c1.refDes + " " + c1.compType + " " + c1.patternName, "C1 10uF CP_Radial_D5.0mm");
    EXPECT_EQ(c1.rotationTenths, 2700);
    EXPECT_EQ(c1.isFlipped, 1);
    EXPECT_EQ(ItemTexts(legacy, legacy.componentItems, c1.items),
              (Rows{"BOT SILK arc 3000000 -4125000 r262000 900 2700"}));
}

// Here the reference and the value also appear among the attributes. NONPLACE is the attribute to
// watch: LeavesOutFootprintsNotToBePopulated relies on it with this same board.
TEST(KicadBoard, ReadsKicad8BoardsAndSkipsWhatItDoesNotKnow) {
    const Design design = Board("newer.kicad_pcb");
    ASSERT_EQ(design.components.size(), 1u);
    const DesignComponent& r7 = design.components[0];
    EXPECT_EQ(r7.refDes + " " + r7.compType + " " + r7.patternName + " " + std::to_string(r7.rotationTenths),
              "R7 4k7 R_0603_1608Metric 450");
    Rows attributes;
    for (std::uint32_t i = 0; i < r7.attributes.count; ++i) {
        const DesignAttribute& a = design.attributes[r7.attributes.begin + i];
        attributes.push_back(std::string(AttributeName(design, a)) + "=" + a.value);
    }
    EXPECT_EQ(attributes, (Rows{"Reference=R7", "Value=4k7", "COMPONENTHEIGHT=0.45mm", "NONPLACE=do not populate"}));
    // The second group of lines is a cutout rounded on its right side only: the arc runs from 270
    // through 0 to 90 degrees around x = 34 mm and reaches x = 35 mm.
    EXPECT_EQ(FreeItems(design), (Rows{
                                     "BOARD line 1000000 -2000000 4000000 -2000000",
                                     "BOARD line 4000000 -2000000 4000000 -4000000",
                                     "BOARD line 4000000 -4000000 1000000 -4000000",
                                     "BOARD line 1000000 -4000000 1000000 -2000000",
                                     "BOARD line 3000000 -2500000 3400000 -2500000",
                                     "BOARD arc 3400000 -2600000 r100000 2700 900",
                                     "BOARD line 3400000 -2700000 3000000 -2700000",
                                     "BOARD line 3000000 -2700000 3000000 -2500000",
                                     "MFGATTR attribute BOARD THICKNESS=0.8mm",
                                 }));
}

// The mark is the three bytes that UTF-8 text may begin with. The board must give the same items
// as without it, and no notice either.
TEST(KicadBoard, ReadsABoardThatBeginsWithAByteOrderMark) {
    const Design design = ParseKicadBoard("\xEF\xBB\xBF" + FixtureText("newer.kicad_pcb"), "newer.kicad_pcb");
    EXPECT_EQ(FreeItems(design), FreeItems(Board("newer.kicad_pcb")));
    EXPECT_TRUE(design.notices.empty());
}

// Tracks, vias, zones and the like are passed over; a board of nothing else has no outline, which
// the reader notes for the user.
TEST(KicadBoard, SkipsTracksAndZonesAndNotesAMissingOutline) {
    const Design design = ParseKicadBoard(
        "(kicad_pcb (version 20211014) (layers (0 \"F.Cu\" signal) (44 \"Edge.Cuts\" user))\n"
        "(net 0 \"\") (segment (start 0 0) (end 1 1) (width 0.2) (layer \"F.Cu\") (net 0))\n"
        "(via (at 1 1) (size 0.8) (drill 0.4) (layers \"F.Cu\" \"B.Cu\"))\n"
        "(zone (net 0) (layer \"F.Cu\") (polygon (pts (xy 0 0) (xy 9 0) (xy 9 9)))\n"
        "  (filled_polygon (layer \"F.Cu\") (pts (xy 0 0) (xy 9 0) (xy 9 9)))))",
        "tracks.kicad_pcb");
    // The text gives no thickness, so the attribute shows the default of 1.6 mm. Neither the track
    // nor the zone's polygons leave an item.
    EXPECT_EQ(FreeItems(design), (Rows{"MFGATTR attribute BOARD THICKNESS=1.6mm"}));
    // The whole list is compared, so a second notice, for example about one of the skipped lists,
    // would fail the test.
    EXPECT_EQ(design.notices,
              (Rows{"tracks.kicad_pcb: the board has no outline on Edge.Cuts; the board file gets none"}));
}

// --- What the conversion makes of it ------------------------------------------------------

TEST(KicadBoardConversion, ClosesTheOutlineAndListsItsCutouts) {
    BoardRun r(Board("two_sided.kicad_pcb"));
    std::vector<int> loopNumbers;
    // Row 0 holds the column headings, so data starts at row 1 and rowCount() is one more than the
    // number of points.
    for (std::size_t row = 1; row < r.tables.grdPointTri.rowCount(); ++row) {
        loopNumbers.push_back(std::stoi(std::string(r.tables.grdPointTri.cell(row, grdPointTriColumn::ItemNo))));
    }
    // A loop repeats its first point at the end. The board's five edges give six rows with number
    // 0, and the four sides of J1's rectangle give five rows with number 2; the three rows between
    // them are the circle.
    EXPECT_EQ(loopNumbers, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 2}));
    // Loop 0 ends where it began, the board's lower left corner.
    EXPECT_EQ(r.tables.grdPointTri.cell(1, grdPointTriColumn::X), "1000000");
    EXPECT_EQ(r.tables.grdPointTri.cell(1, grdPointTriColumn::Y), "-6000000");
    EXPECT_EQ(r.tables.grdPointTri.cell(6, grdPointTriColumn::X), "1000000");
    EXPECT_EQ(r.tables.grdPointTri.cell(6, grdPointTriColumn::Y), "-6000000");
    EXPECT_TRUE(r.messages.texts.empty());
}

TEST(KicadBoardConversion, FootprintsHaveTheSameOutlineOnEitherSideAndTurned) {
    BoardRun r(Board("two_sided.kicad_pcb"));
    const WorkTable& defs = r.tables.grdCompDef;
    ASSERT_GE(defs.rowCount(), 4u);
    for (std::size_t row = 1; row <= 3; ++row) {
        SCOPED_TRACE(defs.cell(row, grdCompDefColumn::Type));
        // In the footprint's own frame: silk from (-3, 2) to (4, -1) mm, pads down to -1.5 mm.
        const int expected[] = {-300000, -150000, 400000, 200000};
        // Columns 3 to 6 hold the box as left, bottom, right and top, in the order of expected.
        // The pads set the bottom and the silk screen the other three sides. The tolerance of one
        // unit, 10 nm, leaves room for rounding after the footprint is turned back into its own
        // frame.
        for (std::size_t column = 3; column <= 6; ++column) {
            EXPECT_NEAR(std::stoi(std::string(defs.cell(row, column))), expected[column - 3], 1);
        }
        EXPECT_EQ(defs.cell(row, grdCompDefColumn::Hauteur), "250000");
    }
    // The mounting hole has no silk screen: its courtyard circle stands in for it.
    EXPECT_EQ(DataRows(defs)[3], "MountingHole_2mm|MountingHole|2540|-250000|-250000|250000|250000|True|500000");

    // The placements keep the order of the components, so 1, 2 and 7 are U2, U3 and J1. The angle
    // is now in whole degrees, 150 for 1500 tenths, and isFlipped has become TOP or BOTTOM.
    const Rows placements = DataRows(r.tables.grdCompInst);
    EXPECT_EQ(placements[1], "DIP-4|OPA_BOTTOM|U2|4500000|-3500000|150|BOTTOM");
    EXPECT_EQ(placements[2], "DIP-4|OPA_TURNED|U3|2000000|-3000000|90|TOP");
    EXPECT_EQ(placements[7], "Slot|SLOT|J1|2500000|-5000000|0|BOTTOM");
}

// A keyboard outline whose long edges are arcs of 324 mm radius, with a round cutout in the
// bulge of its left edge (left of the edge's end points, so the ordering finds it first), three
// round cutouts and a slot between two such arcs (see boards/README.md).
TEST(KicadBoardConversion, LargeArcsCloseIntoKicadsLoopsWithKicadsBox) {
    BoardRun r(Board("keyboard.kicad_pcb"));
    // There is one row for each point, so the same loop number comes up many times; the set leaves
    // one of each to count.
    std::set<std::string> loops;
    for (std::size_t row = 1; row < r.tables.grdPointTri.rowCount(); ++row) {
        loops.emplace(r.tables.grdPointTri.cell(row, grdPointTriColumn::ItemNo));
    }
    EXPECT_EQ(loops.size(), 6u);  // the board, four circles and the slot
    EXPECT_TRUE(r.messages.texts.empty());

    // The outline items' box, arcs with their bulges, against KiCad's: x from 8 to 320 mm, y
    // from -120 to 16.813649 mm (Y up).
    const Design design = Board("keyboard.kicad_pcb");
    // The limits start far beyond any coordinate on the board, so the first point added replaces
    // all four.
    double low[2] = {1e12, 1e12};
    double high[2] = {-1e12, -1e12};
    const auto add = [&](double x, double y) {
        low[0] = std::min(low[0], x), low[1] = std::min(low[1], y);
        high[0] = std::max(high[0], x), high[1] = std::max(high[1], y);
    };
    for (const DesignItem& item : design.items) {
        if (const auto* line = std::get_if<DesignLine>(&item.data)) {
            add(line->start.x, line->start.y);
            add(line->end.x, line->end.y);
        } else if (const auto* arc = std::get_if<DesignArc>(&item.data)) {
            // In C++ the remainder of a negative number is negative, hence the added 3600. An arc
            // from 2700 to 0 gives -2700, then 900, a quarter turn. Equal angles give 0, which the
            // loop below takes as the full 3600.
            const int sweep = ((arc->endAngleTenths - arc->startAngleTenths) % 3600 + 3600) % 3600;
            // The arc is sampled at every tenth of a degree, its end included. As the start is a
            // whole number of tenths, the samples hit 0, 90, 180 and 270 degrees exactly wherever
            // the arc passes them, and these are the points where a bulge reaches furthest.
            for (int tenth = 0; tenth <= (sweep == 0 ? 3600 : sweep); ++tenth) {
                const double radians = (arc->startAngleTenths + tenth) / 10.0 * std::numbers::pi / 180;
                add(arc->center.x + arc->radius * std::cos(radians), arc->center.y + arc->radius * std::sin(radians));
            }
        }
    }
    // The tolerance of 1000 units is 0.01 mm. The limits are KiCad's millimetres times 100000, so
    // 16.813649 mm becomes 1681365.
    EXPECT_NEAR(low[0], 800000, 1000);
    EXPECT_NEAR(high[0], 32000000, 1000);
    EXPECT_NEAR(low[1], -12000000, 1000);
    EXPECT_NEAR(high[1], 1681365, 1000);

    // The board file writes the board first, though the ordering found the small cutout first.
    IdfOptions mils;
    mils.unitDivisor = 1;
    // The date is passed in as a fixed text, so the output does not depend on the clock.
    const std::string text = BoardFileText(r.tables, mils, "2001/11/20.14:10:18").text;
    // The section name has 14 characters and its line break two, so +16 is the start of the
    // thickness line. The next line break ends that line, and the two characters after it are
    // skipped to reach the first outline point.
    const std::size_t first = text.find("\r\n", text.find(".BOARD_OUTLINE") + 16) + 2;
    // The leading 0 is the loop number of the board itself; a cutout in first place would show
    // another number. The point is the upper right corner in mils: 320 mm / 0.0254 = 12598.42 and
    // 16.813649 mm / 0.0254 = 661.955.
    EXPECT_EQ(text.substr(first, text.find("\r\n", first) - first), "0 12598.42 661.955 0");
}

// A double quote inside an unquoted word is part of the word. Taken as the start of a quoted text,
// it would swallow the lists that follow, and the count or the reference would no longer fit.
TEST(KicadBoard, ReadsAKicad5TextWithADoubleQuoteInAWord) {
    const Design design = Board("legacy_quote.kicad_pcb");
    ASSERT_EQ(design.components.size(), 1u);
    EXPECT_EQ(design.components[0].refDes, "DS1");
}

TEST(KicadBoardConversion, ListsNonPlatedHolesWhateverTheirSize) {
    BoardRun r(Board("two_sided.kicad_pcb"));
    // The 1 mm plated holes are below the 93 mils; the 2 mm mounting hole is not plated.
    EXPECT_EQ(DataRows(r.tables.grdHoles), (Rows{"2|1500000|-2500000|200000|H1"}));
}

TEST(KicadBoardConversion, LeavesOutFootprintsNotToBePopulated) {
    BoardRun r(Board("newer.kicad_pcb"));
    // A count of 1 is the heading row alone. The board's one footprint, R7, has the NONPLACE
    // attribute, so it leaves neither a placement nor a definition.
    EXPECT_EQ(r.tables.grdCompInst.rowCount(), 1u);
    EXPECT_EQ(r.tables.grdCompDef.rowCount(), 1u);
}

// --- Boards the reader refuses ------------------------------------------------------------

struct BrokenCase {
    const char* name;
    // The text is an owned string because Line2 returns a temporary; a plain pointer into that
    // would dangle by the time the test runs.
    std::string text;
    const char* message;
};

// A board whose second line is `body`.
std::string Line2(const std::string& body) {
    return "(kicad_pcb (version 20211014) (layers (0 \"F.Cu\" signal) (44 \"Edge.Cuts\" user))\n" + body + ")";
}

class BrokenBoardTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenBoardTest, StopsWithItsMessage) {
    try {
        ParseKicadBoard(GetParam().text, "board.kicad_pcb");
        FAIL() << "accepted";
    } catch (const DesignError& e) {
        // The full message is compared, position included, so a change of wording or of the
        // reported column needs a change in the table below.
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// A wrong element is reported where it stands, such as the x at column 39 in not_a_number, while a
// missing part is reported where the list that lacks it opens. The length limit of 2147.483647 mm
// is the largest signed 32-bit number of nanometres, and length_out_of_range lies one nanometre
// beyond it. The names become part of the test names, so they must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Reader, BrokenBoardTest,
    ::testing::Values(
        BrokenCase{"another_kind_of_file", "(kicad_sch (version 20211014))",
                   "board.kicad_pcb: line 1, column 1: not a KiCad board: expected (kicad_pcb ...), found "
                   "(kicad_sch ...)"},
        BrokenCase{"no_version", "(kicad_pcb (layers))",
                   "board.kicad_pcb: line 1, column 1: (kicad_pcb ...) has no (version N)"},
        BrokenCase{"kicad_4", "(kicad_pcb (version 4) (host pcbnew 4.0.7))",
                   "board.kicad_pcb: line 1, column 21: unsupported file version 4: boards from KiCad 5 on (version "
                   "20171130 and later) are read; open and save the board in a newer KiCad"},
        BrokenCase{"version_text", "(kicad_pcb (version \"new\"))",
                   "board.kicad_pcb: line 1, column 21: (version N): expected a whole number, found \"new\""},
        BrokenCase{"no_layers", "(kicad_pcb (version 20211014))",
                   "board.kicad_pcb: line 1, column 1: (kicad_pcb ...) has no (layers ...)"},
        BrokenCase{"layer_twice", "(kicad_pcb (version 20211014) (layers (0 \"F.Cu\" signal) (1 \"F.Cu\" signal)))",
                   "board.kicad_pcb: line 1, column 60: the layer \"F.Cu\" is listed twice"},
        BrokenCase{"not_a_number", Line2("(footprint \"A:B\" (layer \"F.Cu\") (at 1 x))"),
                   "board.kicad_pcb: line 2, column 39: (at x y): expected a length in millimetres, found x"},
        BrokenCase{"beyond_kicad", Line2("(gr_line (start 3000 0) (end 0 0) (layer \"Edge.Cuts\"))"),
                   "board.kicad_pcb: line 2, column 17: (start x y): the length 3000 is out of range (at most "
                   "2147.483647 millimetres either way)"},
        BrokenCase{"inner_layer_footprint", Line2("(footprint \"A:B\" (layer \"In1.Cu\") (at 0 0))"),
                   "board.kicad_pcb: line 2, column 25: (layer side): expected \"F.Cu\" or \"B.Cu\""},
        BrokenCase{"footprint_without_place", Line2("(footprint \"A:B\" (layer \"F.Cu\"))"),
                   "board.kicad_pcb: line 2, column 1: (footprint ...) has no (at x y [angle])"},
        BrokenCase{"property_without_value", Line2("(footprint \"A:B\" (layer \"F.Cu\") (at 0 0) (property \"X\"))"),
                   "board.kicad_pcb: line 2, column 42: (property name value): too few elements"},
        BrokenCase{"unknown_pad_kind",
                   Line2("(footprint \"A:B\" (layer \"F.Cu\") (at 0 0) (pad \"1\" through circle (at 0 0)))"),
                   "board.kicad_pcb: line 2, column 51: (pad number kind shape ...): expected thru_hole, "
                   "np_thru_hole, smd or connect, found through"},
        BrokenCase{"arc_without_middle", Line2("(gr_arc (start 0 0) (end 1 1) (layer \"Edge.Cuts\"))"),
                   "board.kicad_pcb: line 2, column 1: (gr_arc ...) has no (mid x y) or (angle degrees)"},
        BrokenCase{"curve_of_three", Line2("(gr_curve (pts (xy 0 0) (xy 1 1) (xy 2 2)) (layer \"Edge.Cuts\"))"),
                   "board.kicad_pcb: line 2, column 11: (pts ...): a curve has four control points (xy x y)"},
        BrokenCase{"unknown_point", Line2("(gr_poly (pts (xy 0 0) (point 1 1)) (layer \"Edge.Cuts\"))"),
                   "board.kicad_pcb: line 2, column 24: (pts ...): expected (xy x y) or (arc ...), found (point "
                   "...)"},
        BrokenCase{"length_out_of_range", Line2("(gr_line (start 2147.483648 40) (end 0 0) (layer \"Edge.Cuts\"))"),
                   "board.kicad_pcb: line 2, column 17: (start x y): the length 2147.483648 is out of range (at "
                   "most 2147.483647 millimetres either way)"},
        // The lists that the mapping never reads are checked all the same.
        BrokenCase{"bad_escape_in_a_track", Line2("(segment (start 0 0) (end 1 1) (net \"a\\q\"))"),
                   "board.kicad_pcb: line 2, column 40: unknown escape \"\\q\" in a quoted text"},
        BrokenCase{"unclosed_zone_fill", Line2("(zone (filled_polygon (pts (xy 0 0) (xy 1 1)"),
                   "board.kicad_pcb: line 2, column 46: missing \")\" for the list that opens at line 2, column 7"},
        BrokenCase{"unclosed", "(kicad_pcb (version 20211014)\n  (layers)",
                   "board.kicad_pcb: line 2, column 11: missing \")\" for the list that opens at line 1, column 1"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace corvane
