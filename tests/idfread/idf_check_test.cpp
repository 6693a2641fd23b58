// Each finding of the check: a small file that triggers it and its twin that does not.
#include "idfread/idf_check.h"

#include <gtest/gtest.h>

#include <chrono>

#include "idfread/idf_reader.h"
#include "idfread/idf_test_files.h"

namespace corvane::idfread {
namespace {

using testing::BoardParts;
using testing::BoardText;
using testing::kBoxBlock;
using testing::LibraryText;

// Reads both texts and checks them together. What the readers found is handed to CheckIdfFiles
// along with the parsed files, so a test sees the findings of reading and of checking in one list
// and need not know which stage raised one. The names "b.BRD" and "b.LIB" are those the findings
// carry.
CheckResult Check(const std::string& boardText, const std::string& libraryText) {
    ReadResult<BoardFile> board = ReadBoardFile(boardText, "b.BRD");
    ReadResult<LibraryFile> library = ReadLibraryFile(libraryText, "b.LIB");
    std::vector<Finding> findings = board.findings;
    findings.insert(findings.end(), library.findings.begin(), library.findings.end());
    return CheckIdfFiles(board.file, &library.file, findings);
}

// A board, a library and the one finding looked for. Other findings may turn up as well without
// failing the case, because a single change can upset several rules.
struct FindingCase {
    const char* name;
    BoardParts board;
    std::string library;
    // The finding expected: its file, line and severity, the start of its subject and a piece
    // of its sentence; with `expected` false, no finding may hold the piece.
    bool expected;
    const char* file;
    int line;
    Severity severity;
    // Only the start is compared, so a case can stop before a character that is awkward to print,
    // as "part U" does for a name with a control character.
    const char* subject;
    const char* piece;
};

class FindingTest : public ::testing::TestWithParam<FindingCase> {};

TEST_P(FindingTest, TriggersOnlyOnItsFault) {
    const FindingCase& c = GetParam();
    const CheckResult result = Check(BoardText(c.board), c.library);
    const Finding* found = nullptr;
    for (const Finding& finding : result.findings) {
        // The search goes on after a hit, so if several findings hold the piece, the last one is
        // compared below. A piece should therefore be special enough to fit one finding.
        if (finding.text.find(c.piece) != std::string::npos) found = &finding;
    }
    if (!c.expected) {
        // The text after << is evaluated only when the expectation fails, and then found is not
        // null.
        EXPECT_EQ(found, nullptr) << found->text;
        return;
    }
    // Stops the test here, as the lines below read through the pointer.
    ASSERT_NE(found, nullptr) << "no finding holds: " << c.piece;
    EXPECT_EQ(found->file, c.file);
    EXPECT_EQ(found->line, c.line);
    EXPECT_EQ(found->severity, c.severity);
    // rfind with position 0 can match only at the very start, which makes it a test for a prefix.
    EXPECT_EQ(found->subject.rfind(c.subject, 0), 0u) << found->subject;
}

// Replaces one section of the default board and leaves the others as they are, so that a case
// differs from the default in one place. The section is chosen by a pointer to member, for example
// &BoardParts::holes.
BoardParts With(std::string BoardParts::*field, std::string value) {
    BoardParts parts;
    parts.*field = std::move(value);
    return parts;
}

const std::string kSquare0 = "0 0 0 0\n0 100 0 0\n0 100 80 0\n0 0 80 0\n0 0 0 0\n";
const std::string kLibrary = LibraryText();
constexpr Severity E = Severity::error;
constexpr Severity W = Severity::warning;

// The overlap cases rest on a part of 4 by 2 mm around its origin. U1 at 20,20 covers x 18 to 22
// and y 19 to 21; U2 at 22,21 covers 20 to 24 and 20 to 22, which leaves 2 by 1 in common. Turned
// by 90 degrees at the same place the two share 2 by 2. At 24,20 they share only the edge x = 22,
// and that is no overlap.
INSTANTIATE_TEST_SUITE_P(
    Findings, FindingTest,
    ::testing::Values(
        FindingCase{"clean_board_has_no_finding", BoardParts{}, kLibrary, false, "", 0, E, "", ""},
        FindingCase{"no_loop_0", With(&BoardParts::outline, "1 50 50 0\n1 50 60 0\n1 60 60 0\n1 60 50 0\n1 50 50 0\n"),
                    kLibrary, true, "b.BRD", 5, E, "board outline", "There is no loop 0"},
        FindingCase{"loop_not_closed", With(&BoardParts::outline, "0 0 0 0\n0 100 0 0\n0 100 80 0\n0 0 70 0\n"),
                    kLibrary, true, "b.BRD", 10, E, "loop 0", "does not close: its last point is 70 mm"},
        FindingCase{"loop_0_clockwise",
                    With(&BoardParts::outline, "0 0 0 0\n0 0 80 0\n0 100 80 0\n0 100 0 0\n0 0 0 0\n"), kLibrary, true,
                    "b.BRD", 7, E, "loop 0", "loop 0 counter-clockwise"},
        FindingCase{"cutout_counter_clockwise",
                    With(&BoardParts::outline, kSquare0 + "1 50 50 0\n1 60 50 0\n1 60 60 0\n1 50 60 0\n1 50 50 0\n"),
                    kLibrary, true, "b.BRD", 12, E, "loop 1", "cutouts clockwise"},
        FindingCase{"circle_cutout_clockwise",
                    With(&BoardParts::outline, kSquare0 + "1 50 50 0\n1 60 50 -180\n1 50 50 -180\n"), kLibrary, false,
                    "", 0, E, "", "cutouts clockwise"},
        FindingCase{
            "cutout_outside",
            With(&BoardParts::outline, kSquare0 + "1 150 50 0\n1 150 60 0\n1 160 60 0\n1 160 50 0\n1 150 50 0\n"),
            kLibrary, true, "b.BRD", 12, E, "loop 1", "lies outside the board outline"},
        FindingCase{"cutout_crossing_the_edge",
                    With(&BoardParts::outline, kSquare0 + "1 95 50 0\n1 95 60 0\n1 105 60 0\n1 105 50 0\n1 95 50 0\n"),
                    kLibrary, true, "b.BRD", 12, E, "loop 1", "crosses or touches loop 0"},
        FindingCase{"cutouts_crossing",
                    With(&BoardParts::outline,
                         BoardParts{}.outline + "2 55 55 0\n2 55 65 0\n2 65 65 0\n2 65 55 0\n2 55 55 0\n"),
                    kLibrary, true, "b.BRD", 17, E, "loop 2", "crosses or touches loop 1"},
        FindingCase{"loop_of_zero_area", With(&BoardParts::outline, kSquare0 + "1 50 50 0\n1 60 50 0\n1 50 50 0\n"),
                    kLibrary, true, "b.BRD", 12, E, "loop 1", "encloses no area"},
        FindingCase{"loop_crossing_itself",
                    With(&BoardParts::outline, "0 0 0 0\n0 100 80 0\n0 100 0 0\n0 0 80 0\n0 0 0 0\n"), kLibrary, true,
                    "b.BRD", 7, E, "loop 0", "crosses or touches itself"},
        FindingCase{
            "rounded_corners_do_not_cross",
            With(&BoardParts::outline,
                 "0 0 5 0\n0 5 0 90\n0 95 0 0\n0 100 5 90\n0 100 75 0\n0 95 80 90\n0 5 80 0\n0 0 75 90\n0 0 5 0\n"),
            kLibrary, false, "", 0, E, "", "crosses"},
        FindingCase{"hole_outside", With(&BoardParts::holes, "3.2 -5 5 NPTH BOARD\n"), kLibrary, true, "b.BRD", 19, E,
                    "hole of BOARD", "outside the board outline"},
        FindingCase{"hole_in_cutout", With(&BoardParts::holes, "3.2 55 55 NPTH BOARD\n"), kLibrary, true, "b.BRD", 19,
                    W, "hole of BOARD", "inside a cutout"},
        FindingCase{"hole_diameter_zero", With(&BoardParts::holes, "0 5 5 NPTH BOARD\n"), kLibrary, true, "b.BRD", 19,
                    E, "hole of BOARD", "diameter is 0 mm"},
        FindingCase{"placement_without_block", With(&BoardParts::placements, "BOX4 PART2 U1\n20 20 0 TOP PLACED\n"),
                    LibraryText(std::string(kBoxBlock) +
                                ".ELECTRICAL\nBOX4 PART3 MM 2\n0 0 0 0\n0 1 0 0\n0 1 1 0\n0 0 0 0\n.END_ELECTRICAL\n"),
                    true, "b.BRD", 22, E, "part U1",
                    "No library block has the package \"BOX4\" and part number \"PART2\""},
        FindingCase{
            "refdes_twice",
            With(&BoardParts::placements, "BOX4 PART1 U1\n20 20 0 TOP PLACED\nBOX4 PART1 U1\n40 20 0 TOP PLACED\n"),
            kLibrary, true, "b.BRD", 24, E, "part U1", "used a second time (first at line 22)"},
        FindingCase{"part_over_the_edge", With(&BoardParts::placements, "BOX4 PART1 U1\n99 20 0 TOP PLACED\n"),
                    kLibrary, true, "b.BRD", 22, W, "part U1", "beyond the board's edge"},
        FindingCase{"part_in_cutout", With(&BoardParts::placements, "BOX4 PART1 U1\n55 55 0 TOP PLACED\n"), kLibrary,
                    true, "b.BRD", 22, W, "part U1", "into a cutout"},
        FindingCase{
            "parts_overlap",
            With(&BoardParts::placements, "BOX4 PART1 U1\n20 20 0 TOP PLACED\nBOX4 PART1 U2\n22 21 0 TOP PLACED\n"),
            kLibrary, true, "b.BRD", 24, W, "parts U1 and U2", "overlap on the top side by 2 mm by 1 mm"},
        FindingCase{
            "rotated_parts_overlap",
            With(&BoardParts::placements, "BOX4 PART1 U1\n20 20 0 TOP PLACED\nBOX4 PART1 U2\n20 20 90 TOP PLACED\n"),
            kLibrary, true, "b.BRD", 24, W, "parts U1 and U2", "by 2 mm by 2 mm"},
        FindingCase{
            "parts_on_both_sides_do_not_overlap",
            With(&BoardParts::placements, "BOX4 PART1 U1\n20 20 0 TOP PLACED\nBOX4 PART1 U2\n20 20 0 BOTTOM PLACED\n"),
            kLibrary, false, "", 0, W, "", "overlap"},
        FindingCase{
            "touching_parts_do_not_overlap",
            With(&BoardParts::placements, "BOX4 PART1 U1\n20 20 0 TOP PLACED\nBOX4 PART1 U2\n24 20 0 TOP PLACED\n"),
            kLibrary, false, "", 0, W, "", "overlap"},
        FindingCase{"default_height", BoardParts{},
                    LibraryText(".ELECTRICAL\nBOX4 PART1 THOU 1\n0 -80 -40 0\n0 80 -40 0\n0 80 40 0\n0 -80 40 0\n0 -80 "
                                "-40 0\n.END_ELECTRICAL\n"),
                    true, "b.LIB", 5, W, "block BOX4 PART1", "default of 1 thou"},
        FindingCase{"block_not_closed", BoardParts{},
                    LibraryText(".ELECTRICAL\nBOX4 PART1 MM 2\n0 -2 -1 0\n0 2 -1 0\n0 2 1 0\n.END_ELECTRICAL\n"), true,
                    "b.LIB", 8, E, "block BOX4 PART1", "does not close"},
        FindingCase{"block_zero_size", BoardParts{},
                    LibraryText(".ELECTRICAL\nBOX4 PART1 MM 2\n0 0 0 0\n0 0 0 0\n0 0 0 0\n.END_ELECTRICAL\n"), true,
                    "b.LIB", 6, E, "block BOX4 PART1", "zero size"},
        FindingCase{"block_unused", BoardParts{},
                    LibraryText(std::string(kBoxBlock) +
                                ".ELECTRICAL\nBOX9 PART9 MM 2\n0 0 0 0\n0 1 0 0\n0 1 1 0\n0 0 0 0\n.END_ELECTRICAL\n"),
                    true, "b.LIB", 13, W, "block BOX9 PART9", "No part on the board uses"},
        FindingCase{"thou_header_with_inches",
                    BoardParts{"THOU", ".0625", "0 0 0 0\n0 4 0 0\n0 4 3 0\n0 0 3 0\n0 0 0 0\n", "", ""}, kLibrary,
                    true, "b.BRD", 3, W, "header", "1000 times too small"},
        FindingCase{"thou_header_with_thou",
                    BoardParts{"THOU", "62.5", "0 0 0 0\n0 4000 0 0\n0 4000 3000 0\n0 0 3000 0\n0 0 0 0\n", "", ""},
                    kLibrary, false, "", 0, W, "", "1000 times"},
        FindingCase{"name_with_control_character",
                    With(&BoardParts::placements, "BOX4 PART1 U\x01\n20 20 0 TOP PLACED\n"), kLibrary, true, "b.BRD",
                    22, E, "part U", "control character"},
        FindingCase{"name_beyond_ascii", With(&BoardParts::placements, "BOX4 PART1 R\xE9\n20 20 0 TOP PLACED\n"),
                    kLibrary, true, "b.BRD", 22, W, "part R", "beyond plain ASCII"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(IdfCheck, FindingsAreSortedByFileAndLine) {
    // This hole has two faults on one line, no diameter and a place left of the board, and the
    // outline set next runs clockwise. Findings thus arise in different sections, and more than
    // one can have the same line.
    BoardParts parts = With(&BoardParts::holes, "0 -5 5 NPTH BOARD\n");
    parts.outline = "0 0 0 0\n0 0 80 0\n0 100 80 0\n0 100 0 0\n0 0 0 0\n";
    const CheckResult result = Check(BoardText(parts), LibraryText(std::string(kBoxBlock) + kBoxBlock));
    // Without enough findings the loop below would compare little or nothing and still pass.
    ASSERT_GE(result.findings.size(), 3u);
    for (std::size_t i = 1; i < result.findings.size(); ++i) {
        const Finding& a = result.findings[i - 1];
        const Finding& b = result.findings[i];
        // Files are ordered by name, so "b.BRD" comes before "b.LIB"; within a file equal lines
        // are allowed, as their order among themselves is not laid down here.
        EXPECT_TRUE(a.file < b.file || (a.file == b.file && a.line <= b.line)) << a.line << " " << b.line;
    }
    // Each finding must be counted once, as an error or as a warning; the cast avoids comparing
    // signed with unsigned.
    EXPECT_EQ(result.errors + result.warnings, static_cast<int>(result.findings.size()));
}

// A grid of 200 x 250 parts, each touching its neighbours and one moved onto the next: the sweep
// finds the one pair without trying all 1.25e9 pairs.
TEST(IdfCheck, FindsOneOverlapAmongFiftyThousandParts) {
    BoardParts parts;
    // Large enough for the whole grid: the parts reach from 1 to 801 in x and from 1 to 501 in y,
    // so none crosses the edge.
    parts.outline = "0 0 0 0\n0 1000 0 0\n0 1000 600 0\n0 0 600 0\n0 0 0 0\n";
    // The default holes and placements would lie among the grid's parts; the outline set above has
    // no cutout either.
    parts.holes.clear();
    parts.placements.clear();
    for (int row = 0; row < 250; ++row) {
        for (int column = 0; column < 200; ++column) {
            const std::string name = "R" + std::to_string(row * 200 + column);
            // Columns are 4 apart and rows 2, the size of a part, so neighbours share edges
            // without overlapping. The part in row 7, column 9 is number 7 * 200 + 9 = 1409. Moved
            // to x = 39.5 it covers 37.5 to 41.5, while R1410 at 43 starts at 41: half a
            // millimetre in common. On its other side a gap opens, so no second pair arises.
            const double x = 3 + column * 4 + (row == 7 && column == 9 ? 0.5 : 0);
            parts.placements +=
                "BOX4 PART1 " + name + "\n" + std::to_string(x) + " " + std::to_string(2 + row * 2) + " 0 TOP PLACED\n";
        }
    }
    // A steady clock, since a change of the system time during the run must not alter the measured
    // span.
    const auto started = std::chrono::steady_clock::now();
    const CheckResult result = Check(BoardText(parts), kLibrary);
    // The time covers building the board text, reading both files and the whole check, not the
    // sweep alone.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    std::vector<std::string> overlaps;
    for (const Finding& finding : result.findings) {
        if (finding.text.find("overlap") != std::string::npos) overlaps.push_back(finding.subject);
    }
    // The list must match exactly: a touching pair reported by mistake fails the test just as a
    // missed overlap does.
    EXPECT_EQ(overlaps, std::vector<std::string>{"parts R1409 and R1410"});
}

}  // namespace
}  // namespace corvane::idfread
