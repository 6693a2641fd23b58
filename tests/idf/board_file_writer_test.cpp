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
    const std::string text = BoardFileText(tables, options, kTestDate).text;
    EXPECT_NE(text.find("\r\n12 0 0 -90.5\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n100 0 0  NPTH U_1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nSO 8 LM 358 U 1 \r\n0 0 45.25 TOP PLACED\r\n"), std::string::npos) << text;
    EXPECT_EQ(tables.grdHoles.cell(1, 4), "U 1");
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
                             "FP  R ",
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

}  // namespace
}  // namespace corvane
