// Opening a design file: the reader is chosen by the content, not by the file's name.
#include "standin/load_design.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "standin/design_loader.h"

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
