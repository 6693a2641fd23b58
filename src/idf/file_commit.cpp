/*
 * Replaces a file through a temporary one. CommitFile sets the order of the steps: create, write,
 * flush and close, rename; each step after the first removes the temporary file when it fails.
 * DiskFileSeam carries them out with descriptor calls and std::filesystem, and m_descriptor, -1
 * when nothing is open, links the first three.
 */
#include "idf/file_commit.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace corvane {
namespace {

#ifdef _WIN32
// Without this flag Windows would turn each LF into CR LF, and text that already ends its lines in
// CR LF would get CR CR LF.
constexpr int kBinaryMode = O_BINARY;
int FlushToDisk(int descriptor) { return _commit(descriptor); }
#else
constexpr int kBinaryMode = 0;
int FlushToDisk(int descriptor) { return ::fsync(descriptor); }
#endif

std::string Reason(int error) { return std::generic_category().message(error); }

}  // namespace

DiskFileSeam::~DiskFileSeam() {
    // Covers an object destroyed between createTemporary and flushAndClose; the file itself stays
    // on the disk.
    if (m_descriptor >= 0) ::close(m_descriptor);
}

FileFailure DiskFileSeam::createTemporary(const std::string& targetPath, std::string& temporaryPath) {
    // The target's own name with a suffix keeps the file in the target's folder; the suffix
    // varies with the clock so that a file left by a crash does not block the next run.
    static unsigned counter = 0;
    const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Starts as EEXIST to enter the loop. Only a taken name is tried again; another error ends the
    // loop and is reported.
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        // 7919 shares no factor with 1000000, so the attempts of one call get different suffixes.
        // Ticks 5 and counter 1 give ".tmp7924".
        const unsigned long long suffix = (ticks + ++counter * 7919ULL) % 1000000ULL;
        const std::string candidate = targetPath + ".tmp" + std::to_string(suffix);
        // O_EXCL makes the test for an existing file and the creation one step, so another
        // program's file is never opened here.
        const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | kBinaryMode, 0666);
        if (descriptor >= 0) {
            m_descriptor = descriptor;
            temporaryPath = candidate;
            return std::nullopt;
        }
        error = errno;
    }
    return Reason(error);
}

FileFailure DiskFileSeam::write(std::string_view bytes) {
    while (!bytes.empty()) {
        // At most 1 GiB per call, which every platform's write accepts.
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), std::size_t{1} << 30));
        const auto written = ::write(m_descriptor, bytes.data(), chunk);
        if (written < 0) {
            if (errno == EINTR) continue;
            return Reason(errno);
        }
        // A write may take fewer bytes than asked; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

FileFailure DiskFileSeam::flushAndClose() {
    const int descriptor = m_descriptor;
    // Cleared before closing, so the destructor cannot close a number that the system may have
    // given out again.
    m_descriptor = -1;
    int error = 0;
    if (FlushToDisk(descriptor) != 0) error = errno;
    // Runs even after a failed flush, but the first error is the one kept.
    if (::close(descriptor) != 0 && error == 0) error = errno;
    return error == 0 ? std::nullopt : FileFailure(Reason(error));
}

FileFailure DiskFileSeam::rename(const std::string& fromPath, const std::string& toPath) {
    std::error_code error;
    std::filesystem::rename(fromPath, toPath, error);
    return error ? FileFailure(error.message()) : std::nullopt;
}

void DiskFileSeam::remove(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

FileFailure CommitFile(FileSeam& files, const std::string& path, std::string_view bytes) {
    std::string temporaryPath;
    if (FileFailure failure = files.createTemporary(path, temporaryPath)) return failure;
    if (FileFailure failure = files.write(bytes)) {
        // Its result is dropped so that the write's reason is returned. It must precede the
        // removal, since Windows does not delete a file that is still open this way.
        files.flushAndClose();
        files.remove(temporaryPath);
        return failure;
    }
    if (FileFailure failure = files.flushAndClose()) {
        files.remove(temporaryPath);
        return failure;
    }
    if (FileFailure failure = files.rename(temporaryPath, path)) {
        files.remove(temporaryPath);
        return failure;
    }
    return std::nullopt;
}

}  // namespace corvane
