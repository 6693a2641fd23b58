/*
 * Keeps the heights found for a model file in a small checksummed text file, one per model path.
 * StampOf records the model's path, size and modification time; store writes them with the
 * heights, and load returns the heights only if the stamp it is given matches the stored one.
 * Whatever is absent, damaged or out of date comes back as nullopt, and a failed write is dropped
 * silently, so callers must always be able to do without an entry.
 */
#include "models/height_cache.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <process.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace corvane {
namespace {

namespace fs = std::filesystem;

// The first line names the version of the file's contents: a file of another version is not
// believed (version 1 was written before the VRML reader knew Switch, LOD, Inline and the like,
// so its answers may be wrong now).
constexpr const char* kHeader = "corvane model heights 2";
// 1 MiB, the most that load accepts from one cache file.
constexpr std::size_t kCacheFileMax = 1 << 20;

// 64-bit FNV-1a, used both to name the cache files and as the checksum inside them. The cast keeps
// the hash the same whether char is signed or not.
std::uint64_t Fnv1a(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// Fills the digits from the last to the first, keeping leading zeros: 255 gives 00000000000000ff.
// decode counts on this fixed width to find its columns.
std::string Hex(std::uint64_t value) {
    static const char* digits = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4) text[i] = digits[value & 15];
    return text;
}

// Accepts only the form Hex writes: exactly 16 digits, letters in lower case.
std::optional<std::uint64_t> ParseHex(const std::string& text) {
    if (text.size() != 16) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            return std::nullopt;
        }
        value = value << 4 | static_cast<unsigned>(digit);
    }
    return value;
}

// Heights are stored as their bit patterns so that they read back exactly, with no decimal
// rounding and no locale involved: 1.0 is written as 3ff0000000000000.
std::uint64_t Bits(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double FromBits(std::uint64_t bits) {
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A line of text: no line breaks inside.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// Makes the folder, private to this user; false when it cannot be.
bool MakePrivateFolder(const std::string& folder) {
    std::error_code error;
    const fs::path path(folder);
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
#ifdef _WIN32
    // The result is ignored because the folder may exist already; the next line decides.
    fs::create_directory(path, error);
    return fs::is_directory(path, error);
#else
    ::mkdir(folder.c_str(), 0700);
    struct stat status {};
    // lstat does not follow a symbolic link, so a link in the folder's place is refused, as is a
    // folder that belongs to another user.
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        return false;
    }
    // A folder that existed before may be open to others: 0755 & 077 leaves 055, so it is narrowed
    // to 0700.
    if ((status.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return false;
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
#endif
}

// Writes the file under a temporary name in its folder, then renames it into place.
void WriteAtomically(const std::string& path, const std::string& text) {
    // Together with the process id this gives successive writes different temporary names.
    static unsigned counter = 0;
#ifdef _WIN32
    const std::string temporary = path + ".tmp" + std::to_string(::_getpid()) + "-" + std::to_string(++counter);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        // Checked after close, since buffered text may fail to reach the disk only then.
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return;
        }
    }
#else
    const std::string temporary = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    // O_EXCL makes the open fail if the name is already taken, so an existing file is never
    // written into.
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) return;
    std::size_t written = 0;
    // write may take fewer bytes than it was offered, so the loop goes on from where it stopped.
    while (written < text.size()) {
        const ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
        if (count <= 0) break;
        written += static_cast<std::size_t>(count);
    }
    // An incomplete temporary is removed before the rename, which leaves any earlier entry as it
    // was.
    if (::close(descriptor) != 0 || written != text.size()) {
        ::unlink(temporary.c_str());
        return;
    }
#endif
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) fs::remove(temporary, error);
}

}  // namespace

std::optional<ModelFileStamp> StampOf(const std::string& path) {
    std::error_code error;
    ModelFileStamp stamp;
    // Normalised as text only: "a/../b" and "b" give the same path, while symbolic links are not
    // resolved.
    stamp.path = fs::absolute(fs::path(path), error).lexically_normal().string();
    if (error) return std::nullopt;
    stamp.size = fs::file_size(path, error);
    if (error) return std::nullopt;
    const fs::file_time_type modified = fs::last_write_time(path, error);
    if (error) return std::nullopt;
    // Raw clock ticks, which decode only compares for equality.
    stamp.modified = static_cast<std::int64_t>(modified.time_since_epoch().count());
    // A file changed again within the file system's time resolution would keep its time: only a
    // time some seconds old is trusted to change with the content.
    stamp.settled = fs::file_time_type::clock::now() - modified > std::chrono::seconds(3);
    return stamp;
}

HeightCache::HeightCache(const std::string& folder) {
    if (!folder.empty() && MakePrivateFolder(folder)) m_folder = folder;
}

