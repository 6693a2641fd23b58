// corvane-cli as a person runs it: the golden files of the example design, the exit statuses,
// the messages and the work tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "idf/file_commit.h"
#include "idf/idf_paths.h"
#include "support/dialogue_harness.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A fresh folder for one test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        static int counter = 0;
        m_path = fs::temp_directory_path() /
                 ("corvane-cli-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::create_directories(m_path);
    }
    ~TempFolder() {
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

CliRun RunCliWith(std::vector<std::string> arguments) {
    std::ostringstream out;
    std::ostringstream err;
    DiskFileSeam files;
    CliEnvironment environment{out, err, files, testing::FixedClock};
    CliRun run;
    run.exitCode = CliMain(arguments, environment);
    run.out = out.str();
    run.err = err.str();
    return run;
}

const fs::path kSource = CORVANE_SOURCE_DIR;

struct GoldenCase {
    const char* name;
    std::vector<std::string> options;
};

class GoldenFiles : public ::testing::TestWithParam<GoldenCase> {};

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
                             std::string name = testCase.param.name;
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return name;
                         });

const char* kDesign = R"({"layers": [{"id": 3, "name": "BOARD"}], "items": [
    {"type": "line", "layer": 3, "start": [0, 0], "end": [254000, 0]}],
    "components": [{"refDes": "U 1", "type": "7400", "pattern": "DIP14", "at": [0, 0]}]})";

struct ExitCase {
    const char* name;
    std::string design;                  // written as design.json in a fresh folder; empty: none
    std::vector<std::string> arguments;  // "DESIGN" stands for the design's path
    int exitCode;
    std::string errorText;  // what stderr holds, "DESIGN" and "FOLDER" replaced
    bool filesWritten;
};

class CliExit : public ::testing::TestWithParam<ExitCase> {};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST_P(CliExit, GivesTheDocumentedStatusAndMessage) {
    TempFolder folder;
    const std::string design = (folder.path() / "design.json").string();
    if (!GetParam().design.empty()) WriteFile(design, GetParam().design);
    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam().arguments) arguments.push_back(Replace(argument, "DESIGN", design));
    const CliRun run = RunCliWith(arguments);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_EQ(run.err, Replace(Replace(GetParam().errorText, "DESIGN", design), "FOLDER", folder.path().string()));
    EXPECT_EQ(fs::exists(folder.path() / "design.BRD"), GetParam().filesWritten);
    EXPECT_EQ(fs::exists(folder.path() / "design.LIB"), GetParam().filesWritten);
}

const std::string kUsageHint = "(corvane-cli --help lists the options)\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CliExit,
    ::testing::Values(
        ExitCase{"written", kDesign, {"DESIGN"}, 0, "", true},
        ExitCase{"no_design", "", {}, 2, "error: no design given\n" + kUsageHint, false},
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
    for (const char* option : {"--units", "--origin", "--thickness", "--min-hole", "--pin1", "--answer", "--tables",
                               "--select", "--version", "SOURCE_DATE_EPOCH", "Exit status"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
}

// The version record's text, which must be the version the build and the packages carry.
TEST(Cli, VersionPrintsTheVersionRecord) {
    const CliRun run = RunCliWith({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Corvane Version " CORVANE_PROJECT_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

TEST(Cli, TablesAreWrittenWithTheirHeaderRows) {
    TempFolder folder;
    const std::string design = (folder.path() / "design.json").string();
    WriteFile(design, kDesign);
    const fs::path tables = folder.path() / "tables";
    const CliRun run = RunCliWith({design, "--tables", tables.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        ReadFile(tables / "grdPoint.tsv"),
        // The rows as the ordering leaves them: sorted descending after the first loop.
        "Type\tX\tY\tItemNo\tAngle\tFlag\nLine2\t254000\t0\t1\t0\tTrue\nLine1\t0\t0\t1\t0\tTrue\nFin\t\t\t\t\t\n");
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
    EXPECT_NE(board.find(".BOARD_OUTLINE\r\n40\r\n0 -.5 0 0\r\n0 99.5 0 0\r\n0 -.5 0 0\r\n"), std::string::npos)
        << board;
}

}  // namespace
}  // namespace corvane
