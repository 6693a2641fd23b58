/*
 * Checks which library and which design OpenEditor comes back with, for an empty design path, a
 * JSON description, a KiCad board and two kinds of failure. Loaders passed in as lambdas leave a
 * pointer or a flag behind, which shows whether they ran and whose library was returned. The
 * fixture supplies a scratch folder and puts the current folder back afterwards. The tests at the
 * end cover WindowDesignArgument, which turns the window's argument list into a design path and
 * throws std::invalid_argument when the list does not name one usable design.
 */
#include "startup/open_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbx/status_text.h"
#include "standin/standin_library.h"
#include "startup/unavailable_library.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// OpenEditor enters the design's folder; each test leaves the folder it found.
class OpenEditorTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the process has left m_folder by the time its
    // destructor runs; Windows does not remove a folder that is some process's current one.
    void TearDown() override { fs::current_path(m_before); }

    testing::ScratchFolder m_folder{"corvane-open-editor"};
    // Read while the fixture is built, before the test body can change the current folder.
    fs::path m_before = fs::current_path();
};

// An empty loader is what stands for having no editor here: the result is still a usable object,
// whose open call answers with a connection error instead of throwing.
TEST_F(OpenEditorTest, WithoutADesignOrAnEditorItReachesNothing) {
    OpenedEditor opened = OpenEditor("", {});
    ASSERT_NE(dynamic_cast<UnavailableLibrary*>(opened.library.get()), nullptr);
    WireByte context[28] = {};
    EXPECT_EQ(opened.library->TOpenDesign(0, 16000, "pcb", context), kDbxConnectionError);
    EXPECT_EQ(opened.designSource, "");
}

TEST_F(OpenEditorTest, WithoutADesignItConnectsThroughTheEditorsLibrary) {
    // Keeps the bare address while ownership moves into the result, so the check below proves that
    // the very object the loader made is returned, not a wrapper or a second one.
    UnavailableLibrary* loaded = nullptr;
    OpenedEditor opened = OpenEditor("", [&loaded] {
        auto library = std::make_unique<UnavailableLibrary>();
        loaded = library.get();
        return library;
    });
    EXPECT_EQ(opened.library.get(), loaded);
    EXPECT_EQ(opened.designSource, "");
}

// The programs measure a KiCad board's models with their model reader: a box two VRML units
// (5.08 mm) tall in the board's folder, named through KIPRJMOD as a STEP file that is not there
// (the VRML file of the same name stands in), gives the footprint its height.
TEST_F(OpenEditorTest, AKicadBoardsModelsGiveItsHeights) {
    fs::create_directories(m_folder.path() / "3d");
    // The eight points span z from 0 to 2, and a VRML unit counts as 2.54 mm here, which gives the
    // 5.08 mm.
    testing::WriteFile(
        m_folder.path() / "3d" / "box.wrl",
        "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet {\n"
        "  coord Coordinate { point [ -1 -1 0, 1 -1 0, 1 1 0, -1 1 0, -1 -1 2, 1 -1 2, 1 1 2, -1 1 2 ] }\n"
        "  coordIndex [ 0 1 2 3 -1, 4 5 6 7 -1, 0 1 5 4 -1, 1 2 6 5 -1, 2 3 7 6 -1, 3 0 4 7 -1 ] } }\n");
    // The model's z offset of 1 mm is added to its height: 5.08 + 1 = 6.08 mm, the value expected
    // in the report and in the attribute.
    testing::WriteFile(m_folder.path() / "b.kicad_pcb",
                       "(kicad_pcb (version 20221018) (layers (0 \"F.Cu\" signal) (31 \"B.Cu\" signal))\n"
                       "  (footprint \"Local:Box\" (layer \"B.Cu\") (at 5 5) (property \"Reference\" \"U1\")\n"
                       "    (model \"${KIPRJMOD}/3d/box.step\" (offset (xyz 0 0 1)))))\n");
    KicadHeightOptions heights;
    // Answers every variable lookup with nothing, so KiCad settings on the machine running the
    // test cannot change which model is found.
    heights.environment = [](const std::string&) { return std::nullopt; };
    const OpenedEditor opened = OpenEditor(m_folder.file("b.kicad_pcb"), {}, {}, heights);
    EXPECT_EQ(opened.heightReport, "reference,footprint,height_mm,source,detail\nU1,Local:Box,6.08,model," +
                                       (m_folder.path() / "3d" / "box.wrl").generic_string() + "\n");
    EXPECT_NE(opened.heightSummary.find("1 from 3D models"), std::string::npos) << opened.heightSummary;
    // The cast to a reference throws std::bad_cast if another kind of library was opened, which
    // fails the test.
    const auto& design = dynamic_cast<const StandinLibrary&>(*opened.library).design();
    const DesignComponent& part = design.components.at(0);
    // A component's attributes are a run within the design's shared list, so the last one is at
    // begin + count - 1: a run of 3 from 10 ends at 12. The height is expected in that last place.
    const DesignAttribute& height = design.attributes[part.attributes.begin + part.attributes.count - 1];
    EXPECT_EQ(std::string(AttributeName(design, height)) + "=" + height.value, "COMPONENTHEIGHT=6.08mm");
}

