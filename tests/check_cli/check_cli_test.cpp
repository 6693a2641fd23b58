// corvane-check and corvane-cli --check as a person runs them: exit statuses, the findings as
// text and JSON, the library found beside the board, the picture.
#include "check_cli/check_cli.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "base/file_commit.h"
#include "cli/cli_app.h"
#include "idfread/idf_test_files.h"
#include "support/dialogue_harness.h"
#include "support/temp_folder.h"

namespace corvane {
namespace {

using corvane::testing::PutFile;
using corvane::testing::ScratchFolder;
using corvane::testing::WholeFile;
using idfread::testing::BoardParts;
using idfread::testing::BoardText;
using idfread::testing::LibraryText;

// What one run left behind. The status starts at -1, which no case here expects, so a result that
// was not filled in cannot pass for a real run.
struct CheckRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Calls the program's entry point in this process, with string streams in place of stdout and
// stderr and with DiskFileSeam, so boards, libraries and pictures are real files. `arguments`
// holds no program name; its first entry is already an argument.
CheckRun CheckWith(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    DiskFileSeam files;
    CheckRun run;
    run.exitCode = ExitCode(CheckCliMain(arguments, out, err, files));
    run.out = out.str();
    run.err = err.str();
    return run;
}

struct CheckCase {
    const char* name;
    std::string board;                   // written as board.BRD
    std::string library;                 // written as board.LIB; empty: none
    std::vector<std::string> arguments;  // "BOARD" stands for the board's path
    int exitCode;
    // Sought anywhere in stdout, so a case can leave out the folder's path ahead of board.BRD. An
    // empty piece is found in any text and so checks nothing.
    const char* outPiece;
    const char* errPiece;
};

class CheckCliTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckCliTest, ExitsAndReports) {
    const CheckCase& c = GetParam();
    ScratchFolder folder("corvane-check-test");
    // Written even when the case has an empty board text; those cases name missing.BRD or no
    // board, so this file plays no part in them.
    PutFile(folder.path() / "board.BRD", c.board);
    if (!c.library.empty()) PutFile(folder.path() / "board.LIB", c.library);
    std::vector<std::string> arguments;
    // Only an argument equal to BOARD is swapped for the path in the scratch folder. missing.BRD
    // and missing.LIB stay relative names, looked for in the working directory, and come back in
    // the message as given.
    for (const std::string& argument : c.arguments)
        arguments.push_back(argument == "BOARD" ? folder.file("board.BRD") : argument);
    const CheckRun run = CheckWith(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.out.find(c.outPiece), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.errPiece), std::string::npos) << run.err;
}

// The outline runs (0, 0), (0, 80), (100, 80), (100, 0) and back: up, right, down, left. Its
// signed area is -8000, so it is clockwise with Y pointing up. The size stays 100 by 80, and the
// direction alone gives the one error expected.
BoardParts Clockwise() {
    BoardParts parts;
    parts.outline = "0 0 0 0\n0 0 80 0\n0 100 80 0\n0 100 0 0\n0 0 0 0\n";
    return parts;
}

