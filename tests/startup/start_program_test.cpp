/*
 * Checks how a StartRequest becomes either a StartedProgram or an ExitStatus, and what the
 * reporter hears on the way. Tests of successful starts go through the fixture's Started, which
 * unwraps the outcome and records a failure if the start ended early; they then look at the
 * library, files, clock and height report handed back. The failure cases call StartWindowProgram
 * with window arguments instead, and compare the status and the single report with a table.
 * WindowDesignArgument is tested by itself at the end, since it needs neither a folder nor a
 * reporter.
 */
#include "startup/start_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbx/status_text.h"
#include "standin/standin_library.h"
#include "startup/unavailable_library.h"
#include "support/dialogue_harness.h"
#include "support/file_text.h"
#include "support/recording_reporter.h"
#include "support/temp_folder.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

using Entry = testing::RecordingReporter::Entry;

// StartProgram enters the design's folder; each test leaves the folder it found.
class StartProgramTest : public ::testing::Test {
protected:
    // Leaves the scratch folder before the fixture's members, m_folder among them, are destroyed.
    void TearDown() override { fs::current_path(m_before); }

    // The start of `request`, which the test expects to succeed.
    StartedProgram Started(const StartRequest& request) {
        // The outcome holds one of two alternatives, so a pointer from get_if means the start
        // ended with a status.
        StartOutcome outcome = StartProgram(request, m_reporter);
        if (auto* failed = std::get_if<ExitStatus>(&outcome)) {
            // ADD_FAILURE is used because GoogleTest's fatal checks return without a value and
            // cannot stand in a function that returns one. The test goes on with an empty
            // StartedProgram, already marked as failed.
            ADD_FAILURE() << "ended with " << ExitCode(*failed);
            return {};
        }
        // Moved out, since the program owns its library through a pointer that cannot be copied.
        return std::move(std::get<StartedProgram>(outcome));
    }

    testing::ScratchFolder m_folder{"corvane-start-program"};
    fs::path m_before = fs::current_path();
    // GoogleTest builds a new fixture for each test, so the entries hold only what that test's own
    // starts reported.
    testing::RecordingReporter m_reporter;
};

TEST_F(StartProgramTest, WithoutADesignOrAnEditorItReachesNothing) {
    // An empty request has neither a design path nor an editor loader. That is a successful start,
    // with nothing reported, and the failure shows only when a design is opened through the
    // library.
    StartedProgram started = Started({});
    ASSERT_NE(dynamic_cast<UnavailableLibrary*>(started.library.get()), nullptr);
    WireByte context[28] = {};
    EXPECT_EQ(started.library->TOpenDesign(0, 16000, "pcb", context), kDbxConnectionError);
    EXPECT_EQ(started.designSource, "");
    EXPECT_TRUE(m_reporter.entries.empty());
}

TEST_F(StartProgramTest, WithoutADesignItConnectsThroughTheEditorsLibrary) {
    // Noted by the loader when it runs, so the comparison below shows that the started program
    // owns that same object.
    UnavailableLibrary* loaded = nullptr;
    StartRequest request;
    request.editorLibrary = [&loaded] {
        auto library = std::make_unique<UnavailableLibrary>();
        loaded = library.get();
        return library;
    };
    StartedProgram started = Started(request);
    EXPECT_EQ(started.library.get(), loaded);
    EXPECT_EQ(started.designSource, "");
}

// The files and the clock the request names are the ones the run writes with; without them,
// the disk's.
TEST_F(StartProgramTest, TheFilesAndTheClockAreTheRequestsOrTheSystems) {
    // Declared before the program that points to it, so it outlives that program; the request
    // passes only an address.
    testing::MemoryFiles files;
    StartRequest request;
    request.files = &files;
    request.clock = testing::FixedClock;
    const StartedProgram given = Started(request);
    EXPECT_EQ(given.files, &files);
    // Compares a single field of the time, enough to tell the fixed clock from the system's as
    // long as their years differ.
    EXPECT_EQ(given.clock().tm_year, testing::FixedClock().tm_year);
    // Files supplied by the caller stay the caller's, so the program holds none of its own.
    EXPECT_EQ(given.ownFiles, nullptr);

    const StartedProgram system = Started({});
    // The program has been moved out of its outcome by now, so this also needs the files pointer
    // to remain valid across that move.
    EXPECT_NE(dynamic_cast<DiskFileSeam*>(system.files), nullptr);
    EXPECT_TRUE(static_cast<bool>(system.clock));
}

