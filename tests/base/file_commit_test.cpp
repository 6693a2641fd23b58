/*
 * Writes files so that a target holds either its old bytes or all of the new ones. The tests work
 * on real folders: CommitFile handles one file through a FileSeam, and FileGroup first stages
 * several files and then replaces them together. Two further seams pass their calls on to the real
 * disk but make a chosen step fail. After a commit the tests compare the bytes and usually the
 * folder's entries too, since a forgotten temporary file would show there.
 */
#include "base/file_commit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF from being translated on Windows. A file that can't be opened gives an
// empty string, not an error.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opening the stream this way empties an existing file first. The bytes are on their way to the
// system when the stream closes at the end of the function.
void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Lists names only and doesn't go into subfolders. Comparing the whole set finds a leftover file
// whatever its name is.
std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// CR LF line ends and a NUL byte: the file must hold exactly these bytes.
const std::string kNewBytes = std::string(".HEADER\r\nboard\0file\r\n", 22) + std::string(5000, 'x');
// Differs from kNewBytes in content and length, so a test can tell which version survived.
const std::string kOldBytes = "old file\r\nkept as it was\r\n";

class CommitFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test and per process, so parallel runs never share one.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name keep the tests of one process apart; the random number does so for
        // processes running at the same time.
        std::string name = std::string("corvane-commit-") + info->test_suite_name() + "-" + info->name() + "-" +
                           std::to_string(std::random_device{}());
        // Parameterised tests have slashes in their names, such as Steps/CommitFileFailureTest,
        // and each would otherwise become a level of subfolders.
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        m_folder = fs::temp_directory_path() / name;
        fs::create_directories(m_folder);
    }
    void TearDown() override {
        std::error_code ignored;
        // The read-only test takes the write permission away, and without it the folder's entries
        // couldn't be deleted. The error codes are ignored, so cleaning up never throws.
        fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_folder, ignored);
    }
    std::string target() const { return (m_folder / "DEMO.BRD").string(); }

    fs::path m_folder;
    DiskFileSeam m_disk;
};

TEST_F(CommitFileTest, WritesANewFileByteForByte) {
    EXPECT_EQ(CommitFile(m_disk, target(), kNewBytes), std::nullopt);
    EXPECT_EQ(ReadBytes(target()), kNewBytes);
    EXPECT_EQ(Entries(m_folder), std::set<std::string>{"DEMO.BRD"});
}

TEST_F(CommitFileTest, ReplacesAnExistingFile) {
    // The old file is much longer than the new text, so bytes left over from it would show in the
    // comparison.
    WriteBytes(target(), std::string(20000, 'o'));
    EXPECT_EQ(CommitFile(m_disk, target(), "short\r\n"), std::nullopt);
    EXPECT_EQ(ReadBytes(target()), "short\r\n");
    EXPECT_EQ(Entries(m_folder), std::set<std::string>{"DEMO.BRD"});
}

TEST_F(CommitFileTest, TargetThatIsAFolderStaysAndNothingIsLeft) {
    fs::create_directory(target());
    // A file inside makes the folder non-empty, and its bytes prove afterwards that the folder
    // wasn't emptied or replaced.
    WriteBytes(fs::path(target()) / "inside", kOldBytes);
    const FileFailure failure = CommitFile(m_disk, target(), kNewBytes);
    ASSERT_TRUE(failure.has_value());
    // Only some reason is required here, not a fixed text, because its wording depends on the
    // system.
    EXPECT_FALSE(failure->empty());
    EXPECT_TRUE(fs::is_directory(target()));
    EXPECT_EQ(ReadBytes(fs::path(target()) / "inside"), kOldBytes);
    EXPECT_EQ(Entries(m_folder), std::set<std::string>{"DEMO.BRD"});
}

TEST_F(CommitFileTest, MissingFolderGivesTheSystemsReason) {
    const std::string path = (m_folder / "missing" / "DEMO.BRD").string();
    EXPECT_EQ(CommitFile(m_disk, path, kNewBytes), FileFailure("No such file or directory"));
    // The missing folder isn't created on the way.
    EXPECT_TRUE(Entries(m_folder).empty());
}

TEST_F(CommitFileTest, FolderThatIsAFileGivesTheSystemsReason) {
    // A plain file stands where the path needs a folder, so nothing can be created below it.
    WriteBytes(m_folder / "plain", kOldBytes);
    const std::string path = (m_folder / "plain" / "DEMO.BRD").string();
#ifdef _WIN32
    const char* const reason = "No such file or directory";  // Windows has no reason of its own for it
#else
    const char* const reason = "Not a directory";
#endif
    EXPECT_EQ(CommitFile(m_disk, path, kNewBytes), FileFailure(reason));
    EXPECT_EQ(ReadBytes(m_folder / "plain"), kOldBytes);
    EXPECT_EQ(Entries(m_folder), std::set<std::string>{"plain"});
}

