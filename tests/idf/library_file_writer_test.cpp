/*
 * Feeds grdCompDef rows to LibraryFileText and compares the text it returns, mostly as a whole
 * file, so an extra or missing line fails too. Each row that is not skipped becomes one
 * .ELECTRICAL block: a line with names and height, then an outline. The outline is either a closed
 * rectangle of five points or a circle of three records. The worked examples cover both forms and
 * both units, and the parameterised suite at the end covers the choice between the forms, rounding
 * and boxes without width or height.
 */
#include "idf/library_file_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collect/work_tables.h"
#include "idf/idf_test_text.h"

namespace corvane {
namespace {

std::string Header() {
    std::vector<std::string> lines = HeaderLines("library_file");
    // The library header closes directly after the two shared lines; the board file has a design
    // name and unit line in between.
    lines.push_back(".END_HEADER");
    return Lines(lines);
}

IdfOptions MilOptions() {
    IdfOptions options;
    // The default options write inches, as the worked examples show; a divisor of 1 keeps the
    // expected numbers in mils and easy to check against the cells.
    options.unitDivisor = 1;
    return options;
}

// A grdCompDef with the given data rows (cells joined by TAB).
WorkTable Definitions(const std::vector<std::string>& rows) {
    // Copied from a fresh WorkTables so that it starts out as the real grdCompDef does. Row 0 is
    // already taken there, so the first row appended is row 1.
    WorkTable table = WorkTables{}.grdCompDef;
    for (const std::string& row : rows) table.appendRow(row);
    return table;
}

TEST(LibraryFileText, WorkedExampleRectangleInInches) {
    // DIP14, 200 mils high, box (-50, -50)-(750, 350) mils.
    const WorkTable table = Definitions({"DIP14\t7400\t508000\t-127000\t-127000\t1905000\t889000\tFalse\t0"});
    // 508000 / 2540 = 200 mils, written .2 in inches; 1905000 gives 750 mils and .75. The corners
    // run counter-clockwise from the lower left one, and the first is repeated to close the loop.
    const std::string expected = Header() + Lines({
                                                ".ELECTRICAL",
                                                "DIP14 7400 THOU .2",
                                                "0 -.05 -.05 0",
                                                "0 .75 -.05 0",
                                                "0 .75 .35 0",
                                                "0 -.05 .35 0",
                                                "0 -.05 -.05 0",
                                                ".END_ELECTRICAL",
                                            });
    EXPECT_EQ(LibraryFileText(table, IdfOptions{}, kTestDate).text, expected);
}

TEST(LibraryFileText, WorkedExampleCircleInMils) {
    // RAD0.3, 400 mils high, box (-100, -100)-(100, 100) mils, an arc of 200 mils across.
    const WorkTable table = Definitions({"RAD0.3\tCAP\t1016000\t-254000\t-254000\t254000\t254000\tTrue\t508000"});
    // The box is centred on (0, 0) and the radius is 508000 / 2540 / 2 = 100 mils. The records are
    // the right end, the left end and the right end again; each 180 belongs to the half circle
    // that ends at its record.
    const std::string expected = Header() + Lines({
                                                ".ELECTRICAL",
                                                "RAD0.3 CAP THOU 400",
                                                "0 100 0 0",
                                                "0 -100 0 180",
                                                "0 100 0 180",
                                                ".END_ELECTRICAL",
                                            });
    EXPECT_EQ(LibraryFileText(table, MilOptions(), kTestDate).text, expected);
}

TEST(LibraryFileText, CircleInInchesDividesEveryNumber) {
    const WorkTable table = Definitions({"RAD0.3\tCAP\t1016000\t-254000\t-254000\t254000\t254000\tTrue\t508000"});
    // The divisor applies to the height and the coordinates; the loop label 0 and the angle 180
    // stay the same in both units.
    const std::string expected = Header() + Lines({
                                                ".ELECTRICAL",
                                                "RAD0.3 CAP THOU .4",
                                                "0 .1 0 0",
                                                "0 -.1 0 180",
                                                "0 .1 0 180",
                                                ".END_ELECTRICAL",
                                            });
    EXPECT_EQ(LibraryFileText(table, IdfOptions{}, kTestDate).text, expected);
}

TEST(LibraryFileText, EmptyTableGivesTheHeaderOnly) {
    // Without data rows not even an empty .ELECTRICAL block is written.
    EXPECT_EQ(LibraryFileText(Definitions({}), IdfOptions{}, kTestDate).text, Header());
}

TEST(LibraryFileText, OriginOffsetsDoNotApply) {
    // One rectangle and one circle, so that the offsets are tried on both outline forms.
    const WorkTable table = Definitions({"DIP14\t7400\t508000\t-127000\t-127000\t1905000\t889000\tFalse\t0",
                                         "RAD0.3\tCAP\t1016000\t-254000\t-254000\t254000\t254000\tTrue\t508000"});
    IdfOptions relative;
    relative.originOffsetXMils = 123.5f;
    relative.originOffsetYMils = -77;
    EXPECT_EQ(LibraryFileText(table, relative, kTestDate).text, LibraryFileText(table, IdfOptions{}, kTestDate).text);
}

TEST(LibraryFileText, EmptyNamesAreWrittenAsUnderscores) {
    const WorkTable table = Definitions({"\t\t2540\t0\t0\t254000\t254000\tFalse\t0"});
    const std::string text = LibraryFileText(table, MilOptions(), kTestDate).text;
    EXPECT_NE(text.find("\r\n.ELECTRICAL\r\n_ _ THOU 1\r\n"), std::string::npos) << text;
    // The underscore exists only in the written text; the table cell stays empty.
    EXPECT_EQ(table.cell(1, 0), "");
}

TEST(LibraryFileText, VisTypesWriteNoBlock) {
    const WorkTable table = Definitions(
        {"A\tVIS\t0\t0\t0\t0\t0\tFalse\t0", "B\tvisual\t0\t0\t0\t0\t0\tFalse\t0", "C\tVI\t0\t0\t0\t0\t0\tFalse\t0"});
    const std::string text = LibraryFileText(table, MilOptions(), kTestDate).text;
    EXPECT_EQ(text.find("\r\nA "), std::string::npos);
    EXPECT_EQ(text.find("\r\nB "), std::string::npos);
    // "VI" is too short to be skipped. Finding its block also shows that A and B are absent
    // because of their type and not because nothing was written.
    EXPECT_NE(text.find("\r\nC VI THOU 0\r\n"), std::string::npos) << text;
}

// One footprint written in mil mode; `outline` holds the lines between the height line and
// ".END_ELECTRICAL". Cells: LLX, LLY, URX, URY, If Circle, NbCircle, in DBX units (2540 a mil).
struct OutlineCase {
    const char* name;
    // Appended to fixed name, type and height cells, so a case varies only the outline; the height
    // is 0 throughout.
    const char* boxAndCircle;
    std::vector<std::string> outline;
};

// The rectangle expected when a 200 mil square box is refused the circle form.
const std::vector<std::string> kSquare200 = {"0 0 0 0", "0 200 0 0", "0 200 200 0", "0 0 200 0", "0 0 0 0"};

class LibraryOutlineTest : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(LibraryOutlineTest, Writes) {
    const OutlineCase& c = GetParam();
    const WorkTable table = Definitions({std::string("FP\tT\t0\t") + c.boxAndCircle});
    std::vector<std::string> block = {".ELECTRICAL", "FP T THOU 0"};
    block.insert(block.end(), c.outline.begin(), c.outline.end());
    block.push_back(".END_ELECTRICAL");
    EXPECT_EQ(LibraryFileText(table, MilOptions(), kTestDate).text, Header() + Lines(block));
}

// The circle form needs the flag spelled exactly True and a diameter within 101600 units of the
// box's longer side, both limits included. For a side of 508000, 609600 still passes: the radius
// is 120 mils, so the ends lie at 100 + 120 = 220 and 100 - 120 = -20. One unit more gives the
// rectangle. Rectangle corners are never sorted. At the 32-bit limit, widening goes below the
// smallest 32-bit integer, so it needs wider arithmetic: -2147483648 - 2540 must come out as
// -845467 mils and not wrap round.
INSTANTIATE_TEST_SUITE_P(
    Rules, LibraryOutlineTest,
    ::testing::Values(
        // A 200 mil square box (508000 units a side): the circle form holds within 101600 units.
        OutlineCase{"diameter_at_upper_bound",
                    "0\t0\t508000\t508000\tTrue\t609600",
                    {"0 220 100 0", "0 -20 100 180", "0 220 100 180"}},
        OutlineCase{"diameter_at_lower_bound",
                    "0\t0\t508000\t508000\tTrue\t406400",
                    {"0 180 100 0", "0 20 100 180", "0 180 100 180"}},
        OutlineCase{"diameter_past_upper_bound", "0\t0\t508000\t508000\tTrue\t609601", kSquare200},
        OutlineCase{"diameter_past_lower_bound", "0\t0\t508000\t508000\tTrue\t406399", kSquare200},
        OutlineCase{"flag_lower_case", "0\t0\t508000\t508000\ttrue\t508000", kSquare200},
        OutlineCase{"flag_upper_case", "0\t0\t508000\t508000\tTRUE\t508000", kSquare200},
        OutlineCase{"flag_false", "0\t0\t508000\t508000\tFalse\t508000", kSquare200},
        // 200 x 100 mils: the wider side counts and the circle sits around the box's middle.
        OutlineCase{"wide_box_wider_side_counts",
                    "0\t0\t508000\t254000\tTrue\t508000",
                    {"0 200 50 0", "0 0 50 180", "0 200 50 180"}},
        OutlineCase{"wide_box_narrow_circle",
                    "0\t0\t508000\t254000\tTrue\t254000",
                    {"0 0 0 0", "0 200 0 0", "0 200 100 0", "0 0 100 0", "0 0 0 0"}},
        // 100 x 200 mils: the taller side counts.
        OutlineCase{"tall_box_taller_side_counts",
                    "0\t0\t254000\t508000\tTrue\t508000",
                    {"0 150 100 0", "0 -50 100 180", "0 150 100 180"}},
        // Box (0.25, 0.25)-(24.75, 26.75) mils: centre (12.5, 13.5) becomes (12, 14), radius
        // 13.25 becomes 13.
        OutlineCase{"centres_round_half_to_even",
                    "635\t635\t62865\t67945\tTrue\t67310",
                    {"0 25 14 0", "0 -1 14 180", "0 25 14 180"}},
        OutlineCase{"rectangle_of_that_box_keeps_decimals",
                    "635\t635\t62865\t67945\tFalse\t67310",
                    {"0 .25 .25 0", "0 24.75 .25 0", "0 24.75 26.75 0", "0 .25 26.75 0", "0 .25 .25 0"}},
        // An arc under a mil across at (100, 100) mils: the radius becomes 0.
        OutlineCase{"radius_below_half_a_mil",
                    "254000\t254000\t254000\t254000\tTrue\t2000",
                    {"0 100 100 0", "0 100 100 180", "0 100 100 180"}},
        OutlineCase{"corners_in_order_when_llx_above_urx",
                    "254000\t127000\t0\t0\tFalse\t0",
                    {"0 100 50 0", "0 0 50 0", "0 0 0 0", "0 100 0 0", "0 100 50 0"}},
        // A side of no length is widened by one mil (2540 units) on each side.
        OutlineCase{"zero_width_widened",
                    "254000\t0\t254000\t508000\tFalse\t0",
                    {"0 99 0 0", "0 101 0 0", "0 101 200 0", "0 99 200 0", "0 99 0 0"}},
        OutlineCase{"zero_height_widened",
                    "0\t127000\t508000\t127000\tFalse\t0",
                    {"0 0 49 0", "0 200 49 0", "0 200 51 0", "0 0 51 0", "0 0 49 0"}},
        OutlineCase{
            "zero_size_widened", "0\t0\t0\t0\tFalse\t0", {"0 -1 -1 0", "0 1 -1 0", "0 1 1 0", "0 -1 1 0", "0 -1 -1 0"}},
        OutlineCase{"zero_width_at_the_32_bit_limit",
                    "-2147483648\t0\t-2147483648\t254000\tFalse\t0",
                    {"0 -845467 0 0", "0 -845465 0 0", "0 -845465 100 0", "0 -845467 100 0", "0 -845467 0 0"}},
        // Sides that differ by one unit are not widened.
        OutlineCase{"one_unit_wide_as_it_stands",
                    "0\t0\t1\t254000\tFalse\t0",
                    {"0 0 0 0", "0 0 0 0", "0 0 100 0", "0 0 100 0", "0 0 0 0"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace corvane
