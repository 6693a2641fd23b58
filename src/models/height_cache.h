// The cache of model heights: one small file per model file in a private folder, keyed by the
// model file's absolute path, size and modification time. It holds, for each direction a
// placement has asked (see height_direction.h), the model's highest point along it, or the
// reason the model could not be read. A cache file is believed only when its own checksum, the
// path, the size and the time all match; anything else is passed over and written anew.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane {

// What identifies one version of a model file.
struct ModelFileStamp {
    std::string path;  // absolute
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // the file system's time, in its own ticks
    bool settled = false;       // modified long enough ago that a change would move the time
};

struct CachedHeights {
    std::string error;  // the model cannot be read: why
    std::string note;   // what a person should know of a model that was read, such as nodes passed over
    std::vector<std::pair<std::array<double, 3>, double>> highest;  // direction, highest point along it
};

// Directions a cache file keeps at most; the oldest go first.
inline constexpr std::size_t kCachedDirectionsMax = 64;

class HeightCache {
public:
    // An empty folder, or one that cannot be made private to this user, gives no cache.
    explicit HeightCache(const std::string& folder);

    bool usable() const { return !m_folder.empty(); }
    std::optional<CachedHeights> load(const ModelFileStamp& stamp) const;
    // Writes (replacing) the model's cache file; an unsettled stamp is not stored. Failures pass silently.
    void store(const ModelFileStamp& stamp, const CachedHeights& heights) const;

    // The text of a cache file, and its reading; exposed for the tests.
    static std::string encode(const ModelFileStamp& stamp, const CachedHeights& heights);
    static std::optional<CachedHeights> decode(const std::string& text, const ModelFileStamp& stamp);
    std::string fileFor(const std::string& modelPath) const;

private:
    std::string m_folder;
};

// The stamp of a model file; nothing when it cannot be examined.
std::optional<ModelFileStamp> StampOf(const std::string& path);

}  // namespace corvane
