// Writing files so that they reach their names only when complete, and a group of files (the
// board and library files) as one unit: every file of the group goes to a temporary file in its
// target's folder, which is flushed and closed, before any of them replaces its target; then
// they replace their targets in order, and when one replacement fails, the files replaced
// before it are put back as they were.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The system's reason when a file operation fails; nothing when it succeeds.
using FileFailure = std::optional<std::string>;

// The file operations that a commit needs, one temporary file open at a time. Tests put a
// fake or a failing wrapper here; DiskFileSeam is the real one.
class FileSeam {
public:
    virtual ~FileSeam() = default;
    // The file that writing to `targetPath` replaces: the path itself or, when it is a symbolic
    // link, the file the link leads to (the link stays as it is).
    virtual std::string resolveTarget(const std::string& targetPath) = 0;
    // True when both paths name one existing file (the same file, not merely the same name).
    virtual bool isSameFile(const std::string& path, const std::string& otherPath) = 0;
    // Creates a new, empty file with an unused name in the folder of `targetPath` and opens it
    // for writing; `temporaryPath` receives its path. When a file is at `targetPath`, the new
    // one gets its permission bits.
    virtual FileFailure createTemporary(const std::string& targetPath, std::string& temporaryPath) = 0;
    // Appends the bytes to the open file.
    virtual FileFailure write(std::string_view bytes) = 0;
    // Flushes the open file to the disk and closes it; it is closed even when this fails.
    virtual FileFailure flushAndClose() = 0;
    // When a file is at `path`, gives it a second, unused name in its folder (`keptPath`), so
    // that it can be put back after `path` is replaced; `keptPath` stays empty when there is
    // no file at `path`.
    virtual FileFailure keep(const std::string& path, std::string& keptPath) = 0;
    // Puts the file at `fromPath` in the place of `toPath`, replacing a file that is there.
    virtual FileFailure rename(const std::string& fromPath, const std::string& toPath) = 0;
    // Deletes the file; a failure is not reported.
    virtual void remove(const std::string& path) = 0;
    // Makes the renames in the folder of `path` durable; a failure is not reported (the files
    // are in place by then).
    virtual void syncFolder(const std::string& path) = 0;
};

// The seam over the operating system's files. Its temporary files and kept copies are noted
// for RemoveTemporaryFiles while they exist.
class DiskFileSeam final : public FileSeam {
public:
    DiskFileSeam() = default;
    ~DiskFileSeam() override;
    DiskFileSeam(const DiskFileSeam&) = delete;
    DiskFileSeam& operator=(const DiskFileSeam&) = delete;

    std::string resolveTarget(const std::string& targetPath) override;
    bool isSameFile(const std::string& path, const std::string& otherPath) override;
    FileFailure createTemporary(const std::string& targetPath, std::string& temporaryPath) override;
    FileFailure write(std::string_view bytes) override;
    FileFailure flushAndClose() override;
    FileFailure keep(const std::string& path, std::string& keptPath) override;
    FileFailure rename(const std::string& fromPath, const std::string& toPath) override;
    void remove(const std::string& path) override;
    void syncFolder(const std::string& path) override;

private:
    int m_descriptor = -1;
};

// Removes every temporary file and kept copy that a DiskFileSeam of this process has on disk
// now. Safe to call from a signal handler.
void RemoveTemporaryFiles() noexcept;

// Files written as one unit. Each `stage` writes one file to its temporary name; `replace`
// then puts them all in place. Temporary files of a group that is not replaced are removed
// when it ends.
class FileGroup {
public:
    explicit FileGroup(FileSeam& files) : m_files(files) {}
    ~FileGroup();
    FileGroup(const FileGroup&) = delete;
    FileGroup& operator=(const FileGroup&) = delete;

    // Writes the bytes to a temporary file for `path`, flushed and closed. On failure returns
    // the system's reason and leaves nothing on disk.
    FileFailure stage(const std::string& path, std::string_view bytes);

    struct ReplaceFailure {
        std::size_t file = 0;  // the staged file that could not replace its target, by order
        std::string reason;
        // Files before it whose old version (or absence) could not be restored: their new
        // version stays. Normally empty.
        std::vector<std::size_t> notRestored;
    };
    // Replaces the targets of the staged files in the order they were staged, with the signals
    // that end a program held until it is done, then makes the folders durable. When one
    // replacement fails, the files replaced before it get their old version back (a file that
    // was not there is removed). Either way no temporary file is left, and the group is empty.
    std::optional<ReplaceFailure> replace();

private:
    struct Staged {
        std::string target;  // the file replaced (a symbolic link's target)
        std::string temporary;
        std::string kept;  // the old version's second name, while it is kept
    };
    void restore(std::size_t count, std::vector<std::size_t>& notRestored);
    void removeLeftovers();

    FileSeam& m_files;
    std::vector<Staged> m_staged;
};

// Writes the bytes as the file at `path`. On failure returns the system's reason; a file that
// was at `path` is then left exactly as it was, and no temporary file remains.
FileFailure CommitFile(FileSeam& files, const std::string& path, std::string_view bytes);

}  // namespace corvane