// Two paths with the same hash would share a file; the path line inside tells them apart, so the
// other model just misses.
std::string HeightCache::fileFor(const std::string& modelPath) const {
    return (fs::path(m_folder) / (Hex(Fnv1a(modelPath)) + ".heights")).string();
}

// The order of the lines is fixed, as decode reads them in sequence. The last line is the checksum
// of everything before it.
std::string HeightCache::encode(const ModelFileStamp& stamp, const CachedHeights& heights) {
    std::string text = std::string(kHeader) + "\npath " + stamp.path + "\nsize " + std::to_string(stamp.size) +
                       "\nmodified " + std::to_string(stamp.modified) + "\n";
    if (!heights.error.empty()) text += "error " + OneLine(heights.error) + "\n";
    if (!heights.note.empty()) text += "note " + OneLine(heights.note) + "\n";
    for (const auto& [direction, highest] : heights.highest) {
        text += "highest " + Hex(Bits(direction[0])) + " " + Hex(Bits(direction[1])) + " " + Hex(Bits(direction[2])) +
                " " + Hex(Bits(highest)) + "\n";
    }
    return text + "check " + Hex(Fnv1a(text)) + "\n";
}

std::optional<CachedHeights> HeightCache::decode(const std::string& text, const ModelFileStamp& stamp) {
    // Searched from the end, because an error or note may itself contain "check ".
    const std::size_t checkAt = text.rfind("check ");
    if (checkAt == std::string::npos || (checkAt > 0 && text[checkAt - 1] != '\n')) return std::nullopt;
    const std::string body = text.substr(0, checkAt);
    // Comparing the whole tail also rejects a file cut short or with anything after the checksum.
    if (text.substr(checkAt) != "check " + Hex(Fnv1a(body)) + "\n") return std::nullopt;
    std::istringstream lines(body);
    std::string line;
    if (!std::getline(lines, line) || line != kHeader) return std::nullopt;
    if (!std::getline(lines, line) || line != "path " + stamp.path) return std::nullopt;
    if (!std::getline(lines, line) || line != "size " + std::to_string(stamp.size)) return std::nullopt;
    if (!std::getline(lines, line) || line != "modified " + std::to_string(stamp.modified)) return std::nullopt;
    CachedHeights heights;
    while (std::getline(lines, line)) {
        // Error and note may each appear once, and only before the first height.
        if (line.rfind("error ", 0) == 0 && heights.error.empty() && heights.highest.empty()) {
            heights.error = line.substr(6);
            if (heights.error.empty()) return std::nullopt;
            continue;
        }
        if (line.rfind("note ", 0) == 0 && heights.note.empty() && heights.highest.empty()) {
            heights.note = line.substr(5);
            if (heights.note.empty()) return std::nullopt;
            continue;
        }
        // The prefix takes 8 characters, and four 16-digit numbers with three spaces take 67, so
        // the line must be 75 long. Heights after an error are refused.
        if (line.rfind("highest ", 0) != 0 || line.size() != 8 + 4 * 17 - 1 || !heights.error.empty()) {
            return std::nullopt;
        }
        double values[4];
        for (int i = 0; i < 4; ++i) {
            // Each number starts 17 characters after the one before: the third, i = 2, at column
            // 42.
            const auto bits = ParseHex(line.substr(8 + 17 * static_cast<std::size_t>(i), 16));
            if (!bits || !std::isfinite(FromBits(*bits))) return std::nullopt;
            values[i] = FromBits(*bits);
        }
        heights.highest.push_back({{values[0], values[1], values[2]}, values[3]});
    }
    // A note alone is no answer: an entry needs an error or at least one height.
    if (heights.error.empty() && heights.highest.empty()) return std::nullopt;
    return heights;
}

std::optional<CachedHeights> HeightCache::load(const ModelFileStamp& stamp) const {
    if (!usable()) return std::nullopt;
    std::ifstream in(fileFor(stamp.path), std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char block[4096];
    // The last, partial block sets the stream's fail state but still counts in gcount, so the loop
    // tests the count. It may overshoot the limit by one block, which the check below it catches.
    while (text.size() <= kCacheFileMax && in.read(block, sizeof block).gcount() > 0) {
        text.append(block, static_cast<std::size_t>(in.gcount()));
    }
    if (text.size() > kCacheFileMax) return std::nullopt;
    return decode(text, stamp);
}

void HeightCache::store(const ModelFileStamp& stamp, const CachedHeights& heights) const {
    // A path with a line break would spoil the line-by-line format, and an unsettled stamp could
    // still match after the model changes again.
    if (!usable() || !stamp.settled || stamp.path.find('\n') != std::string::npos) return;
    WriteAtomically(fileFor(stamp.path), encode(stamp, heights));
}

}  // namespace corvane
