#include "base/file_commit.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace corvane {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr int kBinaryMode = O_BINARY;
int FlushToDisk(int descriptor) { return _commit(descriptor); }
#else
constexpr int kBinaryMode = 0;
int FlushToDisk(int descriptor) { return ::fsync(descriptor); }
#endif

std::string Reason(int error) { return std::generic_category().message(error); }

// The temporary files and kept copies on disk now, in fixed slots that a signal handler can
// read without allocating. A path too long for a slot, or one more than the slots hold, is not
// noted (a run has at most three at once).
struct NotedPath {
    std::atomic<bool> used{false};
    char path[4096] = {};
};
std::array<NotedPath, 8> g_noted;

void Note(const std::string& path) {
    if (path.size() >= sizeof(NotedPath::path)) return;
    for (NotedPath& slot : g_noted) {
        if (slot.used.load()) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.used.store(true);
        return;
    }
}

void Forget(const std::string& path) {
    for (NotedPath& slot : g_noted) {
        if (slot.used.load() && path == slot.path) slot.used.store(false);
    }
}

// While one lives, SIGINT, SIGTERM and SIGHUP wait: the replacements of a group are not cut in
// two by a program that ends on them.
class SignalsHeld {
public:
#ifdef _WIN32
    SignalsHeld() = default;
#else
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGINT);
        sigaddset(&held, SIGTERM);
        sigaddset(&held, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &held, &m_before);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_before, nullptr); }

private:
    sigset_t m_before;
#endif
};

// The target's own name with a suffix keeps the file in the target's folder; the suffix
// varies with the clock so that a file left by a crash does not block the next run. `make`
// tries one name and returns 0 or the system's error; EEXIST tries the next name.
template <typename Make>
FileFailure MakeUnusedName(const std::string& targetPath, std::string& madePath, Make make) {
    static unsigned counter = 0;
    const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        const unsigned long long suffix = (ticks + ++counter * 7919ULL) % 1000000ULL;
        const std::string candidate = targetPath + ".tmp" + std::to_string(suffix);
        // A signal handler that came between the making and the noting would leave the file.
        [[maybe_unused]] const SignalsHeld held;
        error = make(candidate);
        if (error == 0) {
            madePath = candidate;
            Note(candidate);
            return std::nullopt;
        }
    }
    return Reason(error);
}

}  // namespace

void RemoveTemporaryFiles() noexcept {
    for (NotedPath& slot : g_noted) {
        if (slot.used.load()) std::remove(slot.path);
    }
}

DiskFileSeam::~DiskFileSeam() {
    if (m_descriptor >= 0) ::close(m_descriptor);
}

std::string DiskFileSeam::resolveTarget(const std::string& targetPath) {
    // A chain of links is followed as the system follows it, up to its own limit of 40.
    fs::path path = targetPath;
    for (int link = 0; link < 40; ++link) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) break;
        const fs::path leadsTo = fs::read_symlink(path, error);
        if (error) break;
        path = leadsTo.is_absolute() ? leadsTo : path.parent_path() / leadsTo;
    }
    return path.string();
}

bool DiskFileSeam::isSameFile(const std::string& path, const std::string& otherPath) {
    std::error_code error;
    return fs::equivalent(path, otherPath, error) && !error;
}

