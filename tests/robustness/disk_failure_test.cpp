// Disk failures during a whole run, on the real disk: the target is a folder, the folder is
// read-only, a write fails half-way, the flush or the rename fails. Each run ends in its end
// state with one message naming the file and the system's reason; both files that were there
// keep every byte (the pair is one unit) and no temporary file is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>

#include "app/dialogue.h"
#include "base/file_commit.h"
#include "standin/design_loader.h"
#include "standin/standin_library.h"
#include "support/dialogue_harness.h"
#include "support/fake_view.h"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;

const std::string kOldBoard = ".HEADER\r\nthe board file of an earlier run\r\n";
const std::string kOldLibrary = ".HEADER\r\nthe library file of an earlier run\r\n";

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Everything in the folder, each file with its bytes and each folder as "<folder>".
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder)) {
        contents[entry.path().filename().string()] =
            entry.is_directory() ? std::string("<folder>") : ReadBytes(entry.path());
    }
    return contents;
}

// The real disk, with one step failing for one of the two files.
enum class Step { None, Create, WriteHalf, Flush, Rename };

class FaultyDisk final : public FileSeam {
public:
    FaultyDisk(std::string extension, Step step) : m_extension(std::move(extension)), m_step(step) {}

    std::string resolveTarget(const std::string& targetPath) override { return m_disk.resolveTarget(targetPath); }
    bool isSameFile(const std::string& path, const std::string& otherPath) override {
        return m_disk.isSameFile(path, otherPath);
    }
    FileFailure keep(const std::string& path, std::string& keptPath) override { return m_disk.keep(path, keptPath); }
    void syncFolder(const std::string& path) override { m_disk.syncFolder(path); }
    FileFailure createTemporary(const std::string& targetPath, std::string& temporaryPath) override {
        m_failing = targetPath.size() >= m_extension.size() &&
                    targetPath.compare(targetPath.size() - m_extension.size(), m_extension.size(), m_extension) == 0;
        if (failsAt(Step::Create)) return FileFailure(kPermissionDenied);
        return m_disk.createTemporary(targetPath, temporaryPath);
    }
    FileFailure write(std::string_view bytes) override {
        if (!failsAt(Step::WriteHalf)) return m_disk.write(bytes);
        m_disk.write(bytes.substr(0, bytes.size() / 2));
        return kReason;
    }
    FileFailure flushAndClose() override {
        FileFailure failure = m_disk.flushAndClose();
        return failsAt(Step::Flush) ? FileFailure(kReason) : failure;
    }
    FileFailure rename(const std::string& fromPath, const std::string& toPath) override {
        // The renames come after every temporary file is written: the failing file is the one
        // renamed to.
        m_failing = toPath.size() >= m_extension.size() &&
                    toPath.compare(toPath.size() - m_extension.size(), m_extension.size(), m_extension) == 0;
        return failsAt(Step::Rename) ? FileFailure(kReason) : m_disk.rename(fromPath, toPath);
    }
    void remove(const std::string& path) override { m_disk.remove(path); }

    static constexpr const char* kReason = "No space left on device";
    // What creating a file in a read-only folder answers, for users whom the folder's mode
    // does not stop (an administrator).
    static constexpr const char* kPermissionDenied = "Permission denied";

private:
    bool failsAt(Step step) const { return m_failing && m_step == step; }

    std::string m_extension;
    Step m_step;
    bool m_failing = false;
    DiskFileSeam m_disk;
};

enum class Obstacle { None, BoardIsAFolder, LibraryIsAFolder, ReadOnlyFolder };

struct DiskCase {
    const char* name;
    Obstacle obstacle;
    const char* failingFile;  // "BRD" or "LIB", for a failing step
    Step step;
    const char* failingKind;  // "board" or "library": the file the message names
    const char* reason;       // the system's reason in the message
};

void PrintTo(const DiskCase& c, std::ostream* out) { *out << c.name; }

class DiskFailure : public ::testing::TestWithParam<DiskCase> {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() / ("corvane-disk-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_folder);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_folder, ignored);
    }

    std::string design() const {
        // A Windows path's backslashes are escapes in JSON.
        std::string designFile;
        for (const char c : (m_folder / "DEMO.PCB").string()) {
            if (c == '\\') designFile += '\\';
            designFile += c;
        }
        return R"({"designFile": ")" + designFile + R"(",
          "layers": [{"id": 3, "name": "BOARD"}],
          "padStyles": [{"id": 1, "name": "P:MTG", "holeDiameter": 320040}],
          "items": [
            {"type": "line", "layer": 3, "start": [0, 0], "end": [5000000, 0]},
            {"type": "line", "layer": 3, "start": [5000000, 0], "end": [5000000, 3000000]},
            {"type": "line", "layer": 3, "start": [5000000, 3000000], "end": [0, 3000000]},
            {"type": "line", "layer": 3, "start": [0, 3000000], "end": [0, 0]},
            {"type": "pad", "style": 1, "at": [400000, 400000], "pin": 0}],
          "components": [{"refDes": "U1", "type": "7400", "pattern": "DIP14", "at": [1000000, 1000000],
                          "pads": [{"style": 1, "at": [1000000, 1000000], "pin": 1}]}]})";
    }

    fs::path m_folder;
};

