// Writing a file so that it reaches its name only when complete: the bytes go to a temporary
// file in the target's folder, which is flushed, closed and then renamed over the target.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The system's reason when a file operation fails; nothing when it succeeds.
using FileFailure = std::optional<std::string>;

// The file operations that a commit needs, one temporary file open at a time. Tests put a
// fake or a failing wrapper here; DiskFileSeam is the real one.
class FileSeam {
public:
    virtual ~FileSeam() = default;
    // Creates a new, empty file with an unused name in the folder of `targetPath` and opens it
    // for writing; `temporaryPath` receives its path.
    virtual FileFailure createTemporary(const std::string& targetPath, std::string& temporaryPath) = 0;
    // Appends the bytes to the open file.
    virtual FileFailure write(std::string_view bytes) = 0;
    // Flushes the open file to the disk and closes it; it is closed even when this fails.
    virtual FileFailure flushAndClose() = 0;
    // Puts the file at `fromPath` in the place of `toPath`, replacing a file that is there.
    virtual FileFailure rename(const std::string& fromPath, const std::string& toPath) = 0;
    // Deletes the file; a failure is not reported.
    virtual void remove(const std::string& path) = 0;
};

// The seam over the operating system's files.
class DiskFileSeam final : public FileSeam {
public:
    DiskFileSeam() = default;
    ~DiskFileSeam() override;
    DiskFileSeam(const DiskFileSeam&) = delete;
    DiskFileSeam& operator=(const DiskFileSeam&) = delete;

    FileFailure createTemporary(const std::string& targetPath, std::string& temporaryPath) override;
    FileFailure write(std::string_view bytes) override;
    FileFailure flushAndClose() override;
    FileFailure rename(const std::string& fromPath, const std::string& toPath) override;
    void remove(const std::string& path) override;

private:
    int m_descriptor = -1;
};

// Writes the bytes as the file at `path`. On failure returns the system's reason; a file that
// was at `path` is then left exactly as it was, and no temporary file remains.
FileFailure CommitFile(FileSeam& files, const std::string& path, std::string_view bytes);

}  // namespace corvane
