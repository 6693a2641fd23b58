// corvane-cli where the editor's own library is there (Windows): a run without a design
// connects through it, and a library that cannot be loaded ends the run as a failed first
// connection does, with the loader's message as the message box text.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "standin/design_loader.h"
#include "standin/standin_library.h"
#include "support/dialogue_harness.h"
#include "support/recording_library.h"

namespace corvane {
namespace {

struct EditorRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::map<std::string, std::string> files;
    int loads = 0;
    std::vector<std::string> calls;  // the DBX calls, in order
};

// Runs corvane-cli with an editor library that serves `designJson` (design file C:\PCB\BOARD.PCB),
// or that fails to load with `loadFailure` when one is given.
EditorRun RunWithEditorLibrary(const std::vector<std::string>& arguments, const std::string& designJson,
                               const std::string& loadFailure = "") {
    std::ostringstream out;
    std::ostringstream err;
    testing::MemoryFiles files;
    CliEnvironment environment{out, err, files, testing::FixedClock};
    EditorRun run;
    const EditorLibraryLoader loader = [&]() -> std::unique_ptr<DbxLibrary> {
        ++run.loads;
        if (!loadFailure.empty()) throw std::runtime_error(loadFailure);
        return std::make_unique<testing::RecordingLibrary>(
            std::make_unique<StandinLibrary>(ParseDesignDescription(designJson, "C:\\PCB\\BOARD.PCB")), run.calls);
    };
    run.exitCode = ExitCode(CliMain(arguments, environment, loader));
    run.out = out.str();
    run.err = err.str();
    run.files = files.files;
    return run;
}

const char* kBoard = R"({"layers": [{"id": 3, "name": "BOARD"}], "items": [
    {"type": "line", "layer": 3, "start": [0, 0], "end": [254000, 0]}]})";

// The editor's connection is closed before the program ends, whichever way the run ends once
// connected: files written, a diameter refused, a file not written.
TEST(CliEditorLibrary, TheConnectionIsClosedAtTheEnd) {
    const std::string tooHigh = R"({"components": [{"refDes": "U1", "type": "T", "pattern": "P", "at": [0, 0],
        "attributes": [{"name": "COMPONENTHEIGHT", "value": "1e400"}]}]})";
    const struct {
        std::vector<std::string> arguments;
        std::string design;
        int exitCode;
    } runs[] = {{{}, kBoard, 0}, {{"--min-hole", "9a3"}, kBoard, 2}, {{}, tooHigh, 3}};
    for (const auto& expected : runs) {
        const EditorRun run = RunWithEditorLibrary(expected.arguments, expected.design);
        EXPECT_EQ(run.exitCode, expected.exitCode) << run.err;
        ASSERT_FALSE(run.calls.empty());
        EXPECT_EQ(run.calls.back(), "TCloseDesign()") << "exit status " << expected.exitCode;
        EXPECT_EQ(std::count(run.calls.begin(), run.calls.end(), "TCloseDesign()"), 2) << "one after the first look";
    }
}

TEST(CliEditorLibrary, WithoutADesignTheEditorsLibraryIsConvertedFrom) {
    const EditorRun run = RunWithEditorLibrary({"--units", "mil"}, kBoard);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.loads, 1);
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.files.count("C:\\PCB\\BOARD.BRD"), 1u);
    EXPECT_NE(run.files.at("C:\\PCB\\BOARD.BRD").find("THOU"), std::string::npos);
    EXPECT_EQ(run.files.count("C:\\PCB\\BOARD.LIB"), 1u);
}

TEST(CliEditorLibrary, ALibraryThatCannotBeLoadedEndsTheRunWithItsMessage) {
    const std::string failure = "Could not load the DBX library dbx32.dll (looked in C:\\Corvane): not found";
    const EditorRun run = RunWithEditorLibrary({}, kBoard, failure);
    EXPECT_EQ(run.exitCode, ExitCode(ExitStatus::endedWithoutWriting));
    EXPECT_EQ(run.err, failure + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.files.empty());
}

TEST(CliEditorLibrary, ADesignArgumentStillUsesTheStandInEditor) {
    const EditorRun run = RunWithEditorLibrary({"no-such-design.json"}, kBoard);
    EXPECT_EQ(run.loads, 0);
    EXPECT_EQ(run.exitCode, ExitCode(ExitStatus::usage));
    EXPECT_EQ(run.err, "error: no-such-design.json: cannot read: No such file or directory\n");
}

TEST(CliEditorLibrary, SelectingNeedsADesign) {
    const EditorRun run = RunWithEditorLibrary({"--select", "U1"}, kBoard);
    EXPECT_EQ(run.loads, 0);
    EXPECT_EQ(run.exitCode, ExitCode(ExitStatus::usage));
    EXPECT_EQ(run.err, "error: --select needs a design; the editor's own selection is used\n");
}

TEST(CliEditorLibrary, HelpSaysHowARunWithoutADesignConnects) {
    const EditorRun run = RunWithEditorLibrary({"--help"}, kBoard);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("Usage: corvane-cli [DESIGN] [options]\n", 0), 0u);
    EXPECT_NE(run.out.find("never from\nthe current directory"), std::string::npos);
}

}  // namespace
}  // namespace corvane
