// Opening a design file: the reader is chosen by the content, not by the file's name.
#include "standin/load_design.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "standin/design_loader.h"
#include "support/recording_reporter.h"

namespace corvane {
namespace {

class LoadDesignTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("corvane_load_design_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string write(const std::string& name, const std::string& text) {
        const std::string path = (m_folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::filesystem::path m_folder;
};

TEST_F(LoadDesignTest, ReadsABoardWhateverItsName) {
    const std::string path = write("board.json",
                                   "\n  (kicad_pcb (version 20211014) (layers (44 \"Edge.Cuts\" user))\n"
                                   "  (gr_line (start 0 0) (end 10 0) (layer \"Edge.Cuts\")))\n");
    const Design design = LoadDesign(path);
    EXPECT_EQ(design.designFile, path);
    ASSERT_EQ(design.layers.size(), 2u);
    EXPECT_EQ(design.layers[0].name, "BOARD");
    EXPECT_EQ(design.layers[1].name, "MFGATTR");
}

TEST_F(LoadDesignTest, ReadsADescriptionWhateverItsName) {
    const std::string path = write("board.kicad_pcb", R"({"layers": [{"id": 3, "name": "BOARD"}]})");
    const Design design = LoadDesign(path);
    ASSERT_EQ(design.layers.size(), 1u);
    EXPECT_EQ(design.layers[0].id, 3);
}

TEST_F(LoadDesignTest, NamesTheFileItCannotRead) {
    const std::string path = (m_folder / "missing.kicad_pcb").string();
    try {
        LoadDesign(path);
        FAIL() << "read";
    } catch (const DesignError& e) {
        EXPECT_EQ(std::string(e.what()), path + ": cannot read: No such file or directory");
    }
}

// A board's notices go to the reporter as notes, its heights summary after them; nothing is
// written anywhere else.
TEST_F(LoadDesignTest, ReportsABoardsNoticesThenItsHeightsSummary) {
    const std::string path =
        write("board.kicad_pcb",
              "(kicad_pcb (version 20211014) (layers (0 \"F.Cu\" signal))\n"
              "  (footprint \"Local:Box\" (layer \"F.Cu\") (at 5 5) (property \"Reference\" \"U1\")))\n");
    testing::RecordingReporter reporter;
    const Design design = LoadDesign(path, {}, &reporter);
    ASSERT_FALSE(design.notices.empty());
    ASSERT_EQ(reporter.entries.size(), design.notices.size() + 1);
    for (std::size_t i = 0; i < design.notices.size(); ++i) {
        EXPECT_EQ(reporter.entries[i], (testing::RecordingReporter::Entry{Severity::info, design.notices[i]}));
    }
    EXPECT_EQ(reporter.entries.back(), (testing::RecordingReporter::Entry{Severity::info, design.heightSummary}));
    EXPECT_NE(design.heightSummary.find("heights of 1 footprint:"), std::string::npos) << design.heightSummary;
}

// The notes of a design come before its selection is refused: the person reads both.
TEST_F(LoadDesignTest, ReportsTheNotesOfADesignWhoseSelectionIsRefused) {
    const std::string path = write("board.json", R"({"selection": [{"component": "U1"}, {"component": "U1"}],
        "components": [{"refDes": "U1", "type": "T", "pattern": "P", "at": [0, 0]}]})");
    KicadHeightOptions heights;
    heights.heightsTablePath = "heights.csv";
    testing::RecordingReporter reporter;
    EXPECT_THROW(LoadDesign(path, heights, &reporter), DesignError);
    EXPECT_EQ(
        reporter.Texts(Severity::info),
        std::vector<std::string>{path + ": a design description gives its heights in COMPONENTHEIGHT attributes; "
                                        "--model-path and --heights apply to KiCad boards only and are passed over"});
}

// A file far larger than the 32-bit build can hold in memory is refused before it is read, with
// a message; the 64-bit build reads it (and here fails on its content). The files are sparse.
struct TooLargeCase {
    const char* name;
    const char* start;
    std::uintmax_t mebibytes;
    const char* message;  // on a 32-bit build
};

void PrintTo(const TooLargeCase& c, std::ostream* out) { *out << c.name; }

class LoadDesignTooLarge : public LoadDesignTest, public ::testing::WithParamInterface<TooLargeCase> {};

TEST_P(LoadDesignTooLarge, IsRefusedBeforeReadingOnA32BitBuild) {
    if (sizeof(void*) > 4) GTEST_SKIP() << "a 64-bit build has the address space";
    const TooLargeCase& c = GetParam();
    const std::string path = write("large", c.start);
    std::filesystem::resize_file(path, c.mebibytes * 1024 * 1024);
    try {
        LoadDesign(path);
        FAIL() << "read";
    } catch (const DesignError& e) {
        EXPECT_EQ(std::string(e.what()), path + ": too large for the 32-bit build: " + c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadDesignTooLarge,
    ::testing::Values(TooLargeCase{"description", "  {\"layers\": [", 1100,
                                   "1100 MiB, where a design description of up to 768 MiB fits in its 2 GB of memory"},
                      TooLargeCase{"kicad_board", "\n(kicad_pcb (version 20211014)", 300,
                                   "300 MiB, where a KiCad board of up to 256 MiB fits in its 2 GB of memory"}),
    [](const ::testing::TestParamInfo<TooLargeCase>& param) { return std::string(param.param.name); });

TEST(IsSexprText, LooksAtTheFirstCharacterAfterWhiteSpace) {
    EXPECT_TRUE(IsSexprText("(kicad_pcb)"));
    EXPECT_TRUE(IsSexprText(" \r\n\t("));
    EXPECT_FALSE(IsSexprText("{}"));
    EXPECT_FALSE(IsSexprText("   "));
    EXPECT_FALSE(IsSexprText(""));
}

}  // namespace
}  // namespace corvane
