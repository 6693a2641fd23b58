// The reader: what it takes from files of either version, and the message and line of each rule
// a malformed file breaks.
#include "idfread/idf_reader.h"

#include <gtest/gtest.h>

#include "idfread/idf_test_files.h"

namespace corvane::idfread {
namespace {

using testing::BoardParts;
using testing::BoardText;
using testing::LibraryText;

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The expected line numbers count through the text BoardText builds: the header on 1 to 4,
// .BOARD_OUTLINE on 5, the thickness on 6, the outer loop on 7 to 11, the cutout on 12 to 16, the
// holes section on 18 to 20 and .PLACEMENT on 21. A record added to the default BoardParts shifts
// them, here and in the malformed cases.
TEST(IdfReader, ReadsTheCleanBoardAndLibrary) {
    const ReadResult<BoardFile> board = ReadBoardFile(BoardText(BoardParts{}), "b.BRD");
    EXPECT_TRUE(board.findings.empty());
    EXPECT_EQ(board.file.version, "2.0");
    EXPECT_EQ(board.file.units, "MM");
    EXPECT_DOUBLE_EQ(*board.file.thickness, 1.6);
    // The size checks are fatal because the lines after them index the vectors; a plain EXPECT
    // would carry on and read past the end.
    ASSERT_EQ(board.file.outline.size(), 2u);
    EXPECT_TRUE(board.file.outline[0].closed);
    EXPECT_EQ(board.file.outline[1].label, 1);
    EXPECT_EQ(board.file.outline[1].records[0].line, 12);
    ASSERT_EQ(board.file.holes.size(), 1u);
    EXPECT_EQ(board.file.holes[0].owner, "BOARD");
    ASSERT_EQ(board.file.placements.size(), 2u);
    EXPECT_TRUE(board.file.placements[1].bottom);
    EXPECT_DOUBLE_EQ(board.file.placements[1].rotation, 90);
    EXPECT_EQ(board.file.placements[1].line, 24);

    const ReadResult<LibraryFile> library = ReadLibraryFile(LibraryText(), "b.LIB");
    EXPECT_TRUE(library.findings.empty());
    ASSERT_EQ(library.file.blocks.size(), 1u);
    EXPECT_DOUBLE_EQ(library.file.blocks[0].height, 2);
    EXPECT_TRUE(library.file.blocks[0].loops[0].closed);
}

// Version 3.0 as other tools write it: quoted names with blanks, comment lines, LF line ends,
// owners on sections, seven-field holes, mounting offsets, properties and sections we do not use.
TEST(IdfReader, ReadsVersionThreeWithWhatItAllows) {
    const std::string board =
        "# written by another tool\n.HEADER\nBOARD_FILE 3.0 \"Other Tool 1.0\" 2020/01/02.03:04:05 1\n"
        "\"my board\" THOU\n.END_HEADER\n.BOARD_OUTLINE ECAD\n62\n0 0 0 0\n0 1000 0 0\n0 1000 800 0\n0 0 0 0\n"
        ".END_BOARD_OUTLINE\n.PLACE_KEEPOUT ECAD\nTOP 0\n0 10 10 0\n0 20 10 0\n0 10 20 0\n0 10 10 0\n"
        ".END_PLACE_KEEPOUT\n.DRILLED_HOLES\n30 100 100 PTH \"J 1\" PIN ECAD\n.END_DRILLED_HOLES\n"
        ".NOTES\n10 10 5 40 \"a note\"\n.END_NOTES\n"
        ".PLACEMENT\n\"SO 8\" \"LM 358\" U1\n200 300 0 45 BOTTOM ECAD\n.END_PLACEMENT\n";
    const ReadResult<BoardFile> read = ReadBoardFile(board, "b.emn");
    // The streamed text is evaluated only when the expectation fails, so findings[0] is not
    // touched while the list is empty.
    EXPECT_TRUE(read.findings.empty()) << read.findings[0].text;
    EXPECT_EQ(read.file.name, "my board");
    ASSERT_EQ(read.file.holes.size(), 1u);
    // A quoted name with a blank counts as one field and loses its quotes, which keeps the owner
    // the fifth of the seven fields.
    EXPECT_EQ(read.file.holes[0].owner, "J 1");
    ASSERT_EQ(read.file.placements.size(), 1u);
    EXPECT_EQ(read.file.placements[0].geometry, "SO 8");
    // Version 3.0 puts the mounting offset between y and the rotation. In "200 300 0 45" the
    // rotation is the fourth number; taking the third, as in 2.0, would give 0.
    EXPECT_DOUBLE_EQ(read.file.placements[0].rotation, 45);

    const std::string library =
        ".HEADER\nLIBRARY_FILE 3.0 \"Other Tool 1.0\" 2020/01/02.03:04:05 1\n.END_HEADER\n"
        ".ELECTRICAL\n\"SO 8\" \"LM 358\" THOU 60\nPROP CAPACITANCE 10\n0 0 0 0\n0 50 0 360\n.END_ELECTRICAL\n"
        ".MECHANICAL\nMH M3 MM 0.1\n0 0 0 0\n0 3 0 0\n0 3 3 0\n0 0 0 0\n.END_MECHANICAL\n";
    const ReadResult<LibraryFile> lib = ReadLibraryFile(library, "b.emp");
    EXPECT_TRUE(lib.findings.empty()) << lib.findings[0].text;
    ASSERT_EQ(lib.file.blocks.size(), 2u);
    // This loop has just two records, at (0, 0) and (50, 0). It counts as closed although the
    // points differ, because the second one's angle of 360 makes it a full circle.
    EXPECT_TRUE(lib.file.blocks[0].loops[0].closed);
    EXPECT_EQ(lib.file.blocks[1].kind, "MECHANICAL");
}

struct MalformedCase {
    const char* name;
    // Chooses the reader as well as the file name expected in the finding.
    bool library;
    std::string text;
    // Counted from 1 in the text after the swap, so a removed or added line moves the records
    // behind it.
    int line;
    // A part of the message is enough: the test searches for it and leaves the rest of the wording
    // free.
    const char* message;
};

class MalformedFileTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedFileTest, NamesTheLineAndTheRule) {
    const MalformedCase& c = GetParam();
    // The vector is taken over from the temporary result, so it outlives the statement that read
    // the file.
    const std::vector<Finding> findings =
        c.library ? ReadLibraryFile(c.text, "x.LIB").findings : ReadBoardFile(c.text, "x.BRD").findings;
    // Fatal, since the checks below read findings[0]. Further findings are allowed: one broken
    // record may upset what follows it, and the test holds the reader to the first report alone.
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings[0].severity, Severity::error);
    EXPECT_EQ(findings[0].file, c.library ? "x.LIB" : "x.BRD");
    EXPECT_EQ(findings[0].line, c.line);
    EXPECT_NE(findings[0].text.find(c.message), std::string::npos) << findings[0].text;
}

