#include "app/board_preview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/dialogue.h"
#include "base/file_commit.h"
#include "standin/design_loader.h"
#include "standin/standin_library.h"
#include "support/dialogue_harness.h"
#include "support/fake_view.h"
#include "support/memory_files.h"

namespace corvane {
namespace {

struct CountsCase {
    const char* name;
    PreviewCounts counts;
    const char* expected;
};
class CountsLineTest : public ::testing::TestWithParam<CountsCase> {};
TEST_P(CountsLineTest, SaysEachCount) { EXPECT_EQ(CountsLine(GetParam().counts), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(
    Counts, CountsLineTest,
    ::testing::Values(
        CountsCase{"none", {}, "0 parts, 0 holes, 0 errors, 0 warnings, 0 parts kept the default height"},
        CountsCase{"one_each", {1, 1, 1, 1, 1}, "1 part, 1 hole, 1 error, 1 warning, 1 part kept the default height"},
        CountsCase{
            "many", {15, 4, 0, 2, 3}, "15 parts, 4 holes, 0 errors, 2 warnings, 3 parts kept the default height"}),
    [](const auto& named) { return std::string(named.param.name); });

struct PathCase {
    const char* name;
    const char* design;
    const char* picture;
};
class PreviewPicturePathTest : public ::testing::TestWithParam<PathCase> {};
TEST_P(PreviewPicturePathTest, BesideTheFiles) { EXPECT_EQ(PreviewPicturePath(GetParam().design), GetParam().picture); }
INSTANTIATE_TEST_SUITE_P(Paths, PreviewPicturePathTest,
                         ::testing::Values(PathCase{"windows", "C:\\PCB\\DEMO.PCB", "C:\\PCB\\board.svg"},
                                           PathCase{"posix", "/home/a/b.c/board.kicad_pcb", "/home/a/b.c/board.svg"},
                                           PathCase{"mixed", "C:\\PCB/sub\\x.pcb", "C:\\PCB/sub\\board.svg"},
                                           PathCase{"bare_name", "DEMO.PCB", "board.svg"}),
                         [](const auto& named) { return std::string(named.param.name); });

// The example design in a folder of the test's own, converted as the window converts it.
class BoardPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("corvane-preview-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        m_design = (m_folder / "DEMO.PCB").string();
    }
    void TearDown() override {
        // Read-only files cannot be removed on Windows: the rights back first.
        std::error_code error;
        std::filesystem::permissions(m_folder / "DEMO.BRD", std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(m_folder, error);
    }

    // One run on the example design; `mils` chooses the output units.
    void Run(bool mils = false) {
        Design design = LoadDesignDescription(CORVANE_SOURCE_DIR "/examples/demo.json");
        design.designFile = m_design;
        StandinLibrary editor(std::move(design));
        testing::FakeView view;
        Dialogue dialogue(DialogueEnvironment{editor, m_disk, testing::FixedClock}, view);
        dialogue.Load();
        dialogue.Activate();
        dialogue.setUnits(mils ? Units::Mil : Units::Inch);
        dialogue.StartClick();
        ASSERT_TRUE(dialogue.lastWrite().boardWritten);
        EXPECT_EQ(dialogue.runs(), 1);
    }

    std::filesystem::path m_folder;
    std::string m_design;
    DiskFileSeam m_disk;
};

TEST_F(BoardPreviewTest, NothingBeforeTheFirstRun) {
    const PreviewReading reading = ReadBoardPreview(m_design);
    EXPECT_FALSE(reading.preview);
    EXPECT_EQ(reading.failure, "");
}

// The files read back: the counts, the picture as corvane-cli --preview draws it, and the
// findings with their places in the picture, which lie in the view they belong to.
TEST_F(BoardPreviewTest, ReadsTheFilesBesideTheDesign) {
    Run();
    const PreviewReading reading = ReadBoardPreview(m_design);
    ASSERT_TRUE(reading.preview);
    const BoardPreview& preview = *reading.preview;
    EXPECT_EQ(preview.boardPath, (m_folder / "DEMO.BRD").string());
    EXPECT_EQ(preview.libraryPath, (m_folder / "DEMO.LIB").string());
    EXPECT_EQ(CountsLine(preview.counts), "14 parts, 4 holes, 0 errors, 2 warnings, 1 part kept the default height");
    ASSERT_EQ(preview.findings.size(), 2u);
    EXPECT_EQ(preview.findings[0].text.rfind("DEMO.BRD:3: warning: header: The header says THOU", 0), 0u);
    EXPECT_FALSE(preview.findings[0].error);
    EXPECT_EQ(preview.svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(preview.svg.find("<title>"), std::string::npos);
    EXPECT_GT(preview.topView.x, 0);
    EXPECT_GT(preview.bottomView.x, preview.topView.x + preview.topView.width);
    EXPECT_LE(preview.bottomView.x + preview.bottomView.width, preview.picture.width);
}

TEST_F(BoardPreviewTest, AnUnreadableBoardFileIsSaid) {
    std::filesystem::create_directories(m_folder / "DEMO.BRD");  // a folder where the file should be
    std::ofstream(m_folder / "DEMO.BRD" / "x") << "x";
    EXPECT_FALSE(ReadBoardPreview(m_design).preview);
    std::filesystem::remove_all(m_folder / "DEMO.BRD");
    std::ofstream(m_folder / "DEMO.BRD") << "";
    std::filesystem::permissions(m_folder / "DEMO.BRD", std::filesystem::perms::none);
    std::ifstream probe(m_folder / "DEMO.BRD");
    if (probe) GTEST_SKIP() << "the test runs with rights that read any file";
    const PreviewReading reading = ReadBoardPreview(m_design);
    EXPECT_FALSE(reading.preview);
    EXPECT_EQ(reading.failure, "error: cannot read the board file " + (m_folder / "DEMO.BRD").string());
}

// The follower reads again for a new run or another design, and only then.
TEST_F(BoardPreviewTest, TheFollowerReadsAgainForANewRunOrDesign) {
    PreviewFollower follower;
    EXPECT_TRUE(follower.follow(m_design, 0));
    EXPECT_FALSE(follower.reading().preview);
    Run();
    EXPECT_FALSE(follower.follow(m_design, 0));
    EXPECT_FALSE(follower.reading().preview);
    EXPECT_TRUE(follower.follow(m_design, 1));
    ASSERT_TRUE(follower.reading().preview);
    const std::string first = follower.reading().preview->svg;
    Run(true);
    EXPECT_TRUE(follower.follow(m_design, 2));
    EXPECT_NE(follower.reading().preview->svg, first);
    EXPECT_TRUE(follower.follow((m_folder / "OTHER.PCB").string(), 2));
    EXPECT_FALSE(follower.reading().preview);
}

struct ViewerCase {
    const char* name;
    ViewerOutcome outcome;
    const char* secondLine;
};
class ShowPreviewInViewerTest : public BoardPreviewTest, public ::testing::WithParamInterface<ViewerCase> {};
TEST_P(ShowPreviewInViewerTest, WritesThePictureAndSaysWhatCameOfIt) {
    Run();
    testing::MemoryFiles files;
    std::vector<std::string> opened;
    const auto lines = ShowPreviewInViewer(m_design, files, [&](const std::string& path) {
        opened.push_back(path);
        return GetParam().outcome;
    });
    const std::string picture = (m_folder / "board.svg").string();
    ASSERT_EQ(files.files.count(picture), 1u);
    EXPECT_EQ(files.files[picture], ReadBoardPreview(m_design).preview->svg);
    EXPECT_EQ(opened, std::vector<std::string>{picture});
    EXPECT_EQ(lines[0], "Picture saved as " + picture);
    EXPECT_EQ(lines[1], GetParam().secondLine);
}
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ShowPreviewInViewerTest,
    ::testing::Values(ViewerCase{"opened", ViewerOutcome::opened,
                                 "14 parts, 4 holes, 0 errors, 2 warnings, 1 part kept the default height"},
                      ViewerCase{"no_viewer", ViewerOutcome::noViewer,
                                 "No program is registered to show SVG pictures: open it with a web browser."},
                      ViewerCase{"failed", ViewerOutcome::failed, "The system could not open the picture."}),
    [](const auto& named) { return std::string(named.param.name); });

TEST_F(BoardPreviewTest, BeforeTheFirstRunNothingIsWrittenOrOpened) {
    testing::MemoryFiles files;
    bool opened = false;
    const auto lines = ShowPreviewInViewer(m_design, files, [&](const std::string&) {
        opened = true;
        return ViewerOutcome::opened;
    });
    EXPECT_FALSE(opened);
    EXPECT_TRUE(files.files.empty());
    EXPECT_EQ(lines[0], "No preview yet: Start writes the files it is drawn from.");
}

}  // namespace
}  // namespace corvane