// A warning alone leaves the status at 0, one error gives 5, and an unusable argument or file
// gives 2 with the reason on stderr. The 7 in errors_found is a line of the text BoardText builds,
// so lines added ahead of the outline there change it. The case names become test names, for which
// GoogleTest takes letters, digits and underscores, each name once.
INSTANTIATE_TEST_SUITE_P(
    Runs, CheckCliTest,
    ::testing::Values(
        CheckCase{
            "clean_pair", BoardText(BoardParts{}), LibraryText(), {"BOARD"}, 0, "check: 0 errors, 0 warnings\n", ""},
        CheckCase{"errors_found",
                  BoardText(Clockwise()),
                  LibraryText(),
                  {"BOARD"},
                  5,
                  "board.BRD:7: error: loop 0: The board outline runs clockwise",
                  ""},
        CheckCase{"library_missing_is_a_warning",
                  BoardText(BoardParts{}),
                  "",
                  {"BOARD"},
                  0,
                  "warning: library: No library file",
                  ""},
        CheckCase{"unreadable_board", "", "", {"missing.BRD"}, 2, "", "error: cannot read the board file missing.BRD"},
        CheckCase{"unreadable_library",
                  BoardText(BoardParts{}),
                  "",
                  {"BOARD", "missing.LIB"},
                  2,
                  "",
                  "error: cannot read the library file missing.LIB"},
        CheckCase{"unknown_format",
                  BoardText(BoardParts{}),
                  "",
                  {"BOARD", "--check-format", "xml"},
                  2,
                  "",
                  "--check-format: expected text or json"},
        CheckCase{"no_board", "", "", {}, 2, "", "no board file given"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// corvane-check RETURNED --compare SENT: the sent pair as sent.BRD and sent.LIB, the returned
// pair as board.BRD and board.LIB.
struct CompareCase {
    const char* name;
    std::string returnedBoard;
    std::vector<std::string> arguments;  // after the returned board; "SENT" stands for the sent board's path
    // As with diff, 0 means no change, 1 changes and 2 trouble; 5 is added for errors found in the
    // returned pair.
    int exitCode;
    const char* outPiece;
    const char* errPiece;
};

class CheckCompareTest : public ::testing::TestWithParam<CompareCase> {};

// The sent pair is the same in each case and both libraries hold the same text, so a change
// reported can only come from the returned board.
TEST_P(CheckCompareTest, ExitsAsDiffDoes) {
    const CompareCase& c = GetParam();
    ScratchFolder folder("corvane-compare-test");
    PutFile(folder.path() / "sent.BRD", BoardText(BoardParts{}));
    PutFile(folder.path() / "sent.LIB", LibraryText());
    PutFile(folder.path() / "board.BRD", c.returnedBoard);
    PutFile(folder.path() / "board.LIB", LibraryText());
    std::vector<std::string> arguments{folder.file("board.BRD")};
    for (const std::string& argument : c.arguments) {
        arguments.push_back(argument == "SENT" ? folder.file("sent.BRD") : argument);
    }
    const CheckRun run = CheckWith(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.out.find(c.outPiece), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.errPiece), std::string::npos) << run.err;
}

// U1 stands at (20, 21) instead of (20, 20) and has the status MCAD instead of PLACED, while U2 is
// as in the default parts. One part thus gives two changes: a move of 1 mm and a new status.
BoardParts MovedU1() {
    BoardParts parts;
    parts.placements = "BOX4 PART1 U1\n20 21 0 TOP MCAD\nBOX4 PART1 U2\n40 20 90 BOTTOM PLACED\n";
    return parts;
}

// With --tolerance 1.5 the 1 mm move of U1 is small enough to pass, but its new status is no
// matter of distance and still gives 1. The 22 in changes_found depends on how many lines
// BoardText puts ahead of U1's placement.
INSTANTIATE_TEST_SUITE_P(
    Runs, CheckCompareTest,
    ::testing::Values(
        CompareCase{"no_change", BoardText(BoardParts{}), {"--compare", "SENT"}, 0, "compare: 0 changes", ""},
        CompareCase{"changes_found",
                    BoardText(MovedU1()),
                    {"--compare", "SENT"},
                    1,
                    "board.BRD:22: moved: part U1: Moved 1.000 mm, from (20.000, 20.000) to (20.000, 21.000).\n",
                    ""},
        CompareCase{"within_the_tolerance_given",
                    BoardText(MovedU1()),
                    {"--compare", "SENT", "--tolerance", "1.5"},
                    1,
                    "status: part U1",
                    ""},
        // The returned pair's errors come first; its changes are listed all the same.
        CompareCase{"returned_pair_has_errors",
                    BoardText(Clockwise()),
                    {"--compare", "SENT"},
                    5,
                    "board.BRD:7: error: loop 0: The board outline runs clockwise",
                    ""},
        CompareCase{"sent_unreadable",
                    BoardText(BoardParts{}),
                    {"--compare", "gone.BRD"},
                    2,
                    "",
                    "error: cannot read the board file gone.BRD"},
        CompareCase{"bad_tolerance",
                    BoardText(BoardParts{}),
                    {"--compare", "SENT", "--tolerance", "-1"},
                    2,
                    "",
                    "--tolerance: expected a length in mm above 0"},
        CompareCase{"library_without_compare",
                    BoardText(BoardParts{}),
                    {"--compare-library", "x.LIB"},
                    2,
                    "",
                    "--compare-library goes with --compare SENT_BOARD"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// There is no board.LIB here, so the library has to come from the second plain argument,
// other.LIB; the sent library is still found beside the sent board.
TEST(CheckCli, ComparePictureAndJson) {
    ScratchFolder folder("corvane-compare-test");
    PutFile(folder.path() / "sent.BRD", BoardText(BoardParts{}));
    PutFile(folder.path() / "sent.LIB", LibraryText());
    PutFile(folder.path() / "board.BRD", BoardText(MovedU1()));
    PutFile(folder.path() / "other.LIB", LibraryText());
    const CheckRun run =
        CheckWith({folder.file("board.BRD"), folder.file("other.LIB"), "--compare", folder.file("sent.BRD"),
                   "--check-format", "json", "--preview", folder.file("changes.svg")});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // parse() takes the whole of stdout and throws on anything before or after the one JSON value,
    // so no status text may be printed along with it, not even for the picture.
    const nlohmann::json json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["library"], folder.file("other.LIB"));
    EXPECT_EQ(json["sentLibrary"], folder.file("sent.LIB"));
    // An ASSERT, since reading element 1 of a shorter constant array is undefined. The move comes
    // first and the status second.
    ASSERT_EQ(json["changes"].size(), 2u);
    EXPECT_EQ(json["changes"][1]["kind"], "status");
    EXPECT_EQ(json["changes"][1]["from"], "PLACED");
    EXPECT_EQ(json["changes"][1]["to"], "MCAD");
    EXPECT_NE(WholeFile(folder.path() / "changes.svg").find("compared with the pair sent"), std::string::npos);
}

// The line and the subject are fields of their own here, where the text form joins them as
// "board.BRD:7: error: loop 0".
TEST(CheckCli, JsonHoldsEveryFindingWithItsPlace) {
    ScratchFolder folder("corvane-check-test");
    PutFile(folder.path() / "board.BRD", BoardText(Clockwise()));
    PutFile(folder.path() / "board.LIB", LibraryText());
    const CheckRun run = CheckWith({folder.file("board.BRD"), "--check-format", "json"});
    EXPECT_EQ(run.exitCode, 5);
    const nlohmann::json json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["errors"], 1);
    EXPECT_EQ(json["library"], folder.file("board.LIB"));
    EXPECT_EQ(json["size"]["widthMm"], 100);
    ASSERT_EQ(json["findings"].size(), 1u);
    EXPECT_EQ(json["findings"][0]["line"], 7);
    EXPECT_EQ(json["findings"][0]["subject"], "loop 0");
}

TEST(CheckCli, PreviewIsAStandaloneSvgOfTheBoardsSize) {
    ScratchFolder folder("corvane-check-test");
    BoardParts parts;
    // Two half turns of -180 degrees, from (20, 60) to (30, 60) and back, make a circle of
    // diameter 10 around (25, 60), hence the radius 5 in the arcs looked for below.
    parts.outline += "2 20 60 0\n2 30 60 -180\n2 20 60 -180\n";  // a round cutout, drawn as arcs
    PutFile(folder.path() / "board.BRD", BoardText(parts));
    PutFile(folder.path() / "board.LIB", LibraryText());
    const CheckRun run = CheckWith({folder.file("board.BRD"), "--preview", folder.file("board.svg")});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const std::string svg = WholeFile(folder.path() / "board.svg");
    // rfind from position 0 can only match at the very start, so the file has to begin with the
    // declaration and the namespace, which a viewer needs to take it on its own as SVG.
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"", 0),
              0u);
    // Two 100 mm views and three margins of 8 mm.
    EXPECT_NE(svg.find("width=\"224mm\""), std::string::npos);
    EXPECT_NE(svg.find("A5 5 0 0 0 "), std::string::npos);  // a clockwise half turn, seen from above
    EXPECT_NE(svg.find(">U1</text>"), std::string::npos);
    EXPECT_NE(svg.find(">U2</text>"), std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

// corvane-cli --check: the files just written are read back. The example design's files are
// sound, with its values in inches under a THOU header; a design whose mounting hole lies off
// the board gets an error and status 5.
TEST(CliCheck, ChecksTheWrittenFilesAndDrawsThem) {
    ScratchFolder folder("corvane-cli-check-test");
    const std::string example = WholeFile(std::string(CORVANE_SOURCE_DIR) + "/examples/demo.json");
    PutFile(folder.path() / "demo.json", example);
    std::ostringstream out, err;
    DiskFileSeam files;
    // The environment refers to the two streams, so each later run with streams of its own gets an
    // environment of its own; the file seam is shared by all three.
    CliEnvironment environment{out, err, files, corvane::testing::FixedClock};
    const ExitStatus status =
        CliMain({folder.file("demo.json"), "--check", "--preview", folder.file("demo.svg")}, environment);
    EXPECT_EQ(status, ExitStatus::done) << err.str();
    EXPECT_NE(out.str().find("saved as"), std::string::npos);
    EXPECT_NE(out.str().find(folder.file("demo.BRD") + ":3: warning: header:"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find(": error:"), std::string::npos) << out.str();
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "demo.svg"));

    std::string offBoard = example;
    const std::string corner = "\"at\": [9600000, 7600000]";
    // If the corner's text is not in the example, find() returns npos and replace() throws, so a
    // change to demo.json shows up here. At 2540 units to the mil, the hole moves from X = 96 mm
    // to 196 mm.
    offBoard.replace(offBoard.find(corner), corner.size(), "\"at\": [19600000, 7600000]");
    PutFile(folder.path() / "offboard.json", offBoard);
    std::ostringstream offBoardOut, offBoardErr;
    CliEnvironment offBoardEnvironment{offBoardOut, offBoardErr, files, corvane::testing::FixedClock};
    EXPECT_EQ(CliMain({folder.file("offboard.json"), "--check"}, offBoardEnvironment), ExitStatus::checkErrors)
        << offBoardErr.str();
    EXPECT_NE(offBoardOut.str().find("The hole lies outside the board outline"), std::string::npos)
        << offBoardOut.str();

    std::ostringstream quietOut, quietErr;
    CliEnvironment quiet{quietOut, quietErr, files, corvane::testing::FixedClock};
    // The picture does not depend on --check: without it, the same bytes are drawn and no error
    // line may appear in stdout.
    EXPECT_EQ(CliMain({folder.file("demo.json"), "--preview", folder.file("again.svg")}, quiet), ExitStatus::done);
    EXPECT_EQ(quietOut.str().find("error:"), std::string::npos);
    EXPECT_EQ(WholeFile(folder.path() / "again.svg"), WholeFile(folder.path() / "demo.svg"));
}

}  // namespace
}  // namespace corvane
