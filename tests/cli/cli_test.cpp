// corvane-cli as a person runs it: the golden files of the example design, the exit statuses,
// the messages and the work tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/file_commit.h"
#include "cli/cli_app.h"
#include "idf/idf_paths.h"
#include "support/dialogue_harness.h"
#include "support/file_text.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

using testing::ReadFile;
using testing::WriteFile;

// A fresh folder for one test, removed afterwards.
class TempFolder {
public:
    // The process number keeps test programs running side by side apart, the counter the folders
    // within one of them: the third folder of process 4711 is corvane-cli-test-4711-3. Outputs
    // land beside the design, so each test needs a folder to itself.
    TempFolder() {
        static int counter = 0;
        m_path = fs::temp_directory_path() /
                 ("corvane-cli-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::create_directories(m_path);
    }
    ~TempFolder() {
        // The overload with an error code does not throw when the removal fails; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the program inside the test process on real files. No loader for an editor library is
// handed to CliMain, so a run that converts needs a design argument. FixedClock gives each run the
// same time, so text that depends on it can be compared.
CliRun RunCliWith(std::vector<std::string> arguments) {
    std::ostringstream out;
    std::ostringstream err;
    DiskFileSeam files;
    CliEnvironment environment{out, err, files, testing::FixedClock};
    CliRun run;
    run.exitCode = ExitCode(CliMain(arguments, environment));
    run.out = out.str();
    run.err = err.str();
    return run;
}

const fs::path kSource = CORVANE_SOURCE_DIR;

struct GoldenCase {
    // Also the name of the folder under tests/golden that holds the expected pair.
    const char* name;
    std::vector<std::string> options;
};

class GoldenFiles : public ::testing::TestWithParam<GoldenCase> {};

// The design is copied first because the program writes its files beside the design: run on the
// original, it would put demo.BRD and demo.LIB into the source tree.
TEST_P(GoldenFiles, TheExampleDesignGivesTheExpectedFiles) {
    TempFolder folder;
    fs::copy_file(kSource / "examples/demo.json", folder.path() / "demo.json");
    std::vector<std::string> arguments = {(folder.path() / "demo.json").string()};
    for (const std::string& option : GetParam().options) arguments.push_back(option);
    const CliRun run = RunCliWith(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const fs::path golden = kSource / "tests/golden" / GetParam().name;
    EXPECT_EQ(ReadFile(folder.path() / "demo.BRD"), ReadFile(golden / "demo.BRD"));
    EXPECT_EQ(ReadFile(folder.path() / "demo.LIB"), ReadFile(golden / "demo.LIB"));
    // The status lines show the design's own path (in the system's form), in lower case.
    const std::string base = StatusPathText((folder.path() / "demo.").string());
    EXPECT_EQ(run.out, "Board file saved as " + base + "brd\nLibrary file saved as " + base + "lib\n");
}

INSTANTIATE_TEST_SUITE_P(Demo, GoldenFiles,
                         ::testing::Values(GoldenCase{"demo-inch", {}}, GoldenCase{"demo-mil", {"--units", "mil"}}),
                         [](const auto& testCase) {
                             // GoogleTest takes letters, digits and underscores in a test's name,
                             // but this name is also a folder's, written with a hyphen: demo-inch
                             // becomes demo_inch here only.
                             std::string name = testCase.param.name;
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return name;
                         });

// A board of one line, 254000 units or 100 mils long, and one part, whose name has a blank in it.
// Cases below insert text at position 1, right after the opening brace, so this text has to begin
// with that brace and the inserted text has to end with a comma.
const char* kDesign = R"({"layers": [{"id": 3, "name": "BOARD"}], "items": [
    {"type": "line", "layer": 3, "start": [0, 0], "end": [254000, 0]}],
    "components": [{"refDes": "U 1", "type": "7400", "pattern": "DIP14", "at": [0, 0]}]})";

struct ExitCase {
    const char* name;
    std::string design;                  // written as design.json in a fresh folder; empty: none
    std::vector<std::string> arguments;  // "DESIGN" stands for the design's path
    int exitCode;
    // Compared with the whole of stderr, so a case must also give the usage hint and any note.
    // BOARDFILE and LIBRARYFILE are replaced too, by the paths of the two outputs.
    std::string errorText;  // what stderr holds, "DESIGN" and "FOLDER" replaced
    // Stands for both files at once: the test demands the two together or neither.
    bool filesWritten;
};

class CliExit : public ::testing::TestWithParam<ExitCase> {};

// Replaces every occurrence from left to right. The search goes on behind the text just put in, so
// a `to` that contains `from` is not replaced again: "a" to "aa" in "aba" gives "aabaa". `from`
// must not be empty, as an empty text is found at each position and the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST_P(CliExit, GivesTheDocumentedStatusAndMessage) {
    TempFolder folder;
    const std::string design = (folder.path() / "design.json").string();
    // Without a text there is no file, yet DESIGN is still replaced by its path; that is how
    // missing_design names a file that cannot be read.
    if (!GetParam().design.empty()) WriteFile(design, GetParam().design);
    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam().arguments) arguments.push_back(Replace(argument, "DESIGN", design));
    const CliRun run = RunCliWith(arguments);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    const std::string board = (folder.path() / "design.BRD").string();
    const std::string library = (folder.path() / "design.LIB").string();
    EXPECT_EQ(run.err,
              Replace(Replace(Replace(Replace(GetParam().errorText, "BOARDFILE", board), "LIBRARYFILE", library),
                              "DESIGN", design),
                      "FOLDER", folder.path().string()));
    EXPECT_EQ(fs::exists(folder.path() / "design.BRD"), GetParam().filesWritten);
    EXPECT_EQ(fs::exists(folder.path() / "design.LIB"), GetParam().filesWritten);
    // stdout holds the "saved as" lines of the files written and nothing else.
    const std::string base = StatusPathText((folder.path() / "design.").string());
    EXPECT_EQ(run.out, GetParam().filesWritten
                           ? "Board file saved as " + base + "brd\nLibrary file saved as " + base + "lib\n"
                           : "");
}

