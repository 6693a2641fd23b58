#include "app/board_preview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/dialogue.h"
#include "base/file_commit.h"
#include "idfread/compare_preview.h"
#include "standin/design_loader.h"
#include "standin/standin_library.h"
#include "support/dialogue_harness.h"
#include "support/fake_view.h"
#include "support/memory_files.h"

namespace corvane {
namespace {

// The counts are filled by position: parts, holes, errors, warnings, parts that kept the default
// height.
struct CountsCase {
    const char* name;
    PreviewCounts counts;
    const char* expected;
};
class CountsLineTest : public ::testing::TestWithParam<CountsCase> {};
TEST_P(CountsLineTest, SaysEachCount) { EXPECT_EQ(CountsLine(GetParam().counts), GetParam().expected); }
// Zero takes the plural and one the singular, for each of the five counts separately.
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
// The picture's name replaces all that follows the last separator, whichever of the two kinds it
// is: "C:\PCB/sub\x.pcb" keeps "C:\PCB/sub\". The dot in the folder b.c must not be taken for the
// start of an extension, and a bare name gets no folder.
INSTANTIATE_TEST_SUITE_P(Paths, PreviewPicturePathTest,
                         ::testing::Values(PathCase{"windows", "C:\\PCB\\DEMO.PCB", "C:\\PCB\\board.svg"},
                                           PathCase{"posix", "/home/a/b.c/board.kicad_pcb", "/home/a/b.c/board.svg"},
                                           PathCase{"mixed", "C:\\PCB/sub\\x.pcb", "C:\\PCB/sub\\board.svg"},
                                           PathCase{"bare_name", "DEMO.PCB", "board.svg"}),
                         [](const auto& named) { return std::string(named.param.name); });

TEST(ComparePicturePath, BesideThePreviewsPicture) {
    EXPECT_EQ(ComparePicturePath("C:\\PCB\\DEMO.PCB"), "C:\\PCB\\compare.svg");
    EXPECT_EQ(ComparePicturePath("DEMO.PCB"), "compare.svg");
}

// The example design in a folder of the test's own, converted as the window converts it.
class BoardPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name of a parameterised test contains a slash, as in
        // "SaysWhyAndWritesNothing/no_sent_pair_yet", so this can be a folder within a folder;
        // that is why create_directories is used below.
        m_folder = std::filesystem::temp_directory_path() /
                   ("corvane-preview-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left; an old DEMO.BRD would break the
        // tests that expect no files yet.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        // The tests do not create this file. Its path matters because the names and the folder of
        // the written pair follow from it.
        m_design = (m_folder / "DEMO.PCB").string();
    }
    void TearDown() override {
        // Read-only files cannot be removed on Windows: the rights back first.
        std::error_code error;
        // The overloads with an error code do not throw, so a test that wrote no DEMO.BRD is still
        // cleaned up.
        std::filesystem::permissions(m_folder / "DEMO.BRD", std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(m_folder, error);
    }

    // One run on the example design; `mils` chooses the output units.
    void Run(bool mils = false) {
        Design design = LoadDesignDescription(CORVANE_SOURCE_DIR "/examples/demo.json");
        // Points the example at the test's folder, so that the run writes its files there and not
        // beside the example.
        design.designFile = m_design;
        StandinLibrary editor(std::move(design));
        testing::FakeView view;
        // Each call makes a new dialogue, whose count of runs therefore starts again; the check
        // below expects 1 even for a second run in the same test.
        Dialogue dialogue(DialogueEnvironment{editor, m_disk, testing::FixedClock}, view);
        dialogue.Load();
        dialogue.Activate();
        dialogue.setUnits(mils ? Units::Mil : Units::Inch);
        dialogue.StartClick();
        // A failed ASSERT leaves this method and not the test that called it, so the test's body
        // would still go on.
        ASSERT_TRUE(dialogue.lastWrite().boardWritten);
        EXPECT_EQ(dialogue.runs(), 1);
    }

    // The pair as mechanical CAD returns it: RETURNED.BRD and RETURNED.LIB beside it, copies
    // of the pair the run wrote with U1 (top) and C4 (bottom) moved 0.1 inch to the right.
    std::string WriteReturnedPair() {
        // Read and written in binary mode, so the copy differs from the sent file in the two moved
        // places and not in its line ends.
        std::ifstream sent(m_folder / "DEMO.BRD", std::ios::binary);
        std::stringstream text;
        text << sent.rdbuf();
        std::string board = text.str();
        // The start of each text is the x coordinate, 8 characters long. The side at the end tells
        // the two parts apart, as both stand at x 1.181102.
        for (const char* place : {"1.181102 1.574803 0 TOP", "1.181102 .984252 0 BOTTOM"}) {
            const std::size_t at = board.find(place);
            // EXPECT and not ASSERT, because ASSERT cannot be used in a method that returns a
            // value; the test below it keeps replace from getting an invalid position.
            EXPECT_NE(at, std::string::npos) << place;
            if (at != std::string::npos) board.replace(at, 8, "1.281102");
        }
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before anyone reads it.
        std::ofstream(m_folder / "RETURNED.BRD", std::ios::binary) << board;
        // The library is copied unchanged: the differences between the two pairs are the two
        // placements alone.
        std::filesystem::copy_file(m_folder / "DEMO.LIB", m_folder / "RETURNED.LIB");
        return (m_folder / "RETURNED.BRD").string();
    }

    std::filesystem::path m_folder;
    std::string m_design;
    // Writes to the real disk, since the preview functions read the pair from there.
    DiskFileSeam m_disk;
};

TEST_F(BoardPreviewTest, NothingBeforeTheFirstRun) {
    const PreviewReading reading = ReadBoardPreview(m_design);
    EXPECT_FALSE(reading.preview);
    // An empty failure means that there is nothing to show yet; a file that is there but cannot be
    // read gives a message instead.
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
    // rfind with position 0 can match at the start alone, so this tests for a prefix and leaves
    // the rest of the message open.
    EXPECT_EQ(preview.findings[0].text.rfind("DEMO.BRD:3: warning: header: The header says THOU", 0), 0u);
    EXPECT_FALSE(preview.findings[0].error);
    EXPECT_EQ(preview.svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(preview.svg.find("<title>"), std::string::npos);
    EXPECT_GT(preview.topView.x, 0);
    // The two views stand side by side without overlapping: the bottom view starts to the right of
    // the top view's right edge.
    EXPECT_GT(preview.bottomView.x, preview.topView.x + preview.topView.width);
    EXPECT_LE(preview.bottomView.x + preview.bottomView.width, preview.picture.width);
}

TEST_F(BoardPreviewTest, AnUnreadableBoardFileIsSaid) {
    std::filesystem::create_directories(m_folder / "DEMO.BRD");  // a folder where the file should be
    // Nothing more than the absence of a preview is asked for here; the wording is checked for the
    // unreadable file below.
    std::ofstream(m_folder / "DEMO.BRD" / "x") << "x";
    EXPECT_FALSE(ReadBoardPreview(m_design).preview);
    // The folder has to go before a file can take its name.
    std::filesystem::remove_all(m_folder / "DEMO.BRD");
    std::ofstream(m_folder / "DEMO.BRD") << "";
    std::filesystem::permissions(m_folder / "DEMO.BRD", std::filesystem::perms::none);
    std::ifstream probe(m_folder / "DEMO.BRD");
    // Taking the permissions away does not stop an administrator, nor Windows, where it just marks
    // the file read-only. The probe finds out whether the file can still be opened, and the test
    // is then skipped.
    if (probe) GTEST_SKIP() << "the test runs with rights that read any file";
    const PreviewReading reading = ReadBoardPreview(m_design);
    EXPECT_FALSE(reading.preview);
    EXPECT_EQ(reading.failure, "error: cannot read the board file " + (m_folder / "DEMO.BRD").string());
}

// The follower reads again for a new run or another design, and only then.
TEST_F(BoardPreviewTest, TheFollowerReadsAgainForANewRunOrDesign) {
    PreviewFollower follower;
    // The first call reads although the run number is 0; it finds no files, and that empty reading
    // is kept.
    EXPECT_TRUE(follower.follow(m_design, 0));
    EXPECT_FALSE(follower.reading().preview);
    Run();
    // The files exist by now, but design and run number are the same as before, so the follower
    // keeps the empty reading until it is given number 1.
    EXPECT_FALSE(follower.follow(m_design, 0));
    EXPECT_FALSE(follower.reading().preview);
    EXPECT_TRUE(follower.follow(m_design, 1));
    ASSERT_TRUE(follower.reading().preview);
    const std::string first = follower.reading().preview->svg;
    Run(true);
    // The test supplies the run number itself. The second run was in mils, which changes the
    // picture, so a reading left over from the first run would be noticed.
    EXPECT_TRUE(follower.follow(m_design, 2));
    EXPECT_NE(follower.reading().preview->svg, first);
    // The number stays 2 and the design alone changes, which is enough for a new reading; no pair
    // belongs to OTHER.PCB, so the old preview has to disappear.
    EXPECT_TRUE(follower.follow((m_folder / "OTHER.PCB").string(), 2));
    EXPECT_FALSE(follower.reading().preview);
}

struct ViewerCase {
    const char* name;
    ViewerOutcome outcome;
    const char* secondLine;
};
// Joins the fixture, which supplies the run and its folder, with the parameter of the case.
class ShowPreviewInViewerTest : public BoardPreviewTest, public ::testing::WithParamInterface<ViewerCase> {};
TEST_P(ShowPreviewInViewerTest, WritesThePictureAndSaysWhatCameOfIt) {
    Run();
    testing::MemoryFiles files;
    std::vector<std::string> opened;
    // The lambda notes the path it is handed and returns the case's outcome, so each answer of a
    // viewer can be played through.
    const auto lines = ShowPreviewInViewer(m_design, files, [&](const std::string& path) {
        opened.push_back(path);
        return GetParam().outcome;
    });
    const std::string picture = (m_folder / "board.svg").string();
    // Checked with count first, because the index operator in the next line would add an empty
    // entry for a missing file.
    ASSERT_EQ(files.files.count(picture), 1u);
    EXPECT_EQ(files.files[picture], ReadBoardPreview(m_design).preview->svg);
    EXPECT_EQ(opened, std::vector<std::string>{picture});
    EXPECT_EQ(lines[0], "Picture saved as " + picture);
    EXPECT_EQ(lines[1], GetParam().secondLine);
}
// The picture is written in all three cases. The counts take the second line when the viewer
// opened it; otherwise that line gives the reason.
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

// The pair beside the design compared with the one returned: the picture corvane-check
// --compare --preview draws, one entry a change with the file's name only, each change marked
// at the part's new place in the view of its side (the top seen from above, the bottom from
// below, so mirrored), and the summary of a comparison.
TEST_F(BoardPreviewTest, ComparesThePairBesideTheDesignWithTheReturnedOne) {
    Run();
    const std::string returned = WriteReturnedPair();
    const PreviewReading reading = ReadComparePreview(m_design, returned);
    ASSERT_TRUE(reading.preview) << reading.failure;
    const BoardPreview& preview = *reading.preview;
    EXPECT_TRUE(preview.isComparison());
    EXPECT_EQ(preview.boardPath, returned);
    EXPECT_EQ(preview.libraryPath, (m_folder / "RETURNED.LIB").string());
    EXPECT_EQ(preview.sentBoardPath, (m_folder / "DEMO.BRD").string());

    // Makes the same comparison directly with the reader's own functions, so the expected picture
    // does not come from the function under test. The request names the two board files and leaves
    // the libraries unnamed.
    idfread::CompareRequest request;
    request.returnedBoardPath = returned;
    request.sentBoardPath = preview.sentBoardPath;
    std::ostringstream err;
    const std::optional<idfread::ComparedPairs> pairs = idfread::ReadAndComparePairs(request, err);
    ASSERT_TRUE(pairs) << err.str();
    EXPECT_EQ(preview.svg, idfread::CompareSvg(*pairs));

    // Both pairs are in inch mode: a note each, before the changes.
    ASSERT_EQ(preview.findings.size(), 4u);
    EXPECT_EQ(preview.findings[0].text.rfind("note: The sent board file ", 0), 0u) << preview.findings[0].text;
    EXPECT_FALSE(preview.findings[0].place());
    const PreviewFinding& u1 = preview.findings[2];
    const PreviewFinding& c4 = preview.findings[3];
    EXPECT_EQ(u1.text.rfind("RETURNED.BRD:27: moved: part U1: ", 0), 0u) << u1.text;
    EXPECT_EQ(c4.text.rfind("RETURNED.BRD:49: moved: part C4: ", 0), 0u) << c4.text;
    EXPECT_FALSE(u1.error);
    // The board's outline spans 0 to 3.937008 inch across and 0 to 3.149606 inch up.
    ASSERT_TRUE(u1.onTop);
    EXPECT_FALSE(u1.onBottom);
    // x is measured from the left edge of the view, y from its top edge. The board's y runs
    // upwards and the picture's downwards, so U1 at y 1.574803 lies 3.149606 - 1.574803 = 1.574803
    // below the edge.
    EXPECT_NEAR(u1.onTop->x - preview.topView.x, 1.281102, 1e-6);
    EXPECT_NEAR(u1.onTop->y - preview.topView.y, 3.149606 - 1.574803, 1e-6);
    ASSERT_TRUE(c4.onBottom);
    EXPECT_FALSE(c4.onTop);
    // Seen from below, x is measured from the other side: 3.937008 - 1.281102 = 2.655906. The
    // height is not mirrored and follows the same rule as on top: 3.149606 - 0.984252 = 2.165354.
    EXPECT_NEAR(c4.onBottom->x - preview.bottomView.x, 3.937008 - 1.281102, 1e-6);
    EXPECT_NEAR(c4.onBottom->y - preview.bottomView.y, 3.149606 - 0.984252, 1e-6);
    EXPECT_EQ(preview.summary, "2 changes, 0 errors and 2 warnings in the returned pair");
    // The legend lines make the compare picture taller than the check's.
    EXPECT_GT(preview.picture.height, ReadBoardPreview(m_design).preview->picture.height);
}

// Why there is no comparison, as the window's list says it and as the status lines say it.
struct CompareFailureCase {
    const char* name;
    bool run;               // a run wrote the sent pair first
    const char* returned;   // the returned board file's name in the folder
    const char* failure;    // ReadComparePreview's; "{folder}" stands for the folder
    const char* firstLine;  // ShowComparisonInViewer's
};
class CompareFailureTest : public BoardPreviewTest, public ::testing::WithParamInterface<CompareFailureCase> {
protected:
    std::string WithFolder(std::string text) const {
        // Replaces the first placeholder, whose 8 characters are the length given to replace.
        // Joining the folder with an empty name adds the closing separator, which is why the table
        // writes "{folder}GONE.BRD" with nothing between.
        const std::size_t at = text.find("{folder}");
        if (at != std::string::npos) text.replace(at, 8, (m_folder / "").string());
        return text;
    }
};
TEST_P(CompareFailureTest, SaysWhyAndWritesNothing) {
    if (GetParam().run) Run();
    // The file of this name need not exist; in both cases of the table it is either missing or not
    // yet written.
    const std::string returned = (m_folder / GetParam().returned).string();
    const PreviewReading reading = ReadComparePreview(m_design, returned);
    EXPECT_FALSE(reading.preview);
    EXPECT_EQ(reading.failure, WithFolder(GetParam().failure));
    testing::MemoryFiles files;
    bool opened = false;
    const auto lines = ShowComparisonInViewer(m_design, returned, files, [&](const std::string&) {
        opened = true;
        return ViewerOutcome::opened;
    });
    EXPECT_FALSE(opened);
    EXPECT_TRUE(files.files.empty());
    EXPECT_EQ(lines[0], WithFolder(GetParam().firstLine));
    // The second line exists but stays empty, as there is no comparison to sum up.
    EXPECT_EQ(lines[1], "");
}
// Without a run, neither the sent nor the returned file exists, and the missing sent pair is what
// gets reported, in the same words in both places. With a run, the missing returned file is named,
// after "error:" in the reading and after "No comparison:" in the status line.
INSTANTIATE_TEST_SUITE_P(
    Failures, CompareFailureTest,
    ::testing::Values(CompareFailureCase{"no_sent_pair_yet", false, "DEMO.BRD",
                                         "No comparison yet: Start writes the pair it is compared with.",
                                         "No comparison yet: Start writes the pair it is compared with."},
                      CompareFailureCase{"returned_board_missing", true, "GONE.BRD",
                                         "error: cannot read the board file {folder}GONE.BRD",
                                         "No comparison: cannot read the board file {folder}GONE.BRD"}),
    [](const auto& named) { return std::string(named.param.name); });

TEST_F(BoardPreviewTest, TheComparisonPictureIsWrittenBesideTheFilesAndOpened) {
    Run();
    const std::string returned = WriteReturnedPair();
    testing::MemoryFiles files;
    std::vector<std::string> opened;
    const auto lines = ShowComparisonInViewer(m_design, returned, files, [&](const std::string& path) {
        opened.push_back(path);
        return ViewerOutcome::opened;
    });
    // The name differs from the preview's board.svg, so the two pictures can lie in the same
    // folder without one replacing the other.
    const std::string picture = (m_folder / "compare.svg").string();
    EXPECT_EQ(opened, std::vector<std::string>{picture});
    ASSERT_EQ(files.files.count(picture), 1u);
    // Read afresh from the same two pairs, so the written picture must be the one that the window
    // would show.
    EXPECT_EQ(files.files[picture], ReadComparePreview(m_design, returned).preview->svg);
    EXPECT_EQ(lines[0], "Picture saved as " + picture);
    EXPECT_EQ(lines[1], "2 changes, 0 errors and 2 warnings in the returned pair");
}

}  // namespace
}  // namespace corvane
