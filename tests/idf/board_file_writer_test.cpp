#include "idf/board_file_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "idf/idf_test_text.h"

namespace corvane {
namespace {

// Header lines, then the given lines, as the board file text.
std::string BoardLines(const std::vector<std::string>& lines) {
    std::vector<std::string> all = HeaderLines("board_file");
    all.insert(all.end(), {"test_design THOU", ".END_HEADER"});
    all.insert(all.end(), lines.begin(), lines.end());
    return Lines(all);
}

// The worked example: a 4000 x 3000 mil outline, one 125 mil hole of U1 at (1000, 500) mils,
// and U1 itself (DIP14, 7400) at the same place, rotated 90 on top. Lengths in DBX units.
WorkTables ExampleTables() {
    WorkTables tables;
    tables.grdPointTri.appendRow("Line\t0\t0\t0\t0");
    tables.grdPointTri.appendRow("Line\t10160000\t0\t0\t0");
    tables.grdPointTri.appendRow("Line\t10160000\t7620000\t0\t0");
    tables.grdPointTri.appendRow("Line\t0\t7620000\t0\t0");
    tables.grdPointTri.appendRow("Line\t0\t0\t0\t0");
    tables.grdHoles.appendRow("Pad\t2540000\t1270000\t317500\tU1");
    tables.grdCompInst.appendRow("DIP14\t7400\tU1\t2540000\t1270000\t90\tTOP");
    return tables;
}

TEST(BoardFileText, WorkedExampleInInches) {
    const std::string expected = BoardLines({
        ".BOARD_OUTLINE",
        ".0625",
        "0 0 0 0",
        "0 4 0 0",
        "0 4 3 0",
        "0 0 3 0",
        "0 0 0 0",
        ".END_BOARD_OUTLINE",
        ".DRILLED_HOLES",
        ".125 1 .5  NPTH U1",
        ".END_DRILLED_HOLES",
        ".PLACEMENT",
        "DIP14 7400 U1 ",
        "1 .5 90 TOP PLACED",
        ".END_PLACEMENT",
    });
    EXPECT_EQ(BoardFileText(ExampleTables(), IdfOptions{}, kTestDate).text, expected);
}

TEST(BoardFileText, WorkedExampleInMils) {
    IdfOptions options;
    options.unitDivisor = 1;
    const std::string expected = BoardLines({
        ".BOARD_OUTLINE",
        "62.5",
        "0 0 0 0",
        "0 4000 0 0",
        "0 4000 3000 0",
        "0 0 3000 0",
        "0 0 0 0",
        ".END_BOARD_OUTLINE",
        ".DRILLED_HOLES",
        "125 1000 500  NPTH U1",
        ".END_DRILLED_HOLES",
        ".PLACEMENT",
        "DIP14 7400 U1 ",
        "1000 500 90 TOP PLACED",
        ".END_PLACEMENT",
    });
    EXPECT_EQ(BoardFileText(ExampleTables(), options, kTestDate).text, expected);
}

TEST(BoardFileText, EmptyTablesKeepEverySectionAndTheThickness) {
    const std::string expected = BoardLines({
        ".BOARD_OUTLINE",
        ".0625",
        ".END_BOARD_OUTLINE",
        ".DRILLED_HOLES",
        ".END_DRILLED_HOLES",
        ".PLACEMENT",
        ".END_PLACEMENT",
    });
    EXPECT_EQ(BoardFileText(WorkTables{}, IdfOptions{}, kTestDate).text, expected);
}

TEST(BoardFileText, RelativeOriginMovesPositionsButNotSizes) {
    // Origin at (0.5, 1000) mils; mil mode.
    IdfOptions options;
    options.unitDivisor = 1;
    options.originOffsetXMils = 0.5f;
    options.originOffsetYMils = 1000;
    options.thicknessText = "62";
    WorkTables tables;
    tables.grdPointTri.appendRow("Line\t0\t0\t0\t0");
    tables.grdHoles.appendRow("Pad\t1270\t2540000\t317500\tBOARD");
    tables.grdCompInst.appendRow("SO8\tLM358\tU2\t2540000\t0\t180\tBOTTOM");
    const std::string expected = BoardLines({
        ".BOARD_OUTLINE",
        "62",
        "0 -.5 -1000 0",
        ".END_BOARD_OUTLINE",
        ".DRILLED_HOLES",
        "125 0 0  NPTH BOARD",
        ".END_DRILLED_HOLES",
        ".PLACEMENT",
        "SO8 LM358 U2 ",
        "999.5 -1000 180 BOTTOM PLACED",
        ".END_PLACEMENT",
    });
    EXPECT_EQ(BoardFileText(tables, options, kTestDate).text, expected);
}

TEST(BoardFileText, CellsWrittenUnchangedButHoleOwnerBlanksBecomeUnderscores) {
    IdfOptions options;
    options.unitDivisor = 1;
    WorkTables tables;
    tables.grdPointTri.appendRow("Arc\t0\t0\t12\t-90.5");
    tables.grdHoles.appendRow("Pad\t0\t0\t254000\tU 1");
    tables.grdCompInst.appendRow("SO 8\tLM 358\tU 1\t0\t0\t45.25\tTOP");
    // Empty names keep their fields: "_", and NOREFDES for a reference designator; a control
    // character in an owner becomes "_" as a blank does.
    tables.grdHoles.appendRow("Pad\t0\t0\t254000\t");
    tables.grdHoles.appendRow("Pad\t0\t0\t254000\tU\x01 1");
    tables.grdCompInst.appendRow("\t\t\t0\t0\t0\tTOP");
    const std::string text = BoardFileText(tables, options, kTestDate).text;
    EXPECT_NE(text.find("\r\n12 0 0 -90.5\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n100 0 0  NPTH U_1\r\n100 0 0  NPTH NOREFDES\r\n100 0 0  NPTH U__1\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\nSO 8 LM 358 U 1 \r\n0 0 45.25 TOP PLACED\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n_ _ NOREFDES \r\n0 0 0 TOP PLACED\r\n"), std::string::npos) << text;
    EXPECT_EQ(tables.grdHoles.cell(1, grdHolesColumn::RefDes), "U 1");
    EXPECT_EQ(tables.grdCompInst.cell(2, grdCompInstColumn::RefDes), "");
}

TEST(BoardFileText, TypeFilterLeavesOutVisTypesOnly) {
    IdfOptions options;
    options.unitDivisor = 1;
    WorkTables tables;
    for (const char* type : {"VIS", "Vis2", "visual", "VI", "V", ""}) {
        tables.grdCompInst.appendRow(std::string("FP\t") + type + "\tR" + type + "\t0\t0\t0\tTOP");
    }
    const std::string text = BoardFileText(tables, options, kTestDate).text;
    const std::string placement = text.substr(text.find(".PLACEMENT"));
    EXPECT_EQ(placement, Lines({
                             ".PLACEMENT",
                             "FP VI RVI ",
                             "0 0 0 TOP PLACED",
                             "FP V RV ",
                             "0 0 0 TOP PLACED",
                             "FP _ R ",
                             "0 0 0 TOP PLACED",
                             ".END_PLACEMENT",
                         }));
}

struct StopCase {
    const char* name;
    const char* outlineRow;
    const char* holeRow;
    const char* placementRow;
    const char* stoppedAt;
};
class BoardWriterStops : public ::testing::TestWithParam<StopCase> {};

// A position or diameter cell that is not a 32-bit integer stops the writer at that cell, the
// first one in the order the file is written; cells written as text are not read as numbers.
TEST_P(BoardWriterStops, AtTheFirstCellThatIsNotA32BitInteger) {
    WorkTables tables = ExampleTables();
    tables.grdPointTri.appendRow(GetParam().outlineRow);
    tables.grdHoles.appendRow(GetParam().holeRow);
    tables.grdCompInst.appendRow(GetParam().placementRow);
    const IdfFileText file = BoardFileText(tables, IdfOptions{}, kTestDate);
    if (GetParam().stoppedAt == nullptr) {
        EXPECT_EQ(file.stoppedAt, std::nullopt);
        EXPECT_TRUE(file.text.ends_with(".END_PLACEMENT\r\n"));
    } else {
        EXPECT_EQ(file.stoppedAt, GetParam().stoppedAt);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, BoardWriterStops,
    ::testing::Values(StopCase{"all_integers", "Line\t-2147483648\t2147483647\t0\tx", "Pad\t0\t0\t1.5\t",
                               "P\tT\tU\t0\t0\t?\t", nullptr},
                      StopCase{"outline_beyond_32_bits", "Circle2\t3000000000\t0\t0\t180", "Pad\tU1\t0\t0\tU1",
                               "P\tT\tU\tx\t0\t0\tTOP",
                               R"(grdPointTri row 6, column X: "3000000000" is not a 32-bit integer)"},
                      StopCase{"hole_diameter_empty", "Line\t0\t0\t0\t0", "Pad\t0\t0\t\tU1", "P\tT\tU\tx\t0\t0\tTOP",
                               R"(grdHoles row 2, column Diametre: "" is not a 32-bit integer)"},
                      StopCase{"placement_y_text", "Line\t0\t0\t0\t0", "Pad\t0\t0\t1\tU1", "P\tT\tU\t0\tinf\t0\tTOP",
                               R"(grdCompInst row 2, column OrgY: "inf" is not a 32-bit integer)"},
                      StopCase{"skipped_type_is_not_read", "Line\t0\t0\t0\t0", "Pad\t0\t0\t1\tU1",
                               "P\tVIS\tU\tx\ty\t0\tTOP", nullptr}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The outline as the board file writes it, in mil mode: grdPointTri rows (Type, X, Y, loop,
// angle; lengths in DBX units, 254000 = 100 mils) and the lines between the thickness and
// ".END_BOARD_OUTLINE". The board loop runs counter-clockwise, every cutout clockwise.
struct DirectionCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<std::string> outline;
};
class OutlineDirection : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(OutlineDirection, WritesTheBoardCounterClockwiseAndCutoutsClockwise) {
    IdfOptions options;
    options.unitDivisor = 1;
    WorkTables tables;
    for (const std::string& row : GetParam().rows) tables.grdPointTri.appendRow(row);
    const std::vector<std::string> before = [&] {
        std::vector<std::string> rows;
        for (std::size_t row = 0; row < tables.grdPointTri.rowCount(); ++row) {
            rows.emplace_back(tables.grdPointTri.rowText(row));
        }
        return rows;
    }();
    const std::string text = BoardFileText(tables, options, kTestDate).text;
    const std::size_t begin = text.find("\r\n", text.find(".BOARD_OUTLINE\r\n") + 16) + 2;
    const std::string outline = text.substr(begin, text.find(".END_BOARD_OUTLINE") - begin);
    EXPECT_EQ(outline, Lines(GetParam().outline));
    // The work table stays as the ordering made it.
    for (std::size_t row = 0; row < before.size(); ++row) EXPECT_EQ(tables.grdPointTri.rowText(row), before[row]);
}

// A 400 mil square board, counter-clockwise and clockwise.
const std::vector<std::string> kBoardCcw = {"Line\t0\t0\t0\t0", "Line\t1016000\t0\t0\t0",
                                            "Line\t1016000\t1016000\t0\t0", "Line\t0\t1016000\t0\t0",
                                            "Line\t0\t0\t0\t0"};
const std::vector<std::string> kBoardCcwLines = {"0 0 0 0", "0 400 0 0", "0 400 400 0", "0 0 400 0", "0 0 0 0"};

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

INSTANTIATE_TEST_SUITE_P(
    Loops, OutlineDirection,
    ::testing::Values(
        DirectionCase{"counter_clockwise_board_as_it_stands", kBoardCcw, kBoardCcwLines},
        DirectionCase{"clockwise_board_reversed",
                      {"Line\t0\t0\t0\t0", "Line\t0\t1016000\t0\t0", "Line\t1016000\t1016000\t0\t0",
                       "Line\t1016000\t0\t0\t0", "Line\t0\t0\t0\t0"},
                      kBoardCcwLines},
        // Circle halves from the ordering always run counter-clockwise: +180 each.
        DirectionCase{"circle_cutout_reversed",
                      Joined(kBoardCcw, {"Circle1\t381000\t508000\t1\t0", "Circle2\t635000\t508000\t1\t180",
                                         "Circle1\t381000\t508000\t1\t180"}),
                      Joined(kBoardCcwLines, {"1 150 200 0", "1 250 200 -180", "1 150 200 -180"})},
        DirectionCase{"clockwise_circle_cutout_as_it_stands",
                      Joined(kBoardCcw, {"Circle1\t381000\t508000\t1\t0", "Circle2\t635000\t508000\t1\t-180",
                                         "Circle1\t381000\t508000\t1\t-180"}),
                      Joined(kBoardCcwLines, {"1 150 200 0", "1 250 200 -180", "1 150 200 -180"})},
        // A thin triangle, counter-clockwise as a polygon, closed by a half circle run clockwise
        // (entered at its second end): the half circle's area decides, and each angle moves to
        // the record that now ends its arc, with its sign changed.
        DirectionCase{
            "arc_run_backwards_decides",
            {"Line1\t0\t0\t0\t0", "Line2\t508000\t0\t0\t0", "Arc1\t508000\t2540\t0\t0", "Line1\t0\t0\t0\t-180"},
            {"0 0 0 0", "0 200 1 180", "0 200 0 0", "0 0 0 0"}},
        DirectionCase{"arc_cutout_clockwise_as_it_stands",
                      Joined(kBoardCcw, {"Arc1\t254000\t508000\t1\t0", "Arc2\t762000\t508000\t1\t-180",
                                         "Line1\t254000\t508000\t1\t0"}),
                      Joined(kBoardCcwLines, {"1 100 200 0", "1 300 200 -180", "1 100 200 0"})},
        // The editor listed a cutout's items first: the largest loop (the first of equals) is
        // the board, written first; the labels follow the new order.
        DirectionCase{
            "cutout_listed_first",
            Joined(Joined({"Line\t254000\t254000\t0\t0", "Line\t508000\t254000\t0\t0", "Line\t508000\t508000\t0\t0",
                           "Line\t254000\t508000\t0\t0", "Line\t254000\t254000\t0\t0"},
                          {"Line\t0\t0\t1\t0", "Line\t0\t1016000\t1\t0", "Line\t1016000\t1016000\t1\t0",
                           "Line\t1016000\t0\t1\t0", "Line\t0\t0\t1\t0"}),
                   {"Line\t2032000\t0\t2\t0", "Line\t3048000\t0\t2\t0", "Line\t3048000\t1016000\t2\t0",
                    "Line\t2032000\t1016000\t2\t0", "Line\t2032000\t0\t2\t0"}),
            {"0 0 0 0", "0 400 0 0", "0 400 400 0", "0 0 400 0", "0 0 0 0", "1 100 100 0", "1 100 200 0", "1 200 200 0",
             "1 200 100 0", "1 100 100 0", "2 800 0 0", "2 800 400 0", "2 1200 400 0", "2 1200 0 0", "2 800 0 0"}},
        // A circle larger than the first loop: the board, written first and counter-clockwise.
        DirectionCase{
            "circle_listed_after_a_smaller_loop",
            {"Line\t254000\t254000\t0\t0", "Line\t254000\t508000\t0\t0", "Line\t508000\t508000\t0\t0",
             "Line\t254000\t254000\t0\t0", "Circle1\t0\t0\t1\t0", "Circle2\t2540000\t0\t1\t180",
             "Circle1\t0\t0\t1\t180"},
            {"0 0 0 0", "0 1000 0 180", "0 0 0 180", "1 100 100 0", "1 100 200 0", "1 200 200 0", "1 100 100 0"}},
        // A loop of no area (a line there and back) stays as it stands, and so do the labels.
        DirectionCase{"zero_area_as_it_stands",
                      Joined(kBoardCcw, {"Line1\t254000\t254000\t1\t0", "Line2\t508000\t254000\t1\t0",
                                         "Line1\t254000\t254000\t1\t0"}),
                      Joined(kBoardCcwLines, {"1 100 100 0", "1 200 100 0", "1 100 100 0"})},
        // A turn of 360 degrees has no chord and adds nothing: the clockwise square decides.
        DirectionCase{"full_turn_adds_nothing",
                      {"Line\t0\t0\t0\t0", "Line\t0\t1016000\t0\t360", "Line\t1016000\t1016000\t0\t0",
                       "Line\t1016000\t0\t0\t0", "Line\t0\t0\t0\t0"},
                      {"0 0 0 0", "0 400 0 0", "0 400 400 0", "0 0 400 0", "0 0 0 -360"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace corvane