// The programs measure a KiCad board's models with their model reader: a box two VRML units
// (5.08 mm) tall in the board's folder, named through KIPRJMOD as a STEP file that is not there
// (the VRML file of the same name stands in), gives the footprint its height.
TEST_F(StartProgramTest, AKicadBoardsModelsGiveItsHeights) {
    fs::create_directories(m_folder.path() / "3d");
    // A box from -1 to 1 in x and y and from 0 to 2 in z: two units along each axis, or 5.08 mm at
    // 2.54 mm a unit.
    testing::WriteFile(
        m_folder.path() / "3d" / "box.wrl",
        "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet {\n"
        "  coord Coordinate { point [ -1 -1 0, 1 -1 0, 1 1 0, -1 1 0, -1 -1 2, 1 -1 2, 1 1 2, -1 1 2 ] }\n"
        "  coordIndex [ 0 1 2 3 -1, 4 5 6 7 -1, 0 1 5 4 -1, 1 2 6 5 -1, 2 3 7 6 -1, 3 0 4 7 -1 ] } }\n");
    // The model's offset lifts it by 1 mm, so the height becomes 5.08 + 1 = 6.08 mm, while the
    // outline keeps its 5.08 by 5.08 mm.
    testing::WriteFile(m_folder.path() / "b.kicad_pcb",
                       "(kicad_pcb (version 20221018) (layers (0 \"F.Cu\" signal) (31 \"B.Cu\" signal))\n"
                       "  (footprint \"Local:Box\" (layer \"B.Cu\") (at 5 5) (property \"Reference\" \"U1\")\n"
                       "    (model \"${KIPRJMOD}/3d/box.step\" (offset (xyz 0 0 1)))))\n");
    StartRequest request;
    request.designPath = m_folder.file("b.kicad_pcb");
    // Hides the machine's own environment variables from the model search, which keeps the result
    // the same everywhere.
    request.heights.environment = [](const std::string&) { return std::nullopt; };
    const StartedProgram started = Started(request);
    // The path is written with forward slashes, as generic_string gives it, so the expected text
    // does not depend on the platform's separator.
    EXPECT_EQ(started.heightReport,
              "reference,footprint,height_mm,source,detail,outline,outline_shape,outline_x_mm,outline_y_mm\n"
              "U1,Local:Box,6.08,model," +
                  (m_folder.path() / "3d" / "box.wrl").generic_string() + ",model,box,5.08,5.08\n");
    // The board's notes, its heights summary last.
    ASSERT_FALSE(m_reporter.entries.empty());
    // Equal counts mean that every entry is a note: one warning or error would make the total
    // larger.
    EXPECT_EQ(m_reporter.Texts(Severity::info).size(), m_reporter.entries.size());
    EXPECT_NE(m_reporter.entries.back().text.find("1 from 3D models"), std::string::npos)
        << m_reporter.entries.back().text;
    const auto& design = dynamic_cast<const StandinLibrary&>(*started.library).design();
    const DesignComponent& part = design.components.at(0);
    // Takes the last entry of the component's run in the shared attribute list, where the height
    // is expected; the run must not be empty, or the index would fall before it.
    const DesignAttribute& height = design.attributes[part.attributes.begin + part.attributes.count - 1];
    EXPECT_EQ(std::string(AttributeName(design, height)) + "=" + height.value, "COMPONENTHEIGHT=6.08mm");
}

TEST_F(StartProgramTest, ADesignIsServedByTheStandinFromItsAbsolutePath) {
    testing::PutFile(m_folder.path() / "board.json",
                     R"({"layers": [], "padStyles": [], "items": [], "components": []})");
    // Lets the relative name in the request be found, while the source expected back is absolute.
    fs::current_path(m_folder.path());
    // A design named beside an editor loader still opens the design, not the editor.
    bool loaderCalled = false;
    StartRequest request;
    request.designPath = "board.json";
    request.editorLibrary = [&loaderCalled] {
        loaderCalled = true;
        return std::make_unique<UnavailableLibrary>();
    };
    StartedProgram started = Started(request);
    EXPECT_FALSE(loaderCalled);
    EXPECT_NE(dynamic_cast<StandinLibrary*>(started.library.get()), nullptr);
    EXPECT_EQ(fs::path(started.designSource), fs::absolute(m_folder.path() / "board.json"));
    // A description that loads without trouble is reported with no note at all, unlike the board
    // above.
    EXPECT_TRUE(m_reporter.entries.empty());
}

