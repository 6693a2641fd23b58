#include "startup/open_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbx/status_text.h"
#include "standin/standin_library.h"
#include "startup/unavailable_library.h"
#include "support/temp_folder.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// OpenEditor enters the design's folder; each test leaves the folder it found.
class OpenEditorTest : public ::testing::Test {
protected:
    void TearDown() override { fs::current_path(m_before); }

    testing::ScratchFolder m_folder{"corvane-open-editor"};
    fs::path m_before = fs::current_path();
};

TEST_F(OpenEditorTest, WithoutADesignOrAnEditorItReachesNothing) {
    OpenedEditor opened = OpenEditor("", {});
    ASSERT_NE(dynamic_cast<UnavailableLibrary*>(opened.library.get()), nullptr);
    WireByte context[28] = {};
    EXPECT_EQ(opened.library->TOpenDesign(0, 16000, "pcb", context), kDbxConnectionError);
    EXPECT_EQ(opened.designSource, "");
}

TEST_F(OpenEditorTest, WithoutADesignItConnectsThroughTheEditorsLibrary) {
    UnavailableLibrary* loaded = nullptr;
    OpenedEditor opened = OpenEditor("", [&loaded] {
        auto library = std::make_unique<UnavailableLibrary>();
        loaded = library.get();
        return library;
    });
    EXPECT_EQ(opened.library.get(), loaded);
    EXPECT_EQ(opened.designSource, "");
}

// A library that cannot be loaded is told apart from a design that cannot be read: the
// programs end with different statuses.
TEST_F(OpenEditorTest, AnEditorLibraryThatCannotLoadKeepsItsMessage) {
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
    fs::current_path(m_folder.path());
    // A design named beside an editor loader still opens the design, not the editor.
    bool loaderCalled = false;
    OpenedEditor opened = OpenEditor("board.json", [&loaderCalled] {
        loaderCalled = true;
        return std::make_unique<UnavailableLibrary>();
    });
    EXPECT_FALSE(loaderCalled);
    EXPECT_NE(dynamic_cast<StandinLibrary*>(opened.library.get()), nullptr);
    EXPECT_EQ(fs::path(opened.designSource), fs::absolute(m_folder.path() / "board.json"));
}

TEST_F(OpenEditorTest, AnUnreadableDesignIsNotAnEditorLibraryError) {
    const std::string missing = m_folder.file("missing.json");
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
