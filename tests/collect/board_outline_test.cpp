// The outline scan and the loop ordering, each through the stand-in editor serving a small
// design whose layer "BOARD" holds the given items.
#include "collect/board_outline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/conversion_harness.h"

namespace corvane {
namespace {

using testing::ConversionHarness;
using testing::DataRows;
using Rows = std::vector<std::string>;

// Splices the given item texts, already separated by commas, into the items array; an empty string
// leaves an empty array. Layer id 3 is the one that Line and Arc below write into their items, so
// the two must stay the same for the items to land on BOARD.
std::string BoardDesign(const std::string& boardItems) {
    return R"({"layers": [{"id": 3, "name": "BOARD"}, {"id": 10, "name": "MFGATTR"}], "padStyles": [],
               "items": [)" +
           boardItems + R"(], "components": []})";
}

std::string Line(long long x1, long long y1, long long x2, long long y2) {
    return R"({"type": "line", "layer": 3, "start": [)" + std::to_string(x1) + ", " + std::to_string(y1) +
           R"(], "end": [)" + std::to_string(x2) + ", " + std::to_string(y2) + "]}";
}

// Angles are tenths of a degree: 0 to 900 is the quarter arc whose rows give 90. Centre and radius
// are in the same units as the points of Line.
std::string Arc(long long cx, long long cy, long long r, int start, int end) {
    return R"({"type": "arc", "layer": 3, "center": [)" + std::to_string(cx) + ", " + std::to_string(cy) +
           R"(], "radius": )" + std::to_string(r) + R"(, "startAngle": )" + std::to_string(start) +
           R"(, "endAngle": )" + std::to_string(end) + "}";
}

// Puts a comma before each item except where nothing has been written yet, so an empty list gives
// an empty string and BoardDesign still yields valid JSON.
std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

struct ScanCase {
    // Becomes the last part of the GoogleTest test name, so it has to be unique in its suite and
    // made of letters, digits and underscores.
    const char* name;
    std::vector<std::string> items;
    Rows expected;  // grdPoint data rows, "Fin" included
};

class OutlineScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(OutlineScan, WritesTwoRowsPerSegmentThenFin) {
    ConversionHarness h(BoardDesign(Join(GetParam().items)));
    CollectBoardOutline(h.run);
    EXPECT_EQ(DataRows(h.tables.grdPoint), GetParam().expected);
    EXPECT_TRUE(h.messages.texts.empty());
}

const std::string kFin = "Fin|||||";

// Coordinates are rounded down, not to nearest: at 270 degrees the cosine comes out as a tiny
// negative number, so x is -1 and not 0. A whole circle becomes two half circles with a number
// each, from the rightmost point to the leftmost and back, which is why the line after a circle is
// number 3. From 180 to 181.5 degrees the sweep is written as 2, but the end point is still taken
// at 181.5: 254000 times its cosine is about -253912.96, which gives -253913.
INSTANTIATE_TEST_SUITE_P(
    Items, OutlineScan,
    ::testing::Values(
        ScanCase{"empty_layer", {}, {kFin}},
        ScanCase{"line", {Line(0, 0, 1000000, 0)}, {"Line1|0|0|1|0|False", "Line2|1000000|0|1|0|False", kFin}},
        ScanCase{
            "negative_line", {Line(-5, -7, -100, -200)}, {"Line1|-5|-7|1|0|False", "Line2|-100|-200|1|0|False", kFin}},
        ScanCase{
            "quarter_arc", {Arc(0, 0, 254000, 0, 900)}, {"Arc1|254000|0|1|90|False", "Arc2|0|254000|1|90|False", kFin}},
        ScanCase{"end_at_270_rounds_down",
                 {Arc(0, 0, 254000, 1800, 2700)},
                 {"Arc1|-254000|0|1|90|False", "Arc2|-1|-254000|1|90|False", kFin}},
        ScanCase{"end_below_start",
                 {Arc(0, 0, 254000, 2700, 900)},
                 {"Arc1|-1|-254000|1|180|False", "Arc2|0|254000|1|180|False", kFin}},
        ScanCase{"circle_takes_two_numbers",
                 {Arc(500000, 400000, 100000, 450, 450), Line(0, 0, 10, 0)},
                 {"Circle1|600000|400000|1|180|False", "Circle2|400000|400000|1|180|False",
                  "Circle1|400000|400000|2|180|False", "Circle2|600000|400000|2|180|False", "Line1|0|0|3|0|False",
                  "Line2|10|0|3|0|False", kFin}},
        ScanCase{"same_whole_degree_is_a_circle",
                 {Arc(0, 0, 254000, 1800, 1804)},
                 {"Circle1|254000|0|1|180|False", "Circle2|-254000|0|1|180|False", "Circle1|-254000|0|2|180|False",
                  "Circle2|254000|0|2|180|False", kFin}},
        ScanCase{"half_degrees_round_to_even",
                 {Arc(0, 0, 254000, 1800, 1815)},
                 {"Arc1|-254000|0|1|2|False", "Arc2|-253913|-6649|1|2|False", kFin}},
        ScanCase{"other_items_use_no_number",
                 {R"({"type": "pad", "layer": 3, "style": 1, "at": [5, 5], "pin": 0})",
                  R"({"type": "polygon", "layer": 3, "kind": 0, "points": [[0, 0], [10, 0], [10, 10]]})",
                  R"({"type": "other", "layer": 3, "itemType": 12})", Line(1, 2, 3, 4)},
                 {"Line1|1|2|1|0|False", "Line2|3|4|1|0|False", kFin}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(OutlineScan, AMissingBoardLayerIsReportedAndLeavesOnlyFin) {
    // The layer record still holds MFGATTR, whose items must not reach the outline.
    ConversionHarness h(R"({"layers": [{"id": 10, "name": "MFGATTR"}], "padStyles": [],
        "items": [{"type": "line", "layer": 10, "start": [0, 0], "end": [5, 5]}], "components": []})");
    h.dbx.TGetLayerByName("MFGATTR", h.records.layer);
    CollectBoardOutline(h.run);
    EXPECT_EQ(h.messages.texts, Rows{"DBX - Layer Not Found"});
    // A scan that went on with the record left from the look-up above would put two Line rows
    // before this one.
    EXPECT_EQ(DataRows(h.tables.grdPoint), Rows{kFin});
}

// An expected row holds the segment type with the digit of the end it came from, x, y, the loop
// number counted from 0, and the signed sweep of the segment that arrives at that point.
struct OrderCase {
    const char* name;
    std::vector<std::string> items;
    Rows expected;  // grdPointTri data rows
};

class OutlineOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OutlineOrder, ChainsTheSegmentsIntoLoops) {
    ConversionHarness h(BoardDesign(Join(GetParam().items)));
    CollectBoardOutline(h.run);
    // Works on the rows the scan has just left in grdPoint, so the scan has to run first.
    OrderBoardOutline(h.run);
    EXPECT_EQ(DataRows(h.tables.grdPointTri), GetParam().expected);
    // Every segment row is used, the header and "Fin" keep their places.
    const WorkTable& grdPoint = h.tables.grdPoint;
    // Row 0 is the header, and row + 1 < rowCount() stops short of the closing row. With no
    // segments the table has two rows and the loop does nothing.
    for (std::size_t row = 1; row + 1 < grdPoint.rowCount(); ++row)
        EXPECT_EQ(grdPoint.cell(row, grdPointColumn::Flag), "True");
    EXPECT_EQ(grdPoint.cell(grdPoint.rowCount() - 1, grdPointColumn::Type), "Fin");
}

// There are 2540 units to a mil: 4000 * 2540 = 10160000.
constexpr long long W = 10160000;  // 4000 mils
constexpr long long H = 7620000;   // 3000 mils

// A loop closes by repeating its start point, so four edges give five rows. The left edge stored
// from (0, 0) to (0, H) is walked from its second end, hence the Line2 start. An arc from 180 to
// 360 degrees is met at its end, (2000000, -1), and run backwards, so its sweep turns to -180. An
// end 12699 units away still joins; at 12700, which is 5 mils, the loop closes, and the three
// lines end up as three loops of two points.
INSTANTIATE_TEST_SUITE_P(
    Outlines, OutlineOrder,
    ::testing::Values(OrderCase{"no_segments", {}, {}},
                      OrderCase{"rectangle_bottom_edge_first",
                                {Line(0, 0, W, 0), Line(W, 0, W, H), Line(W, H, 0, H), Line(0, H, 0, 0)},
                                {"Line1|0|0|0|0", "Line1|10160000|0|0|0", "Line1|10160000|7620000|0|0",
                                 "Line1|0|7620000|0|0", "Line1|0|0|0|0"}},
                      OrderCase{"rectangle_left_edge_first_starts_at_its_upper_end",
                                {Line(0, 0, 0, H), Line(0, 0, W, 0), Line(W, 0, W, H), Line(W, H, 0, H)},
                                {"Line2|0|7620000|0|0", "Line1|0|0|0|0", "Line1|10160000|0|0|0",
                                 "Line1|10160000|7620000|0|0", "Line2|0|7620000|0|0"}},
                      OrderCase{"circular_cutout",
                                {Line(0, 0, W, 0), Line(W, 0, W, H), Line(W, H, 0, H), Line(0, H, 0, 0),
                                 Arc(5080000, 3810000, 1270000, 0, 0)},
                                {"Line1|0|0|0|0", "Line1|10160000|0|0|0", "Line1|10160000|7620000|0|0",
                                 "Line1|0|7620000|0|0", "Line1|0|0|0|0", "Circle2|3810000|3810000|1|0",
                                 "Circle2|6350000|3810000|1|180", "Circle2|3810000|3810000|1|180"}},
                      OrderCase{"arc_run_forward_keeps_its_sign",
                                {Line(0, 0, 2000000, 0), Arc(1000000, 0, 1000000, 0, 1800)},
                                {"Line1|0|0|0|0", "Arc1|2000000|0|0|0", "Line1|0|0|0|180"}},
                      OrderCase{"arc_run_backwards_is_negative",
                                {Line(0, 0, 2000000, 0), Arc(1000000, 0, 1000000, 1800, 3600)},
                                {"Line1|0|0|0|0", "Arc2|2000000|-1|0|0", "Line1|0|0|0|-180"}},
                      OrderCase{"gap_of_12699_is_chained",
                                {Line(0, 0, 1000000, 0), Line(1012699, 0, 500000, 800000), Line(500000, 800000, 0, 0)},
                                {"Line1|0|0|0|0", "Line1|1012699|0|0|0", "Line1|500000|800000|0|0", "Line1|0|0|0|0"}},
                      OrderCase{"gap_of_12700_closes_the_loop_early",
                                {Line(0, 0, 1000000, 0), Line(1012700, 0, 500000, 800000), Line(500000, 800000, 0, 0)},
                                {"Line1|0|0|0|0", "Line1|0|0|0|0", "Line2|500000|800000|1|0", "Line2|500000|800000|1|0",
                                 "Line1|500000|800000|2|0", "Line1|500000|800000|2|0"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace corvane