// A start that fails is reported as one error with the failure's message, and gives the status
// the program ends with: a library that cannot be loaded ends it as a failed first connection,
// a design or arguments that cannot be read as a usage error.
struct FailureCase {
    const char* name;
    std::vector<std::string> windowArguments;
    // Whether the case passes a loader that throws; otherwise the loader is left empty.
    bool failingLibrary;
    ExitStatus status;
    const char* message;  // "MISSING" stands for the missing design's path
};

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class StartFailureTest : public StartProgramTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartFailureTest, IsReportedOnceWithItsStatus) {
    const FailureCase& c = GetParam();
    const std::string missing = m_folder.file("missing.json");
    std::vector<std::string> arguments;
    // The scratch folder exists only while a test runs, but the table of cases is built before
    // that, so the real path is put in here.
    for (const std::string& argument : c.windowArguments)
        arguments.push_back(argument == "MISSING" ? missing : argument);
    EditorLibraryLoader loader;
    if (c.failingLibrary) {
        loader = []() -> std::unique_ptr<DbxLibrary> {
            throw std::runtime_error("The DBX library dbx32.dll could not be loaded");
        };
    }
    const StartOutcome outcome = StartWindowProgram(arguments, loader, m_reporter);
    // A fatal check, because std::get would throw if the start had succeeded.
    ASSERT_TRUE(std::holds_alternative<ExitStatus>(outcome));
    EXPECT_EQ(std::get<ExitStatus>(outcome), c.status);
    std::string message = c.message;
    // Replaces the 7 characters of the placeholder with the path, so "MISSING: cannot read"
    // becomes the path followed by ": cannot read". Messages without it are left as they are.
    if (const auto at = message.find("MISSING"); at != std::string::npos) message.replace(at, 7, missing);
    // Comparing the whole list also rules out a second report or an earlier note. The parentheses
    // around the entry keep the macro from splitting its arguments at the comma.
    EXPECT_EQ(m_reporter.entries, std::vector<Entry>{(Entry{Severity::error, message})});
}

// The unreadable design is paired with a failing loader on purpose: the usage status and the
// design's own message show that the design decides the outcome. If the loader's failure came
// through, the status would be endedWithoutWriting, as in the first case.
INSTANTIATE_TEST_SUITE_P(
    Starts, StartFailureTest,
    ::testing::Values(FailureCase{"library_not_loaded",
                                  {},
                                  true,
                                  ExitStatus::endedWithoutWriting,
                                  "The DBX library dbx32.dll could not be loaded"},
                      FailureCase{"design_unreadable",
                                  {"MISSING"},
                                  true,
                                  ExitStatus::usage,
                                  "MISSING: cannot read: No such file or directory"},
                      FailureCase{
                          "two_designs",
                          {"a.json", "b.json"},
                          false,
                          ExitStatus::usage,
                          "usage: corvane [DESIGN], where DESIGN is a design description (.json) or a KiCad board "
                          "(.kicad_pcb)"}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

struct ArgumentCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* design;
};

// Gives each case a readable suffix in place of an index; GoogleTest allows letters, digits and
// underscores there.
std::string ArgumentName(const ::testing::TestParamInfo<ArgumentCase>& info) { return info.param.name; }

class WindowDesignArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(WindowDesignArgumentTest, IsNoneOrTheOneArgument) {
    EXPECT_EQ(WindowDesignArgument(GetParam().arguments), GetParam().design);
}

// No arguments give an empty path rather than an error, and one argument comes back unchanged,
// whatever its extension.
INSTANTIATE_TEST_SUITE_P(Arguments, WindowDesignArgumentTest,
                         ::testing::Values(ArgumentCase{"none", {}, ""},
                                           ArgumentCase{"description", {"board.json"}, "board.json"},
                                           ArgumentCase{"kicad_board", {"board.kicad_pcb"}, "board.kicad_pcb"}),
                         ArgumentName);

// The call has to throw; if it returns, FAIL ends the test, and an exception of another type goes
// past the handler and fails it as well.
TEST(WindowDesignArgument, MoreThanOneGivesTheUsageNamingBothKindsOfDesign) {
    try {
        WindowDesignArgument({"a.json", "b.kicad_pcb"});
        FAIL() << "no usage error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "usage: corvane [DESIGN], where DESIGN is a design description (.json) or a KiCad board "
                     "(.kicad_pcb)");
    }
}

// An empty path would otherwise look the same as having no argument, which starts on the editor's
// library, so it is refused with its own message ahead of the usage text.
TEST(WindowDesignArgument, AnEmptyPathIsAUsageErrorNotTheEditorsOwnDesign) {
    try {
        WindowDesignArgument({""});
        FAIL() << "no usage error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "the design path is empty; usage: corvane [DESIGN], where DESIGN is a design description "
                     "(.json) or a KiCad board (.kicad_pcb)");
    }
}

}  // namespace
}  // namespace corvane