// Ends the messages about the options themselves. Errors found in the design, and a value such as
// the hole size 9a3, come without it.
const std::string kUsageHint = "(corvane-cli --help lists the options)\n";

// In this table 0 and 4 go with both files written and 1, 2 and 3 with none: 4 says the editor
// reported an error on the way, 3 that writing failed, 2 that an argument or the design was bad, 1
// that the run ended before writing. In heights_beyond_the_files U4 sits exactly on the limit of
// 845466 mils and is accepted, so the message lists only U1, U2 and U3. That limit times 0.0254 is
// 21474.8, shown as 21474 mm.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliExit,
    ::testing::Values(
        ExitCase{"written", kDesign, {"DESIGN"}, 0, "", true},
        ExitCase{"no_design", "", {}, 2, "error: no design given\n" + kUsageHint, false},
        ExitCase{"empty_design_path",
                 kDesign,
                 {""},
                 2,
                 "error: the design path is empty: give the path of a design file\n" + kUsageHint,
                 false},
        ExitCase{"unknown_option",
                 kDesign,
                 {"DESIGN", "--colour"},
                 2,
                 "error: unknown option '--colour'\n" + kUsageHint,
                 false},
        ExitCase{"bad_units",
                 kDesign,
                 {"DESIGN", "--units", "mm"},
                 2,
                 "error: --units: expected inch or mil, got 'mm'\n" + kUsageHint,
                 false},
        ExitCase{"missing_value",
                 kDesign,
                 {"DESIGN", "--origin"},
                 2,
                 "error: --origin needs a value: absolute or relative\n" + kUsageHint,
                 false},
        ExitCase{"rejected_min_hole",
                 kDesign,
                 {"DESIGN", "--min-hole", "9a3"},
                 2,
                 "You must enter numerical values only!\n",
                 false},
        ExitCase{"missing_design", "", {"DESIGN"}, 2, "error: DESIGN: cannot read: No such file or directory\n", false},
        ExitCase{
            "invalid_design", R"({"layers": 5})", {"DESIGN"}, 2, "error: DESIGN: layers: expected an array\n", false},
        ExitCase{"failed_first_connection",
                 R"({"statuses": [{"op": "TOpenDesign", "status": 32001}]})",
                 {"DESIGN"},
                 1,
                 "DBX - Connection Error\n",
                 false},
        ExitCase{"answer_no",
                 std::string(kDesign).replace(1, 0, R"("selection": [{"component": "U 1"}], )"),
                 {"DESIGN", "--answer", "no"},
                 1,
                 "Some objets are selected on PCB! Continue with only these selected components?\n",
                 false},
        ExitCase{"thickness_beyond_range",
                 kDesign,
                 {"DESIGN", "--thickness", "1e999"},
                 2,
                 "error: --thickness: '1e999' is not a finite number\n" + kUsageHint,
                 false},
        // From the design's attribute the thickness box shows " inf"; the board writer stops.
        ExitCase{"thickness_attribute_beyond_range",
                 R"({"layers": [{"id": 12, "name": "MFGATTR"}, {"id": 3, "name": "BOARD"}],
                     "items": [{"type": "attribute", "layer": 12, "name": "BOARD THICKNESS", "value": "1e999"}]})",
                 {"DESIGN"},
                 3,
                 "Could not write the board file BOARDFILE: txtPCBThickness: \" inf\" is not a finite number\n",
                 false},
        ExitCase{"select_twice",
                 kDesign,
                 {"DESIGN", "--select", "U 1,U 1"},
                 2,
                 "error: DESIGN: selection: \"U 1\" is selected twice\n",
                 false},
        ExitCase{"selection_twice",
                 std::string(kDesign).replace(1, 0, R"("selection": [{"component": "U 1"}, {"component": "U 1"}], )"),
                 {"DESIGN"},
                 2,
                 "error: DESIGN: selection[1]: component \"U 1\" is already selected by selection[0]\n",
                 false},
        // The editor ends the component walk with an error: the files are written, but the
        // run says they may be incomplete.
        ExitCase{
            "editor_error_in_mid_walk",
            std::string(kDesign).replace(1, 0,
                                         R"("statuses": [{"op": "TGetNextComponent", "call": 1, "status": 32102}], )"),
            {"DESIGN"},
            4,
            "DBX - Server Terminated\n",
            true},
        ExitCase{"board_layer_missing",
                 R"({"layers": [{"id": 4, "name": "TOP"}]})",
                 {"DESIGN"},
                 4,
                 "DBX - Layer Not Found\n",
                 true},
        // Heights that the library file cannot hold: no file is written, and the message names
        // the parts, the attribute as the design spells it and its value.
        ExitCase{"heights_beyond_the_files",
                 R"({"layers": [{"id": 3, "name": "BOARD"}], "components": [
                     {"refDes": "U1", "type": "A", "pattern": "P", "at": [0, 0],
                      "attributes": [{"name": "COMPONENTHEIGHT", "value": "1e999"}]},
                     {"refDes": "U2", "type": "B", "pattern": "P", "at": [0, 0],
                      "attributes": [{"name": "ComponentHeight", "value": "1e9"}]},
                     {"refDes": "U3", "type": "C", "pattern": "P", "at": [0, 0],
                      "attributes": [{"name": "COMPONENTHEIGHT", "value": "99999999999mm"}]},
                     {"refDes": "U4", "type": "D", "pattern": "P", "at": [0, 0],
                      "attributes": [{"name": "COMPONENTHEIGHT", "value": "845466"}]}]})",
                 {"DESIGN"},
                 3,
                 "Could not write the library file LIBRARYFILE: the heights of U1 (COMPONENTHEIGHT \"1e999\"), U2 "
                 "(ComponentHeight \"1e9\") and U3 (COMPONENTHEIGHT \"99999999999mm\") are out of range: heights of "
                 "up to 845466 mils (21474 mm) are accepted, as a number of mils or a number followed by \"mm\"\n",
                 false},
        ExitCase{"model_path_without_folder",
                 kDesign,
                 {"DESIGN", "--model-path", "PARTS"},
                 2,
                 "error: --model-path: expected NAME=DIR, got 'PARTS'\n" + kUsageHint,
                 false},
        ExitCase{"model_path_empty_folder",
                 kDesign,
                 {"DESIGN", "--model-path", "PARTS="},
                 2,
                 "error: --model-path: expected NAME=DIR, got 'PARTS='\n" + kUsageHint,
                 false},
        ExitCase{"model_path_bad_name",
                 kDesign,
                 {"DESIGN", "--model-path", "MY-PARTS=/srv/3d"},
                 2,
                 "error: --model-path: 'MY-PARTS' is not a variable name (letters, digits and _, not starting "
                 "with a digit)\n" +
                     kUsageHint,
                 false},
        ExitCase{"model_path_missing",
                 kDesign,
                 {"DESIGN", "--model-path"},
                 2,
                 "error: --model-path needs NAME=DIR\n" + kUsageHint,
                 false},
        ExitCase{"heights_missing",
                 kDesign,
                 {"DESIGN", "--heights"},
                 2,
                 "error: --heights needs a file name\n" + kUsageHint,
                 false},
        ExitCase{"heights_report_missing",
                 kDesign,
                 {"DESIGN", "--heights-report"},
                 2,
                 "error: --heights-report needs a file name\n" + kUsageHint,
                 false},
        // A description has its heights in its attributes: no report, and the files as always.
        ExitCase{"heights_report_for_a_description",
                 kDesign,
                 {"DESIGN", "--heights-report", "/nonexistent-corvane/heights.csv"},
                 0,
                 "note: DESIGN: --heights-report applies to KiCad boards only; no report is written\n",
                 true},
        ExitCase{"unwritable_folder",
                 R"({"designFile": "/nonexistent-corvane/board.PCB", "layers": [{"id": 3, "name": "BOARD"}]})",
                 {"DESIGN"},
                 3,
                 "Could not write the board file /nonexistent-corvane/board.BRD: No such file or directory\n",
                 false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Cli, HelpListsEveryOption) {
    const CliRun run = RunCliWith({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // Each text must stand in the help as spelled here, value name included. The list is kept by
    // hand: an option added to the program is covered once it is added here.
    for (const char* option :
         {"--units", "--origin", "--thickness", "--min-hole", "--pin1", "--answer", "--tables", "--select", "--version",
          "--model-path NAME=DIR", "--heights FILE", "--heights-report FILE.csv", "SOURCE_DATE_EPOCH", "Exit status",
          "a design description (.json) or a KiCad board (.kicad_pcb)"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
}

// The version record's text, which must be the version the build and the packages carry.
TEST(Cli, VersionPrintsTheVersionRecord) {
    const CliRun run = RunCliWith({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // The macro is a string literal that the compiler joins to its neighbours. It comes from the
    // build, so a version record that was not raised along with it fails here.
    EXPECT_EQ(run.out, "Corvane Version " CORVANE_PROJECT_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

TEST(Cli, TablesAreWrittenWithTheirHeaderRows) {
    TempFolder folder;
    const std::string design = (folder.path() / "design.json").string();
    WriteFile(design, kDesign);
    // The test does not make this folder, so --tables has to create it.
    const fs::path tables = folder.path() / "tables";
    const CliRun run = RunCliWith({design, "--tables", tables.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        ReadFile(tables / "grdPoint.tsv"),
        // The rows as the ordering leaves them: sorted descending after the first loop.
        "Type\tX\tY\tItemNo\tAngle\tFlag\nLine2\t254000\t0\t1\t0\tTrue\nLine1\t0\t0\t1\t0\tTrue\nFin\t\t\t\t\t\n");
    // The blank in "U 1" has become an underscore.
    EXPECT_EQ(ReadFile(tables / "grdCompInst.tsv"),
              "FP\tType\tRefDes\tOrgX\tOrgY\tRotation\tSide\nDIP14\t7400\tU_1\t0\t0\t0\tTOP\n");
    for (const char* name : {"grdPointTri.tsv", "grdHoles.tsv", "grdCompDef.tsv"}) {
        EXPECT_TRUE(fs::exists(tables / name)) << name;
    }
}

TEST(Cli, OptionsReachTheFiles) {
    TempFolder folder;
    const std::string design = (folder.path() / "design.json").string();
    WriteFile(design, R"({"relativeOrigin": [1270, 0], "layers": [{"id": 3, "name": "BOARD"}], "items": [
        {"type": "line", "layer": 3, "start": [0, 0], "end": [254000, 0]},
        {"type": "line", "layer": 3, "start": [254000, 0], "end": [0, 0]}]})");
    const CliRun run = RunCliWith({design, "--units", "mil", "--origin", "relative", "--thickness", "40"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string board = ReadFile(folder.path() / "design.BRD");
    // A mil is 2540 units and the relative origin lies at 1270, half a mil: (0 - 1270) / 2540 =
    // -.5 and (254000 - 1270) / 2540 = 99.5. The zero before the point is left out, and the
    // thickness of 40 stands on the line above the points.
    EXPECT_NE(board.find(".BOARD_OUTLINE\r\n40\r\n0 -.5 0 0\r\n0 99.5 0 0\r\n0 -.5 0 0\r\n"), std::string::npos)
        << board;
}

// A KiCad board with a Height field, a part for the heights table and one without a height.
const char* kHeightsBoard = R"((kicad_pcb (version 20221018)
  (layers (0 "F.Cu" signal) (31 "B.Cu" signal) (44 "Edge.Cuts" user))
  (gr_line (start 0 0) (end 20 0) (layer "Edge.Cuts"))
  (gr_line (start 20 0) (end 20 10) (layer "Edge.Cuts"))
  (gr_line (start 20 10) (end 0 10) (layer "Edge.Cuts"))
  (gr_line (start 0 10) (end 0 0) (layer "Edge.Cuts"))
  (footprint "Package_SO:SOIC-8" (layer "F.Cu") (at 5 5)
    (property "Reference" "U1") (property "Value" "LM358") (property "Height" "1.75 mm")
    (pad "1" smd rect (at 0 0) (size 1 1) (layers "F.Cu")))
  (footprint "Local:Buzzer" (layer "F.Cu") (at 10 5)
    (property "Reference" "BZ1") (property "Value" "Buzzer")
    (pad "1" smd rect (at 0 0) (size 1 1) (layers "F.Cu")))
  (footprint "Local:TestPoint" (layer "F.Cu") (at 15 5)
    (property "Reference" "TP1") (property "Value" "TP")
    (pad "1" smd rect (at 0 0) (size 1 1) (layers "F.Cu")))
))";

// Three footprints take three ways to a height: U1 has a field, BZ1 a line in the table, and TP1
// neither, so it falls back to 1 mil. None names a 3D model, so --model-path is accepted but has
// no bearing on the result.
TEST(Cli, KicadHeightsComeFromFieldsAndTheTableAndAreReported) {
    TempFolder folder;
    const std::string board = (folder.path() / "board.kicad_pcb").string();
    WriteFile(board, kHeightsBoard);
    const std::string table = (folder.path() / "heights.csv").string();
    WriteFile(table, "# footprint, [value,] height\nLocal:Buzz*, Buzzer, 315mil\n");
    const std::string report = (folder.path() / "heights.csv.report").string();
    const CliRun run =
        RunCliWith({board, "--units", "mil", "--heights", table, "--heights-report", report, "--model-path", "A=/a"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The summary is the last of the board's notes, on the program's stderr.
    const std::string summary =
        "note: " + board +
        ": heights of 3 footprints: 1 from fields, 0 from 3D models, 1 from the heights "
        "table, 1 none (the default of 1 mil): 1 no model named; outlines of 0 from 3D models\n";
    EXPECT_TRUE(run.err.ends_with(summary)) << run.err;
    // The heights are in mm although --units says mil: 315 mils times 0.0254 is 8.001, and the
    // default of 1 mil is 0.0254. With no silk screen, the outline comes from the single pad of 1
    // by 1 mm.
    EXPECT_EQ(ReadFile(report),
              "reference,footprint,height_mm,source,detail,outline,outline_shape,outline_x_mm,outline_y_mm\n"
              "U1,Package_SO:SOIC-8,1.75,field,Height=1.75 mm,drawing,,1,1\n"
              "BZ1,Local:Buzzer,8.001,table," +
                  table +
                  " line 2 (no model named),drawing,,1,1\n"
                  "TP1,Local:TestPoint,0.0254,default,no model named,drawing,,1,1\n");
    // The heights in the library file, in mils: 1.75 mm, 315 mils and the default of 1 mil.
    const std::string library = ReadFile(folder.path() / "board.LIB");
    // 1.75 / 0.0254 is 68.898 to three decimals. Each line gives the footprint's name without its
    // library, then the value.
    for (const char* line : {"SOIC-8 LM358 THOU 68.898", "Buzzer Buzzer THOU 315", "TestPoint TP THOU 1"}) {
        EXPECT_NE(library.find(line), std::string::npos) << line << "\n" << library;
    }
}

// --- Outlines from the bodies of 3D models ---------------------------------------------------------

// VRML models of known bodies, in VRML units (2.54 mm): a box from (x0, y0, z0) to (x1, y1, z1)
// as one Shape, and a prism of 36 sides standing on a circle.
std::string VrmlBoxShape(double x0, double y0, double z0, double x1, double y1, double z1) {
    std::ostringstream text;
    text << "Shape { geometry IndexedFaceSet { coord Coordinate { point [";
    // The bits of i pick the corner: bit 0 the X, bit 1 the Y, bit 2 the Z, so i = 5 is (x1, y0,
    // z1). Points 0 to 3 are the bottom and 4 to 7 the top.
    for (int i = 0; i < 8; ++i)
        text << (i & 1 ? x1 : x0) << ' ' << (i & 2 ? y1 : y0) << ' ' << (i & 4 ? z1 : z0) << ", ";
    // Two faces, each ended by -1, are enough: the bottom and the top together use all eight
    // corners. The order 0 1 3 2 goes round the rectangle, where 0 1 2 3 would cross over.
    text << "] } coordIndex [0 1 3 2 -1 4 5 7 6 -1] } }\n";
    return text.str();
}

std::string VrmlPrism(double cx, double cy, double radius, double height) {
    std::ostringstream text;
    // 17 significant digits give back the same double when read; the stream's usual 6 would move
    // the corners off the circle a little.
    text.precision(17);
    text << "Shape { geometry IndexedFaceSet { coord Coordinate { point [";
    for (int i = 0; i < 36; ++i) {
        const double a = i * 10 * 3.14159265358979323846 / 180;
        for (const double z : {0.0, height}) {
            // At 0, 90, 180 and 270 degrees the sine and cosine are 0, 1 or -1, but computed from
            // a rounded pi some come out about 1e-16 off. Rounding these four makes the prism
            // reach exactly one radius from its centre along X and Y.
            text << cx + radius * (i % 9 == 0 ? std::round(std::cos(a)) : std::cos(a)) << ' '
                 << cy + radius * (i % 9 == 0 ? std::round(std::sin(a)) : std::sin(a)) << ' ' << z << ", ";
        }
    }
    // Each direction gave a bottom point with an even number and a top point with an odd one, so
    // 0, 2 and 4 are the bottom ones at 0, 10 and 20 degrees. This small face is the whole list,
    // yet the outline expected of the can is the full circle, which takes in the other points.
    text << "] } coordIndex [0 2 4 -1] } }\n";
    return text.str();
}

// The outline of each library block, by component type: its box in mils, and whether it is a
// circle (then the box is the circle's).
struct LibraryOutline {
    double left = 0, right = 0, front = 0, back = 0;
    bool circle = false;
};

// Reads the text of a .LIB file block by block: after a line .ELECTRICAL comes a header, then one
// line for each point until a line starting with .END. Lines outside such blocks are passed over.
std::map<std::string, LibraryOutline> LibraryOutlines(const std::string& library) {
    std::map<std::string, LibraryOutline> outlines;
    std::istringstream lines(library);
    std::string line;
    while (std::getline(lines, line)) {
        // The file's lines end in CR and LF and getline drops only the LF, so the CR belongs to
        // the text compared.
        if (line != ".ELECTRICAL\r") continue;
        std::getline(lines, line);
        std::istringstream header(line);
        std::string name, type;
        // The second word is the key: "SOIC-8 LM358 THOU 68.898" is stored under LM358.
        header >> name >> type;
        std::vector<std::array<double, 3>> points;
        while (std::getline(lines, line) && line.rfind(".END", 0) != 0) {
            std::istringstream fields(line);
            int loop = 0;
            std::array<double, 3> point{};
            fields >> loop >> point[0] >> point[1] >> point[2];
            points.push_back(point);
        }
        LibraryOutline outline;
        // A straight edge has the angle 0, so an angle on the second point marks the block as a
        // circle given by two points.
        outline.circle = points.size() > 1 && points[1][2] != 0;
        if (outline.circle) {
            // The two points are the ends of a diameter along X: (-50, 50) and (150, 50) give the
            // centre (50, 50), the radius 100 and a box from -50 to 150 both ways. The radius
            // comes from X alone, so the points have to share their Y.
            const double cx = (points[0][0] + points[1][0]) / 2, cy = (points[0][1] + points[1][1]) / 2;
            const double r = std::abs(points[0][0] - points[1][0]) / 2;
            outline = {cx - r, cx + r, cy - r, cy + r, true};
        } else {
            // From infinities the wrong way round, the first point sets all four sides. A start
            // from 0 would stretch each box to the origin, even one that does not reach it.
            outline = {HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL, false};
            for (const auto& p : points) {
                outline.left = std::min(outline.left, p[0]), outline.right = std::max(outline.right, p[0]);
                outline.front = std::min(outline.front, p[1]), outline.back = std::max(outline.back, p[1]);
            }
        }
        // Where two blocks share a type, the later one stays.
        outlines[type] = outline;
    }
    return outlines;
}

constexpr double kMilsPerMm = 1 / 0.0254;

// The box of the test box (mm: x 0 .. 2.032, y -0.508 .. 1.016) turned by KiCad's rotation about
// Z of `degrees` (the negated angle, counter-clockwise on the screen), in mils.
LibraryOutline TurnedBoxMils(double degrees) {
    const double a = -degrees * 3.14159265358979323846 / 180;
    LibraryOutline box{HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL, false};
    for (const double x : {0.0, 2.032}) {
        // For 30 degrees the corners come to (-10, -17.32), (20, 34.64), (59.28, -57.32) and
        // (89.28, -5.36) mils, so the box runs from -10 to 89.28 and from -57.32 to 34.64. It is
        // larger than the unturned 80 by 60, since it is drawn around the turned corners.
        for (const double y : {-0.508, 1.016}) {
            const double turnedX = (std::cos(a) * x - std::sin(a) * y) * kMilsPerMm;
            const double turnedY = (std::sin(a) * x + std::cos(a) * y) * kMilsPerMm;
            box.left = std::min(box.left, turnedX), box.right = std::max(box.right, turnedX);
            box.front = std::min(box.front, turnedY), box.back = std::max(box.back, turnedY);
        }
    }
    return box;
}

struct OutlineCase {
    const char* type;
    LibraryOutline outline;  // mils
};

TEST(Cli, KicadPartsAreAsLargeAsTheBodiesOfTheirModels) {
    TempFolder folder;
    const fs::path models = folder.path() / "3d";
    fs::create_directories(models);
    const std::string header = "#VRML V2.0 utf8\n";
    // One VRML unit is 2.54 mm or 100 mils, so in the library this box runs from 0 to 80 by -20 to
    // 40 mils and is 30 mils high.
    WriteFile(models / "box.wrl", header + VrmlBoxShape(0, -0.2, 0, 0.8, 0.4, 0.3));
    WriteFile(models / "can.wrl", header + VrmlPrism(0.5, 0.5, 1, 2));
    WriteFile(models / "far.wrl", header + VrmlBoxShape(0, 0, 0, 1000, 1, 0.3));
    // whichChoice counts from 0, so 1 shows the second, smaller box. Taking the first as well
    // would give -500 to 500 mils instead of -10 to 20 by -10 to 30.
    WriteFile(models / "choice.wrl", header + "Switch { choice [ " + VrmlBoxShape(-5, -5, 0, 5, 5, 1) +
                                         VrmlBoxShape(-0.1, -0.1, 0, 0.2, 0.3, 1) + " ] whichChoice 1 }\n");
    // Inline brings in box.wrl by a name relative to this file, and the Transform moves it by 0.1
    // units or 10 mils. Fog has no body and must not keep the box from being found.
    WriteFile(models / "holder.wrl", header +
                                         "Transform { translation 0.1 0 0 children [ Inline { url \"box.wrl\" } ] }\n"
                                         "Fog { }\n");
    std::string footprints;
    // The value serves three times: as the footprint's name, as the component type the outlines
    // are looked up by and, with a 1 behind it, as the reference. The footprint stands turned by
    // 30 degrees on the board, which must not show in the library: BOX is expected unturned.
    const auto add = [&](const std::string& value, const std::string& side, const std::string& modelLists) {
        // The silk line lies on the part's own side. From -6 to 6 mm it makes a drawing of 12 by
        // 12 mm, larger than the bodies to be found, so a drawing used in place of a model shows
        // up.
        const std::string silk = side == "F.Cu" ? "F.SilkS" : "B.SilkS";
        footprints += "  (footprint \"Local:" + value + "\" (layer \"" + side +
                      "\") (at 20 20 30)\n"
                      "    (property \"Reference\" \"" +
                      value + "1\") (property \"Value\" \"" + value +
                      "\")\n"
                      "    (fp_line (start -6 -6) (end 6 6) (layer \"" +
                      silk +
                      "\") (width 0.12))\n"
                      "    (pad \"1\" smd rect (at 0 0) (size 0.2 0.2) (layers \"" +
                      side + "\"))\n" + modelLists + ")\n";
    };
    // ${KIPRJMOD} stands for the folder of the KiCad project, here the board's own, in which 3d
    // was made. The offset is in mm and the rotation in degrees.
    const auto model = [](const std::string& file, const std::string& offset = "0 0 0",
                          const std::string& rotate = "0 0 0") {
        return "    (model \"${KIPRJMOD}/3d/" + file + "\" (offset (xyz " + offset +
               ")) (scale (xyz 1 1 1)) (rotate (xyz " + rotate + ")))\n";
    };
    add("BOX", "F.Cu", model("box.wrl"));
    add("TURNED", "F.Cu", model("box.wrl", "0 0 0", "0 0 30"));
    add("STANDING", "F.Cu", model("box.wrl", "0 0 0", "90 0 0"));
    add("CAN", "F.Cu", model("can.wrl"));
    add("TWO", "F.Cu", model("box.wrl") + model("box.wrl", "5 1 0"));
    add("UNDER", "B.Cu", model("box.wrl", "0 0 0", "0 0 30"));
    add("CHOSEN", "F.Cu", model("choice.wrl"));
    add("INLINED", "F.Cu", model("holder.wrl"));
    add("DRAWN", "F.Cu", "");
    add("FAR", "F.Cu", model("far.wrl"));
    const std::string board = (folder.path() / "board.kicad_pcb").string();
    WriteFile(board,
              "(kicad_pcb (version 20221018) (generator pcbnew)\n  (general (thickness 1.6))\n"
              "  (layers (0 \"F.Cu\" signal) (31 \"B.Cu\" signal) (36 \"B.SilkS\" user) (37 \"F.SilkS\" user)"
              " (44 \"Edge.Cuts\" user))\n"
              "  (gr_rect (start 0 0) (end 50 50) (layer \"Edge.Cuts\") (width 0.1))\n" +
                  footprints + ")\n");
    const std::string report = (folder.path() / "heights.csv").string();
    const CliRun run = RunCliWith({board, "--units", "mil", "--heights-report", report});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Ten footprints less DRAWN, which has no model, and FAR, whose model is too large, leave 8.
    EXPECT_NE(run.err.find("; outlines of 8 from 3D models\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("board.kicad_pcb: the 3D models of FAR1 reach beyond the editor's range; its drawing gives "
                           "its outline\n"),
              std::string::npos)
        << run.err;
    const std::map<std::string, LibraryOutline> outlines = LibraryOutlines(ReadFile(folder.path() / "board.LIB"));

    const LibraryOutline box{0, 80, -20, 40, false};
    const LibraryOutline turned = TurnedBoxMils(30);
    // The sides are in the order left, right, front, back. TWO joins the box and a copy moved by 5
    // and 1 mm: 5 / 0.0254 + 80 = 276.85 and 1 / 0.0254 + 40 = 79.37. CAN reaches from 0.5 - 1 to
    // 0.5 + 1 units, so from -50 to 150 mils.
    const OutlineCase cases[] = {
        {"BOX", box},
        {"TURNED", turned},
        // Turned about X as KiCad's through-hole parts are: its height (0.3 units) now runs along Y.
        {"STANDING", {0, 80, 0, 30, false}},
        {"CAN", {-50, 150, -50, 150, true}},
        {"TWO", {0, 5 * kMilsPerMm + 80, -20, 1 * kMilsPerMm + 40, false}},
        // The library draws a bottom part as if it were on the top: the same body.
        {"UNDER", turned},
        {"CHOSEN", {-10, 20, -10, 30, false}},
        // The inlined box 0.1 units to the right; the pad's centre at the origin still counts.
        {"INLINED", {0, 90, -20, 40, false}},
        // No model: the silk screen's line from (-6, -6) to (6, 6) mm.
        {"DRAWN", {-6 * kMilsPerMm, 6 * kMilsPerMm, -6 * kMilsPerMm, 6 * kMilsPerMm, false}},
        // A body 2.54 m long lies beyond the editor's range: the drawing stands in.
        {"FAR", {-6 * kMilsPerMm, 6 * kMilsPerMm, -6 * kMilsPerMm, 6 * kMilsPerMm, false}},
    };
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_EQ(outlines.count(c.type), 1u);
        const LibraryOutline& got = outlines.at(c.type);
        EXPECT_EQ(got.circle, c.outline.circle);
        // The file's three decimals, and whole mils for a circle.
        const double tolerance = c.outline.circle ? 0.5 : 0.002;
        EXPECT_NEAR(got.left, c.outline.left, tolerance);
        EXPECT_NEAR(got.right, c.outline.right, tolerance);
        EXPECT_NEAR(got.front, c.outline.front, tolerance);
        EXPECT_NEAR(got.back, c.outline.back, tolerance);
    }
    const std::string reported = ReadFile(report);
    // In mm: the can is 2 units across, 2 x 2.54 = 5.08, and the box 0.8 x 2.54 = 2.032 by 0.6 x
    // 2.54 = 1.524.
    EXPECT_NE(reported.find(",model,circle,5.08,5.08\n"), std::string::npos) << reported;
    EXPECT_NE(reported.find(",model,box,2.032,1.524\n"), std::string::npos) << reported;
    EXPECT_NE(reported.find("DRAWN1,Local:DRAWN,0.0254,default,no model named,drawing,,12,12\n"), std::string::npos)
        << reported;

    // With --outlines drawings, every footprint keeps the box of its silk screen.
    const CliRun drawn = RunCliWith({board, "--units", "mil", "--outlines", "drawings"});
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
    EXPECT_NE(drawn.err.find("; outlines of 0 from 3D models\n"), std::string::npos) << drawn.err;
    for (const auto& [type, outline] : LibraryOutlines(ReadFile(folder.path() / "board.LIB"))) {
        SCOPED_TRACE(type);
        EXPECT_NEAR(outline.right - outline.left, 12 * kMilsPerMm, 0.002);
        EXPECT_NEAR(outline.back - outline.front, 12 * kMilsPerMm, 0.002);
    }
}

// The value column may be left out, but the height needs its unit: a bare 8 could be mm or mils.
// The message gives the table's line, and the run ends before the board file is written.
TEST(Cli, AHeightsTableWithAMistakeStopsTheRun) {
    TempFolder folder;
    const std::string board = (folder.path() / "board.kicad_pcb").string();
    WriteFile(board, kHeightsBoard);
    const std::string table = (folder.path() / "heights.csv").string();
    WriteFile(table, "Local:Buzz*, 8\n");
    const CliRun run = RunCliWith({board, "--heights", table});
    EXPECT_EQ(run.exitCode, ExitCode(ExitStatus::usage));
    EXPECT_EQ(run.err, "error: " + table +
                           ": line 1: expected a height with its unit (mm, mil or in), such as 1.8mm, found \"8\"\n");
    EXPECT_FALSE(fs::exists(folder.path() / "board.BRD"));
}

// The report comes ahead of the pair, so a report that cannot be written leaves neither file
// behind.
TEST(Cli, AHeightsReportThatCannotBeWrittenStopsBeforeTheFiles) {
    TempFolder folder;
    const std::string board = (folder.path() / "board.kicad_pcb").string();
    WriteFile(board, kHeightsBoard);
    const CliRun run = RunCliWith({board, "--heights-report", "/nonexistent-corvane/heights.csv"});
    EXPECT_EQ(run.exitCode, ExitCode(ExitStatus::writeFailed));
    // After the board's notes, the error.
    EXPECT_NE(run.err.find("\nerror: Could not write the heights report /nonexistent-corvane/heights.csv: "),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(folder.path() / "board.BRD"));
    EXPECT_FALSE(fs::exists(folder.path() / "board.LIB"));
}

// A stream that takes nothing, as stdout on a full disk (/dev/full).
class FullBuffer final : public std::streambuf {
protected:
    // No buffer is set, so each character comes straight here. Answering eof makes the ostream set
    // its bad bit, by which a writer can tell that the output was lost.
    int overflow(int) override { return traits_type::eof(); }
};

TEST(Cli, OutputThatCannotBeWrittenIsAFailureButTheFilesAreWritten) {
    TempFolder folder;
    const std::string design = (folder.path() / "design.json").string();
    WriteFile(design, kDesign);
    // Declared ahead of the stream, which keeps only a pointer to it and so has to be destroyed
    // first.
    FullBuffer full;
    std::ostream out(&full);
    std::ostringstream err;
    DiskFileSeam files;
    CliEnvironment environment{out, err, files, testing::FixedClock};
    EXPECT_EQ(CliMain({design}, environment), ExitStatus::writeFailed);
    EXPECT_TRUE(fs::exists(folder.path() / "design.BRD"));
    EXPECT_TRUE(fs::exists(folder.path() / "design.LIB"));
}

// A design whose own name is an output's: a description saved as design.LIB names design.BRD
// and design.LIB as the outputs. Nothing is written, and the design is kept.
TEST(Cli, TheDesignFileIsNeverWrittenOver) {
    TempFolder folder;
    const std::string design = (folder.path() / "design.LIB").string();
    WriteFile(design, kDesign);
    const CliRun run = RunCliWith({design});
    EXPECT_EQ(run.exitCode, ExitCode(ExitStatus::writeFailed));
    EXPECT_EQ(run.err, "Could not write the library file " + design + ": it is the file the design was read from, " +
                           fs::absolute(design).string() + "\n");
    EXPECT_EQ(ReadFile(design), kDesign);
    // The clash is with the library alone, yet the board is absent too: the check has to come
    // before the first of the two is written.
    EXPECT_FALSE(fs::exists(folder.path() / "design.BRD"));
    EXPECT_EQ(run.out, "");
}

// A design deep in folders, whose absolute path is longer than the editor's 100-byte field,
// converts from anywhere: the files land next to it.
TEST(Cli, ADesignWithALongPathConverts) {
    TempFolder folder;
    fs::path deep = folder.path();
    // Eight names of 32 characters, each with its separator, make 264, well past the 100 bytes
    // asserted below.
    for (int i = 0; i < 8; ++i) deep /= "a-folder-with-a-rather-long-name";
    fs::create_directories(deep);
    const fs::path design = deep / "design.json";
    WriteFile(design.string(), kDesign);
    ASSERT_GE(fs::absolute(design).string().size(), 100u);
    const fs::path before = fs::current_path();
    // From its folder's parent the relative path fits; from the others only the file's own name.
    for (const fs::path& from : {deep.parent_path(), folder.path(), fs::path("/")}) {
        SCOPED_TRACE(from.string());
        fs::current_path(from);
        const CliRun run = RunCliWith({fs::absolute(design).string()});
        // The current folder belongs to the whole process, so it is put back right after the run,
        // ahead of the checks and of the tests that follow.
        fs::current_path(before);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(fs::exists(deep / "design.BRD"));
        EXPECT_TRUE(fs::exists(deep / "design.LIB"));
        EXPECT_NE(run.out.find("Board file saved as "), std::string::npos);
        // Removed so that the next pass has to write the pair itself.
        fs::remove(deep / "design.BRD");
        fs::remove(deep / "design.LIB");
    }
}

}  // namespace
}  // namespace corvane