FileFailure DiskFileSeam::createTemporary(const std::string& targetPath, std::string& temporaryPath) {
    return MakeUnusedName(targetPath, temporaryPath, [&](const std::string& candidate) {
        const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | kBinaryMode, 0666);
        if (descriptor < 0) return errno;
        m_descriptor = descriptor;
#ifndef _WIN32
        // The file that is replaced keeps its permission bits.
        struct stat old {};
        if (::stat(targetPath.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(descriptor, old.st_mode & 07777);
#endif
        return 0;
    });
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
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

FileFailure DiskFileSeam::flushAndClose() {
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    int error = 0;
    if (FlushToDisk(descriptor) != 0) error = errno;
    if (::close(descriptor) != 0 && error == 0) error = errno;
    return error == 0 ? std::nullopt : FileFailure(Reason(error));
}

FileFailure DiskFileSeam::keep(const std::string& path, std::string& keptPath) {
    keptPath.clear();
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    // A hard link costs nothing and leaves `path` in place; where the file system has none,
    // a copy.
    return MakeUnusedName(path, keptPath, [&](const std::string& candidate) {
        std::error_code linkError;
        fs::create_hard_link(path, candidate, linkError);
        if (!linkError) return 0;
        if (linkError == std::errc::file_exists) return EEXIST;
        std::error_code copyError;
        fs::copy_file(path, candidate, copyError);
        if (copyError == std::errc::file_exists) return EEXIST;
        return copyError ? copyError.value() : 0;
    });
}

FileFailure DiskFileSeam::rename(const std::string& fromPath, const std::string& toPath) {
    std::error_code error;
    fs::rename(fromPath, toPath, error);
    if (error) return error.message();
    Forget(fromPath);
    return std::nullopt;
}

void DiskFileSeam::remove(const std::string& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
    Forget(path);
}

void DiskFileSeam::syncFolder(const std::string& path) {
#ifndef _WIN32
    const fs::path folder = fs::path(path).parent_path();
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
#else
    (void)path;  // Windows makes a completed rename durable itself
#endif
}

FileGroup::~FileGroup() { removeLeftovers(); }

void FileGroup::removeLeftovers() {
    for (const Staged& staged : m_staged) {
        if (!staged.temporary.empty()) m_files.remove(staged.temporary);
        if (!staged.kept.empty()) m_files.remove(staged.kept);
    }
    m_staged.clear();
}

FileFailure FileGroup::stage(const std::string& path, std::string_view bytes) {
    Staged staged;
    staged.target = m_files.resolveTarget(path);
    if (FileFailure failure = m_files.createTemporary(staged.target, staged.temporary)) return failure;
    FileFailure failure = m_files.write(bytes);
    FileFailure closed = m_files.flushAndClose();
    if (!failure) failure = std::move(closed);
    if (failure) {
        m_files.remove(staged.temporary);
        return failure;
    }
    m_staged.push_back(std::move(staged));
    return std::nullopt;
}

void FileGroup::restore(std::size_t count, std::vector<std::size_t>& notRestored) {
    for (std::size_t i = 0; i < count; ++i) {
        Staged& staged = m_staged[i];
        if (staged.kept.empty()) {
            m_files.remove(staged.target);
        } else if (m_files.rename(staged.kept, staged.target)) {
            // The kept copy is then the only old version left: it stays on disk.
            notRestored.push_back(i);
        }
        staged.kept.clear();
    }
}

std::optional<FileGroup::ReplaceFailure> FileGroup::replace() {
    std::optional<ReplaceFailure> result;
    {
        [[maybe_unused]] const SignalsHeld held;
        for (std::size_t i = 0; i < m_staged.size() && !result; ++i) {
            Staged& staged = m_staged[i];
            // The last file's old version is never needed again: nothing after it can fail.
            FileFailure failure;
            if (i + 1 < m_staged.size()) failure = m_files.keep(staged.target, staged.kept);
            if (!failure) failure = m_files.rename(staged.temporary, staged.target);
            if (!failure) {
                staged.temporary.clear();
                continue;
            }
            result = ReplaceFailure{i, *failure, {}};
            restore(i, result->notRestored);
        }
        for (const Staged& staged : m_staged) m_files.syncFolder(staged.target);
    }
    // The kept old versions and the temporary files that did not replace their targets.
    removeLeftovers();
    return result;
}

FileFailure CommitFile(FileSeam& files, const std::string& path, std::string_view bytes) {
    FileGroup group(files);
    if (FileFailure failure = group.stage(path, bytes)) return failure;
    if (auto failure = group.replace()) return failure->reason;
    return std::nullopt;
}

}  // namespace corvane