// The clean texts are shared by the cases; Replace takes its text by value, so each case edits a
// copy.
const std::string kBoard = BoardText(BoardParts{});
const std::string kLibrary = LibraryText();

INSTANTIATE_TEST_SUITE_P(
    Rules, MalformedFileTest,
    ::testing::Values(
        MalformedCase{"no_header", false, Replace(kBoard, ".HEADER\n", ""), 1, ".HEADER is expected here"},
        MalformedCase{"header_field_count", false, Replace(kBoard, " 1\ntest_board", "\ntest_board"), 2,
                      "has 4 fields where readers expect 5"},
        MalformedCase{"unknown_version", false, Replace(kBoard, "2.0", "4.0"), 2, "The version is \"4.0\""},
        MalformedCase{"wrong_file_type", false, Replace(kBoard, "board_file", "library_file"), 2,
                      "where readers expect BOARD_FILE"},
        MalformedCase{"units_word", false, Replace(kBoard, "test_board MM", "test_board mm"), 3,
                      "units word is \"mm\""},
        MalformedCase{"units_line_fields", false, Replace(kBoard, "test_board MM", "test board MM"), 3,
                      "has 3 fields where readers expect 2 fields (a name holding a blank"},
        MalformedCase{"thickness_not_number", false, Replace(kBoard, "1.6\n", "1,6\n"), 6,
                      "The thickness \"1,6\" is not a number"},
        MalformedCase{"outline_record_fields", false, Replace(kBoard, "0 100 0 0\n", "0 100 0\n"), 8,
                      "An outline record has 3 fields"},
        MalformedCase{"negative_label", false, Replace(kBoard, "0 100 0 0\n", "-1 100 0 0\n"), 8, "loop label \"-1\""},
        MalformedCase{"angle_not_number", false, Replace(kBoard, "0 100 0 0\n", "0 100 0 x\n"), 8,
                      "The angle \"x\" is not a number"},
        MalformedCase{"section_not_closed", false, Replace(kBoard, ".END_BOARD_OUTLINE\n", ""), 17,
                      "not closed by .END_BOARD_OUTLINE before .DRILLED_HOLES"},
        MalformedCase{"section_order", false,
                      Replace(kBoard, ".DRILLED_HOLES\n3.2 5 5 NPTH BOARD\n.END_DRILLED_HOLES\n", "") +
                          ".DRILLED_HOLES\n.END_DRILLED_HOLES\n",
                      24, ".DRILLED_HOLES comes after a section"},
        MalformedCase{"section_twice", false, kBoard + ".PLACEMENT\n.END_PLACEMENT\n", 27,
                      ".PLACEMENT appears a second time"},
        MalformedCase{"unknown_section", false,
                      Replace(kBoard, ".PLACEMENT\n", ".PLACEMENTS\n.END_PLACEMENTS\n.PLACEMENT\n"), 21,
                      "\".PLACEMENTS\" is not a section readers know"},
        MalformedCase{"line_outside_section", false, Replace(kBoard, ".DRILLED_HOLES\n", "stray\n.DRILLED_HOLES\n"), 18,
                      "outside any section"},
        MalformedCase{"hole_fields", false, Replace(kBoard, "NPTH BOARD", "NPTH BOARD MTG ECAD"), 19,
                      "A drilled hole has 7 fields where readers expect 5"},
        MalformedCase{"hole_plating", false, Replace(kBoard, "NPTH BOARD", "PLATED BOARD"), 19,
                      "The plating is \"PLATED\""},
        MalformedCase{"placement_name_with_blank", false, Replace(kBoard, "BOX4 PART1 U1", "BOX4 PART 1 U1"), 22,
                      "A placement's first line has 4 fields"},
        MalformedCase{"placement_side", false, Replace(kBoard, "20 20 0 TOP", "20 20 0 UP"), 23, "The side is \"UP\""},
        MalformedCase{"placement_status", false, Replace(kBoard, "0 TOP PLACED", "0 TOP DONE"), 23,
                      "The placement status is \"DONE\""},
        MalformedCase{"placement_second_line_missing", false,
                      Replace(kBoard, "BOX4 PART1 U2\n40 20 90 BOTTOM PLACED\n", "BOX4 PART1 U2\n"), 25,
                      "the placement's second line (position, rotation, side, status) is expected before"},
        MalformedCase{"file_ends_in_section", false, Replace(kBoard, ".END_PLACEMENT\n", ""), 25,
                      "The file ends before .END_PLACEMENT"},
        MalformedCase{"open_quote", false, Replace(kBoard, "BOX4 PART1 U1", "BOX4 \"PART1 U1"), 22,
                      "A quoted name is not closed"},
        MalformedCase{"library_block_fields", true, Replace(kLibrary, "BOX4 PART1 MM 2", "BOX4 PART1 2"), 5,
                      "A block's first line has 3 fields where readers expect 4"},
        MalformedCase{"library_height", true, Replace(kLibrary, "BOX4 PART1 MM 2", "BOX4 PART1 MM high"), 5,
                      "The height \"high\" is not a number"},
        MalformedCase{"library_unknown_block", true, Replace(kLibrary, "ELECTRICAL", "ELECTRIC"), 4,
                      "is not a block readers know"},
        MalformedCase{"library_file_type", true, Replace(kLibrary, "library_file", "board_file"), 2,
                      "where readers expect LIBRARY_FILE"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace corvane::idfread
