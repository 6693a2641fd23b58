// The extent box of a footprint, through the stand-in editor: which items and pads count,
// how points are mirrored and turned back, how arcs are sampled, and when the box is a circle.
#include "collect/component_extents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collect/components.h"
#include "phase_design_text.h"
#include "support/conversion_harness.h"

namespace corvane {
namespace {

using namespace corvane::testing;

// Away from zero, and different in x and y, so that a box not taken relative to the origin, or
// with its axes swapped, fails the cases.
constexpr long long kOx = 1000000;  // the component's origin
constexpr long long kOy = 2000000;

// Writes the box in the order the expected strings use, so one comparison covers all six values
// and a failure prints them together.
std::string BoxText(const CompExtents& e) {
    return std::to_string(e.llx) + "|" + std::to_string(e.lly) + "|" + std::to_string(e.urx) + "|" +
           std::to_string(e.ury) + "|" + (e.isCircle ? "True" : "False") + "|" + std::to_string(e.circleDiameter);
}

// The extents of the design's first component.
std::string ExtentsOf(const ComponentText& component) {
    DesignText design;
    design.components = {component};
    ConversionHarness h(design.json());
    // Fills the component record that GetCompExtents reads next; 0 is the success status.
    EXPECT_EQ(h.dbx.TGetFirstComponent(h.records.component), 0);
    const CompExtents extents = GetCompExtents(h.run, h.records.component);
    // Holds for the cases with a missing style or layer as well: those look-ups fail without a
    // message.
    EXPECT_TRUE(h.messages.texts.empty());
    return BoxText(extents);
}

// A component at the origin with these items and pads.
ComponentText At(std::vector<std::string> items, std::vector<std::string> pads = {}, int rotation = 0,
                 int flipped = 0) {
    // Rotation is in tenths of a degree, and a flipped value of 1 means the bottom side. Items and
    // pads are given in board coordinates, so callers build them with the helpers below, which add
    // the origin.
    return ComponentText{.x = kOx,
                         .y = kOy,
                         .rotation = rotation,
                         .flipped = flipped,
                         .pads = std::move(pads),
                         .items = std::move(items)};
}

std::string SilkLine(long long x1, long long y1, long long x2, long long y2, int layer = kTopSilk) {
    return LineText(layer, kOx + x1, kOy + y1, kOx + x2, kOy + y2);
}
// Only the centre is shifted by the origin; the radius is a length and the angles, in tenths of a
// degree, stay as they are.
std::string SilkArc(long long cx, long long cy, long long radius, int start, int end, int layer = kTopSilk) {
    return ArcText(layer, kOx + cx, kOy + cy, radius, start, end);
}
std::string PadAt(long long x, long long y, int style = kSurface) { return PadText(style, kOx + x, kOy + y, 1); }

struct ExtentCase {
    const char* name;
    ComponentText component;
    const char* box;  // LLX|LLY|URX|URY|circle flag|diameter
};

class Extents : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(Extents, GivesTheBoxInTheFootprintsFrame) { EXPECT_EQ(ExtentsOf(GetParam().component), GetParam().box); }

// Points lose the origin, are mirrored in x when on the bottom, and are then turned back by the
// rotation. At 900 a point (x, y) becomes (y, -x): (100, 50) gives (50, -100). For the flipped
// pad, (100, 20) is mirrored to (-100, 20) and turned to (20, 100); turning first would end at
// (-20, -100).
INSTANTIATE_TEST_SUITE_P(
    Points, Extents,
    ::testing::Values(
        ExtentCase{"nothing_gives_zero_box", At({}), "0|0|0|0|False|0"},
        ExtentCase{"line_ends", At({SilkLine(-30, 40, 10, -20)}), "-30|-20|10|40|False|0"},
        ExtentCase{"rotation_900_turns_back", At({SilkLine(100, 0, 100, 50)}, {}, 900), "0|-100|50|-100|False|0"},
        ExtentCase{"rotation_450_rounds", At({}, {PadAt(1000, 0)}, 450), "707|-707|707|-707|False|0"},
        ExtentCase{"bottom_mirrors_x", At({}, {PadAt(100, 20)}, 0, 1), "-100|20|-100|20|False|0"},
        ExtentCase{"bottom_mirrors_before_turning", At({}, {PadAt(100, 20)}, 900, 1), "20|100|20|100|False|0"},
        ExtentCase{"other_item_types_passed_over",
                   At({R"({"type": "other", "layer": 21, "itemType": 12})"}, {PadAt(0, 0)}), "0|0|0|0|False|0"}),
    CaseName());

// Arcs are sampled at whole degrees. From 0 to 89.5 degrees the last sample is at 89, so the
// smallest x is 254000 * cos 89 = 4433 rather than 0. The flag and diameter come from the last arc
// that pushed a side outwards: the arc of radius 30000 around x = 90000 reaches 120000, past
// 100000, so the diameter is 60000. Radii under 25400, which is 10 mils, are left out.
INSTANTIATE_TEST_SUITE_P(
    Arcs, Extents,
    ::testing::Values(
        ExtentCase{"full_circle", At({SilkArc(0, 0, 127000, 0, 0)}), "-127000|-127000|127000|127000|True|254000"},
        ExtentCase{"equal_angles_are_a_full_circle", At({SilkArc(0, 0, 127000, 450, 450)}),
                   "-127000|-127000|127000|127000|True|254000"},
        ExtentCase{"radius_25399_passed_over", At({SilkArc(0, 0, 25399, 0, 0)}, {PadAt(0, 0)}), "0|0|0|0|False|0"},
        ExtentCase{"radius_25400_counts", At({SilkArc(0, 0, 25400, 0, 0)}, {PadAt(0, 0)}),
                   "-25400|-25400|25400|25400|True|50800"},
        ExtentCase{"end_on_a_degree_is_sampled", At({SilkArc(0, 0, 254000, 0, 900)}), "0|0|254000|254000|True|508000"},
        ExtentCase{"end_off_a_degree_is_not", At({SilkArc(0, 0, 254000, 0, 895)}), "4433|0|254000|253961|True|508000"},
        ExtentCase{"end_before_start_goes_through_0", At({SilkArc(0, 0, 254000, 2700, 900)}),
                   "0|-254000|254000|254000|True|508000"},
        ExtentCase{"last_arc_moving_a_side_gives_the_diameter",
                   At({SilkArc(0, 0, 100000, 0, 0), SilkArc(90000, 0, 30000, 0, 0)}),
                   "-100000|-100000|120000|100000|True|60000"},
        ExtentCase{"arc_inside_the_box_is_no_circle",
                   At({SilkLine(-500000, -500000, 500000, 500000), SilkArc(0, 0, 30000, 0, 0)}),
                   "-500000|-500000|500000|500000|False|0"},
        ExtentCase{"arc_starting_the_box_stays_a_circle", At({SilkArc(0, 0, 30000, 0, 0), SilkLine(0, 0, 100000, 0)}),
                   "-30000|-30000|100000|30000|True|60000"},
        // The last item is an arc on a layer that does not count; the pad that then widens the
        // box is no arc point.
        ExtentCase{"pad_points_never_make_a_circle",
                   At({SilkLine(0, 0, 1000, 0), SilkArc(0, 0, 50000, 0, 0, kTopAssy)}, {PadAt(200000, 0)}),
                   "0|0|200000|0|False|0"}),
    CaseName());

// Half the product of height and width decides. With a width of 2540, a height of 1201 gives
// 1525270 and counts, while 1200 gives 1524000 and does not. A zero width gives 0 whatever the
// height.
INSTANTIATE_TEST_SUITE_P(
    Polygons, Extents,
    ::testing::Values(
        ExtentCase{"corners_2540_apart_count",
                   At({PolygonText(kTopSilk, 0, {Xy(kOx, kOy), Xy(kOx + 2540, kOy), Xy(kOx + 2540, kOy + 2540)})}),
                   "0|0|2540|2540|False|0"},
        ExtentCase{"half_height_times_width_above_1525000",
                   At({PolygonText(kTopSilk, 0, {Xy(kOx, kOy), Xy(kOx + 2540, kOy), Xy(kOx + 2540, kOy + 1201)})}),
                   "0|0|2540|1201|False|0"},
        ExtentCase{"half_height_times_width_below_1525000",
                   At({PolygonText(kTopSilk, 0, {Xy(kOx, kOy), Xy(kOx + 2540, kOy), Xy(kOx + 2540, kOy + 1200)})},
                      {PadAt(0, 0)}),
                   "0|0|0|0|False|0"},
        ExtentCase{
            "zero_width_never",
            At({PolygonText(kTopSilk, 0, {Xy(kOx, kOy), Xy(kOx, kOy + 400000), Xy(kOx, kOy + 900000)})}, {PadAt(0, 0)}),
            "0|0|0|0|False|0"},
        ExtentCase{"kind_3_never",
                   At({PolygonText(kTopSilk, 3, {Xy(kOx, kOy), Xy(kOx + 9000, kOy), Xy(kOx + 9000, kOy + 9000)})},
                      {PadAt(0, 0)}),
                   "0|0|0|0|False|0"},
        ExtentCase{"other_layer_never",
                   At({PolygonText(kTopLayer, 0, {Xy(kOx, kOy), Xy(kOx + 9000, kOy), Xy(kOx + 9000, kOy + 9000)})},
                      {PadAt(0, 0)}),
                   "0|0|0|0|False|0"}),
    CaseName());

// The order inside the last two cases matters. A style name still held from the fiducial would
// drop the pad at (200, 300), and a layer name still held from the first silk line would let in
// the line to (999, 999). Both names must read as empty after a failed look-up.
INSTANTIATE_TEST_SUITE_P(
    Pads, Extents,
    ::testing::Values(ExtentCase{"fiducials_add_nothing",
                                 At({}, {PadAt(500, 500, kFiducial), PadAt(-500, -500, kLowerFid),
                                         PadAt(100, 100, kFidShort), PadAt(0, 0, kHole93)}),
                                 "0|0|100|100|False|0"},
                      // A style that cannot be found has no name, so it is no fiducial.
                      ExtentCase{"failed_style_is_no_fiducial",
                                 At({}, {PadAt(500, 500, kFiducial), PadAt(200, 300, kNoSuchStyle)}),
                                 "200|300|200|300|False|0"},
                      // A layer that cannot be found has no name, so its item does not count.
                      ExtentCase{"failed_layer_does_not_count",
                                 At({SilkLine(0, 0, 10, 10), SilkLine(0, 0, 999, 999, kNoSuchLayer)}),
                                 "0|0|10|10|False|0"}),
    CaseName());

struct LayerCase {
    const char* name;
    int layer;
    bool counts;
};

class SilkLayers : public ::testing::TestWithParam<LayerCase> {};

TEST_P(SilkLayers, OnlyTopAndBottomSilkCount) {
    // The pad at the origin pulls the lower corner to (0, 0), so a line that counts gives
    // 0|0|30|40, not 10|20|30|40, and one that does not count leaves the pad's zeros.
    const std::string box = ExtentsOf(At({SilkLine(10, 20, 30, 40, GetParam().layer)}, {PadAt(0, 0)}));
    EXPECT_EQ(box, GetParam().counts ? "0|0|30|40|False|0" : "0|0|0|0|False|0");
}

// Layer names are compared without regard to case or surrounding blanks, as the third and fourth
// cases require.
INSTANTIATE_TEST_SUITE_P(Names, SilkLayers,
                         ::testing::Values(LayerCase{"top_silk", kTopSilk, true}, LayerCase{"bot_silk", kBotSilk, true},
                                           LayerCase{"lower_case", kLowerSilk, true},
                                           LayerCase{"blanks_around", kPaddedSilk, true},
                                           LayerCase{"assembly", kTopAssy, false},
                                           LayerCase{"copper", kTopLayer, false}),
                         CaseName());

// Every footprint starts with an empty box: one that adds no point gets zeros, not the box of
// the footprint before it.
TEST(ExtentsPerFootprint, BoxStartsEmptyForEachDefinition) {
    DesignText design;
    // U1 leaves a circular box of diameter 254000 behind; U2 has just a fiducial, which adds no
    // point, so any size in its row would come from U1.
    design.components = {ComponentText{.refDes = "U1", .type = "A", .items = {ArcText(kTopSilk, 0, 0, 127000, 0, 0)}},
                         ComponentText{.refDes = "U2", .type = "B", .pads = {PadText(kFiducial, 5, 5, 1)}}};
    ConversionHarness h(design.json());
    // Runs the whole component walk, since it takes two footprints in a row to show a box carried
    // over from one to the next.
    CollectComponents(h.run);
    EXPECT_EQ(DataRows(h.tables.grdCompDef),
              (std::vector<std::string>{"DIP14|A|2540|-127000|-127000|127000|127000|True|254000",
                                        "DIP14|B|2540|0|0|0|0|False|0"}));
}

}  // namespace
}  // namespace corvane