TEST_F(CommitFileTest, ReadOnlyFolderKeepsTheOldFile) {
    WriteBytes(target(), kOldBytes);
    // Replaces all permission bits. Without write permission no entry can be added or renamed,
    // while read and execute still let the test list the folder and read the file.
    fs::permissions(m_folder, fs::perms::owner_read | fs::perms::owner_exec);
    {
        // An administrator may write anyway; then there is nothing to test here.
        std::ofstream probe(m_folder / "probe");
        if (probe) {
            probe.close();
            // The probe is removed before the skip, which leaves the test at once.
            fs::remove(m_folder / "probe");
            GTEST_SKIP() << "this user can write into read-only folders";
        }
    }
    EXPECT_EQ(CommitFile(m_disk, target(), kNewBytes), FileFailure("Permission denied"));
    EXPECT_EQ(ReadBytes(target()), kOldBytes);
    EXPECT_EQ(Entries(m_folder), std::set<std::string>{"DEMO.BRD"});
}

// The real disk with one operation made to fail; a failing write first writes half the bytes.
enum class FailingStep { Create, Write, Flush, Rename };

// Passes each call to the real disk except for the chosen step, so the cleaning up after a failure
// is done on real files.
class FailingDisk final : public FileSeam {
public:
    explicit FailingDisk(FailingStep step) : m_step(step) {}

    std::string resolveTarget(const std::string& targetPath) override { return m_disk.resolveTarget(targetPath); }
    bool isSameFile(const std::string& path, const std::string& otherPath) override {
        return m_disk.isSameFile(path, otherPath);
    }
    FileFailure keep(const std::string& path, std::string& keptPath) override { return m_disk.keep(path, keptPath); }
    void syncFolder(const std::string& path) override { m_disk.syncFolder(path); }
    FileFailure createTemporary(const std::string& targetPath, std::string& temporaryPath) override {
        // Returns before the disk is touched: there is no temporary file, and m_temporaryPath
        // stays empty.
        if (m_step == FailingStep::Create) return kReason;
        FileFailure failure = m_disk.createTemporary(targetPath, temporaryPath);
        // Kept so that the test can check in which folder the temporary file lay.
        m_temporaryPath = temporaryPath;
        return failure;
    }
    FileFailure write(std::string_view bytes) override {
        if (m_step != FailingStep::Write) return m_disk.write(bytes);
        // Half of the bytes really reach the temporary file, as on a disk that fills up: 2511 of
        // the 5022 in kNewBytes. The result of this write is dropped in favour of the fixed
        // reason.
        m_disk.write(bytes.substr(0, bytes.size() / 2));
        return kReason;
    }
    FileFailure flushAndClose() override {
        // The file is really closed even when the step is to fail; Windows normally refuses to
        // delete a file that is still open.
        FileFailure failure = m_disk.flushAndClose();
        return m_step == FailingStep::Flush ? kReason : failure;
    }
    FileFailure rename(const std::string& fromPath, const std::string& toPath) override {
        // The failing rename does nothing at all, so the complete temporary file is still there
        // and the caller has to remove it.
        return m_step == FailingStep::Rename ? kReason : m_disk.rename(fromPath, toPath);
    }
    void remove(const std::string& path) override { m_disk.remove(path); }

    static constexpr const char* kReason = "No space left on device";
    std::string m_temporaryPath;

private:
    FailingStep m_step;
    DiskFileSeam m_disk;
};

struct FailureCase {
    const char* name;
    FailingStep step;
};

// CommitFileTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CommitFileFailureTest : public CommitFileTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CommitFileFailureTest, ExistingFileSurvivesAndNoTemporaryFileRemains) {
    WriteBytes(target(), kOldBytes);
    FailingDisk files(GetParam().step);
    // The reason must come back unchanged, whichever step failed.
    EXPECT_EQ(CommitFile(files, target(), kNewBytes), FileFailure(FailingDisk::kReason));
    EXPECT_EQ(ReadBytes(target()), kOldBytes);
    EXPECT_EQ(Entries(m_folder), std::set<std::string>{"DEMO.BRD"});
    if (GetParam().step != FailingStep::Create) {
        // The temporary file lay in the target's folder.
        EXPECT_EQ(fs::path(files.m_temporaryPath).parent_path(), m_folder);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, CommitFileFailureTest,
                         ::testing::Values(FailureCase{"create", FailingStep::Create},
                                           FailureCase{"write_midway", FailingStep::Write},
                                           FailureCase{"flush", FailingStep::Flush},
                                           FailureCase{"rename", FailingStep::Rename}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

#ifndef _WIN32
TEST_F(CommitFileTest, AReplacedFileKeepsItsPermissionBits) {
    WriteBytes(target(), kOldBytes);
    // These bits are 0640. The replacing file is a new one, so it has them only if they are
    // carried over from the old file.
    fs::permissions(target(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(CommitFile(m_disk, target(), kNewBytes), std::nullopt);
    EXPECT_EQ(ReadBytes(target()), kNewBytes);
    EXPECT_EQ(fs::status(target()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The link stays a link, and the file it leads to (in another folder) gets the bytes.
TEST_F(CommitFileTest, ASymbolicLinkIsFollowedAndStays) {
    fs::create_directory(m_folder / "elsewhere");
    const fs::path real = m_folder / "elsewhere" / "real.BRD";
    WriteBytes(real, kOldBytes);
    // The link is relative and resolves from the folder it lies in, not from the process's working
    // folder.
    fs::create_symlink(fs::path("elsewhere") / "real.BRD", target());
    EXPECT_EQ(CommitFile(m_disk, target(), kNewBytes), std::nullopt);
    // A rename onto the link's own path would have put a plain file in its place.
    EXPECT_TRUE(fs::is_symlink(target()));
    EXPECT_EQ(ReadBytes(real), kNewBytes);
    // The linked file's folder must hold no leftover temporary file either.
    EXPECT_EQ(Entries(m_folder / "elsewhere"), std::set<std::string>{"real.BRD"});
}
#endif

// A group of two on the real disk, the second rename failing: the first file gets its old
// version back (or is removed when it had none) and nothing else is left.
class SecondRenameFails final : public FileSeam {
public:
    std::string resolveTarget(const std::string& path) override { return m_disk.resolveTarget(path); }
    bool isSameFile(const std::string& a, const std::string& b) override { return m_disk.isSameFile(a, b); }
    FileFailure createTemporary(const std::string& target, std::string& temporary) override {
        return m_disk.createTemporary(target, temporary);
    }
    FileFailure write(std::string_view bytes) override { return m_disk.write(bytes); }
    FileFailure flushAndClose() override { return m_disk.flushAndClose(); }
    FileFailure keep(const std::string& path, std::string& kept) override { return m_disk.keep(path, kept); }
    FileFailure rename(const std::string& from, const std::string& to) override {
        // Only the second rename fails. The count goes on, so the third and later ones reach the
        // disk again and can be used to put the old version back.
        return ++m_renames == 2 ? FileFailure("No space left on device") : m_disk.rename(from, to);
    }
    void remove(const std::string& path) override { m_disk.remove(path); }
    void syncFolder(const std::string& path) override { m_disk.syncFolder(path); }

private:
    int m_renames = 0;
    DiskFileSeam m_disk;
};

struct GroupCase {
    const char* name;
    // False means that neither target exists beforehand, so undoing the first replacement means
    // deleting that file.
    bool oldPair;
};

class FileGroupTest : public CommitFileTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(FileGroupTest, ASecondFileThatCannotReplaceItsTargetPutsTheFirstBack) {
    const fs::path board = m_folder / "DEMO.BRD";
    const fs::path library = m_folder / "DEMO.LIB";
    if (GetParam().oldPair) {
        WriteBytes(board, kOldBytes);
        WriteBytes(library, "old library\r\n");
    }
    // Declared before the group, so it is destroyed after it.
    SecondRenameFails files;
    FileGroup group(files);
    // Both files are staged before either target is replaced, so a failure to write would come up
    // while the old pair is still complete.
    ASSERT_EQ(group.stage(board.string(), kNewBytes), std::nullopt);
    ASSERT_EQ(group.stage(library.string(), kNewBytes), std::nullopt);
    const auto failure = group.replace();
    ASSERT_TRUE(failure.has_value());
    // Files count from 0 in the order of staging, so 1 is the library.
    EXPECT_EQ(failure->file, 1u);
    EXPECT_EQ(failure->reason, "No space left on device");
    // Would name the files whose old version couldn't be put back; here the undo succeeds
    // completely.
    EXPECT_TRUE(failure->notRestored.empty());
    if (GetParam().oldPair) {
        EXPECT_EQ(ReadBytes(board), kOldBytes);
        EXPECT_EQ(ReadBytes(library), "old library\r\n");
        EXPECT_EQ(Entries(m_folder), (std::set<std::string>{"DEMO.BRD", "DEMO.LIB"}));
    } else {
        // Neither the new board file nor a temporary or kept copy may remain.
        EXPECT_TRUE(Entries(m_folder).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, FileGroupTest,
                         ::testing::Values(GroupCase{"old_pair", true}, GroupCase{"no_old_pair", false}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace corvane