// A library that cannot be loaded is told apart from a design that cannot be read: the
// programs end with different statuses.
TEST_F(OpenEditorTest, AnEditorLibraryThatCannotLoadKeepsItsMessage) {
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not convert to the loader type.
    const EditorLibraryLoader failing = []() -> std::unique_ptr<DbxLibrary> {
        throw std::runtime_error("The DBX library dbx32.dll could not be loaded");
    };
    try {
        OpenEditor("", failing);
        FAIL() << "no EditorLibraryError";
    } catch (const EditorLibraryError& error) {
        EXPECT_STREQ(error.what(), "The DBX library dbx32.dll could not be loaded");
    }
}

TEST_F(OpenEditorTest, ADesignIsServedByTheStandinFromItsAbsolutePath) {
    testing::PutFile(m_folder.path() / "board.json",
                     R"({"layers": [], "padStyles": [], "items": [], "components": []})");
    // Makes the bare name "board.json" resolve, so the test can tell a relative input from the
    // absolute path it expects back.
    fs::current_path(m_folder.path());
    // A design named beside an editor loader still opens the design, not the editor.
    bool loaderCalled = false;
    OpenedEditor opened = OpenEditor("board.json", [&loaderCalled] {
        loaderCalled = true;
        return std::make_unique<UnavailableLibrary>();
    });
    EXPECT_FALSE(loaderCalled);
    EXPECT_NE(dynamic_cast<StandinLibrary*>(opened.library.get()), nullptr);
    // Compared as paths, so a different choice of slash does not count as a difference.
    EXPECT_EQ(fs::path(opened.designSource), fs::absolute(m_folder.path() / "board.json"));
}

TEST_F(OpenEditorTest, AnUnreadableDesignIsNotAnEditorLibraryError) {
    const std::string missing = m_folder.file("missing.json");
    // Needs both halves: the inner catch fails the test on the one type that must not appear,
    // while any other standard exception passes through to satisfy EXPECT_THROW. Returning
    // normally fails too.
    EXPECT_THROW(
        {
            try {
                OpenEditor(missing, {});
            } catch (const EditorLibraryError&) {
                FAIL() << "an unreadable design reported as the editor's library";
            }
        },
        std::exception);
}

struct ArgumentCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* design;
};

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within the suite.
std::string ArgumentName(const ::testing::TestParamInfo<ArgumentCase>& info) { return info.param.name; }

class WindowDesignArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(WindowDesignArgumentTest, IsNoneOrTheOneArgument) {
    EXPECT_EQ(WindowDesignArgument(GetParam().arguments), GetParam().design);
}

INSTANTIATE_TEST_SUITE_P(Arguments, WindowDesignArgumentTest,
                         ::testing::Values(ArgumentCase{"none", {}, ""},
                                           ArgumentCase{"description", {"board.json"}, "board.json"},
                                           ArgumentCase{"kicad_board", {"board.kicad_pcb"}, "board.kicad_pcb"}),
                         ArgumentName);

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

// An empty argument differs from no argument: an empty list gives "", which OpenEditor takes as a
// request for the editor's library, while a list holding "" throws.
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