TEST_P(DiskFailure, ReportsTheFileAndKeepsWhatWasThere) {
    const DiskCase& c = GetParam();
    const fs::path board = m_folder / "DEMO.BRD";
    const fs::path library = m_folder / "DEMO.LIB";
    if (c.obstacle == Obstacle::BoardIsAFolder) {
        fs::create_directory(board);
    } else {
        WriteBytes(board, kOldBoard);
    }
    if (c.obstacle == Obstacle::LibraryIsAFolder) {
        fs::create_directory(library);
    } else {
        WriteBytes(library, kOldLibrary);
    }
    if (c.obstacle == Obstacle::ReadOnlyFolder) {
        fs::permissions(m_folder, fs::perms::owner_read | fs::perms::owner_exec);
        std::ofstream probe(m_folder / "probe");
        if (probe) {
            probe.close();
            fs::remove(m_folder / "probe");
            GTEST_SKIP() << "this user can write into read-only folders";
        }
    }
    const std::map<std::string, std::string> before = Contents(m_folder);

    StandinLibrary standin(ParseDesignDescription(design(), "disk.json"));
    FaultyDisk disk(c.failingFile ? c.failingFile : "", c.step);
    FakeView view;
    Dialogue dialogue(DialogueEnvironment{standin, disk, FixedClock}, view);
    dialogue.Load();
    dialogue.Activate();
    dialogue.StartClick();

    const std::string failingPath = (std::string(c.failingKind) == "board" ? board : library).string();
    EXPECT_EQ(view.boxTexts(), std::vector<std::string>{"Could not write the " + std::string(c.failingKind) + " file " +
                                                        failingPath + ": " + c.reason});

    // The pair is one unit: whichever file fails, both keep what they were. The board's status
    // line is set only when the library file is the one failing, as it always was.
    EXPECT_EQ(Contents(m_folder), before);
    const DialogueState& state = dialogue.state();
    const bool libraryFails = std::string(c.failingKind) == "library";
    EXPECT_EQ(state.status[0].rfind("Board file saved as ", 0) == 0, libraryFails) << state.status[0];
    EXPECT_NE(state.status[1].rfind("Library file saved as ", 0), 0u) << state.status[1];
    EXPECT_FALSE(dialogue.lastWrite().boardWritten);
    EXPECT_FALSE(dialogue.lastWrite().libraryWritten);

    // The run's end state, and the program still running.
    EXPECT_EQ(state.tag, "False");
    EXPECT_EQ(state.windowPointer, MousePointer::Default);
    EXPECT_FALSE(state.timerEnabled);
    EXPECT_FALSE(view.timerEnabled);
    EXPECT_FALSE(state.cmdStartEnabled);
    EXPECT_FALSE(state.ended);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, DiskFailure,
    ::testing::Values(
        DiskCase{"board_target_is_a_folder", Obstacle::BoardIsAFolder, nullptr, Step::None, "board", "Is a directory"},
        DiskCase{"library_target_is_a_folder", Obstacle::LibraryIsAFolder, nullptr, Step::None, "library",
                 "Is a directory"},
        DiskCase{"read_only_folder", Obstacle::ReadOnlyFolder, nullptr, Step::None, "board", "Permission denied"},
        DiskCase{"read_only_folder_refuses_the_board_file", Obstacle::None, "BRD", Step::Create, "board",
                 FaultyDisk::kPermissionDenied},
        DiskCase{"read_only_folder_refuses_the_library_file", Obstacle::None, "LIB", Step::Create, "library",
                 FaultyDisk::kPermissionDenied},
        DiskCase{"board_write_fails_half_way", Obstacle::None, "BRD", Step::WriteHalf, "board", FaultyDisk::kReason},
        DiskCase{"board_flush_fails", Obstacle::None, "BRD", Step::Flush, "board", FaultyDisk::kReason},
        DiskCase{"board_rename_fails", Obstacle::None, "BRD", Step::Rename, "board", FaultyDisk::kReason},
        DiskCase{"library_write_fails_half_way", Obstacle::None, "LIB", Step::WriteHalf, "library",
                 FaultyDisk::kReason},
        DiskCase{"library_rename_fails", Obstacle::None, "LIB", Step::Rename, "library", FaultyDisk::kReason}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace corvane::testing
