#include "models/model_heights.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <unordered_map>

#include "base/model_files.h"
#include "models/height_cache.h"
#include "models/height_direction.h"
#include "models/step_reader.h"
#include "models/vrml_reader.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

enum class Format { vrml, step, other };

Format FormatOf(const std::string& path) {
    const std::string extension = LowerModelExtension(path);
    if (extension == ".wrl") return Format::vrml;
    if (extension == ".step" || extension == ".stp") return Format::step;
    return Format::other;
}

std::string MebibytesText(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// Which file answers a request, or why none does.
struct Resolution {
    ModelOutcome outcome = ModelOutcome::height;  // height: fileUsed is to be read
    std::string fileUsed;
    std::string detail;
};

bool IsFile(const std::string& path, bool& isOther) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    isOther = !error && fs::exists(status) && !fs::is_regular_file(status);
    return !error && fs::is_regular_file(status);
}

Resolution Resolve(const std::string& path) {
    Resolution resolution;
    const Format format = FormatOf(path);
    if (format == Format::other) {
        resolution.outcome = ModelOutcome::unreadable;
        resolution.detail =
            path + ": a " +
            (LowerModelExtension(path).empty() ? "model without extension" : LowerModelExtension(path) + " model") +
            " is not read (only .wrl, .step and .stp)";
        return resolution;
    }
    // The named file first, then the same name with the other extension: KiCad's library ships
    // every model both ways.
    const std::vector<std::string> candidates = ModelFileCandidates(path);
    std::string stepOnly;
    for (const std::string& candidate : candidates) {
        bool isOther = false;
        if (!IsFile(candidate, isOther)) {
            if (isOther && candidate == path) {
                resolution.outcome = ModelOutcome::unreadable;
                resolution.detail = path + ": not a regular file";
                return resolution;
            }
            continue;
        }
        if (FormatOf(candidate) == Format::step && !StepModelsSupported()) {
            if (stepOnly.empty()) stepOnly = candidate;
            continue;
        }
        resolution.fileUsed = candidate;
        return resolution;
    }
    if (!stepOnly.empty()) {
        resolution.outcome = ModelOutcome::unsupported;
        resolution.fileUsed = "";
        resolution.detail = stepOnly +
                            ": a STEP model with no .wrl beside it, and this build reads only VRML models (it has no "
                            "OpenCASCADE)";
        return resolution;
    }
    resolution.outcome = ModelOutcome::notFound;
    resolution.detail = path + ": model file not found (nor " + candidates[1] +
                        (candidates.size() > 2 ? " nor " + candidates[2] : std::string()) + ")";
    return resolution;
}

using Direction = std::array<double, 3>;

// What one reading of a model file gave, and whether the cache may keep it.
struct Reading {
    CachedHeights heights;
    // False for an answer that depends on more than the file: the files it inlines, or the
    // memory the machine had free.
    bool keep = true;
};

// The highest point along each direction of a STEP model, as measured.
Reading HeightsOf(const StepMaxima& measured, const std::vector<Direction>& directions) {
    Reading reading;
    reading.heights.error = measured.error;
    reading.keep = !measured.lackedMemory;
    for (std::size_t i = 0; reading.heights.error.empty() && i < directions.size(); ++i) {
        reading.heights.highest.push_back({directions[i], measured.maxima[i]});
    }
    return reading;
}

// The highest point along each direction of one VRML model file, read now.
// `size` is the file's size when examined: a file that has grown since is read only that far
// and then found malformed or refused.
Reading ReadVrmlModel(const std::string& path, std::uint64_t size, const std::vector<Direction>& directions) {
    Reading reading;
    CachedHeights& heights = reading.heights;
    try {
        std::ifstream in(path, std::ios::binary);
        std::string text(static_cast<std::size_t>(std::min(size, kModelFileMaxBytes)), '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        if (in.bad() || !in.is_open()) {
            heights.error = path + ": cannot be read";
            return reading;
        }
        text.resize(static_cast<std::size_t>(in.gcount()));
        const VrmlModel model = ReadVrml(text, path, kModelFileMaxBytes, LoadVrmlFile);
        // The cache knows the model file alone: a change to a file it inlines would go unseen.
        reading.keep = model.inlinedFiles.empty();
        heights.error = model.error;
        heights.note = model.note;
        if (!heights.error.empty()) return reading;
        for (const Direction& d : directions) {
            double highest = -HUGE_VAL;
            for (const ModelPoint& p : model.points) highest = std::max(highest, d[0] * p.x + d[1] * p.y + d[2] * p.z);
            heights.highest.push_back({d, highest});
        }
    } catch (const std::bad_alloc&) {
        heights.highest.clear();
        heights.error = path + ": too large to read into memory";
    }
    return reading;
}

// The highest point along each direction that the heights hold, to look up.
std::map<Direction, double> HighestByDirection(const CachedHeights& heights) {
    std::map<Direction, double> byDirection;
    for (const auto& [direction, highest] : heights.highest) byDirection[direction] = highest;
    return byDirection;
}

// One model file of a board: where its parts place it, and the heights known of it.
struct FileWork {
    std::string file;
    std::vector<HeightDirection> placed;  // for each part that names it
    std::vector<BodyDirections> bodies;   // for each part that names it
    std::optional<ModelFileStamp> stamp;
    CachedHeights heights;
};

// Adds what a reading of the file gave to what the cache held, and keeps the whole in the cache
// when the reading may be kept: an error replaces everything; otherwise the newest directions are
// kept, up to the cache's limit.
void Absorb(FileWork& work, const Reading& reading, const HeightCache& cache) {
    const CachedHeights& read = reading.heights;
    if (!read.error.empty()) {
        work.heights = read;
        if (reading.keep) cache.store(*work.stamp, work.heights);
        return;
    }
    work.heights.note = read.note;
    work.heights.highest.insert(work.heights.highest.end(), read.highest.begin(), read.highest.end());
    if (!reading.keep) return;
    CachedHeights kept = work.heights;
    if (kept.highest.size() > kCachedDirectionsMax) {
        kept.highest.erase(kept.highest.begin(),
                           kept.highest.end() - static_cast<std::ptrdiff_t>(kCachedDirectionsMax));
    }
    cache.store(*work.stamp, kept);
}

// The answer for one part from the highest points along its directions; false when one of them
// was not measured.
template <typename HighestAlong>
bool MeasureAnswer(const HeightDirection& placed, const BodyDirections& body, const HighestAlong& highestAlong,
                   ModelAnswer& answer) {
    const double* up = highestAlong(placed.along);
    if (up == nullptr) return false;
    for (std::size_t k = 0; k < kBodyDirectionCount; ++k) {
        const double* reach = highestAlong(body.along[k]);
        if (reach == nullptr) return false;
        answer.reachMm[k] = body.offsetMm[k] + *reach;
    }
    const double top = placed.offsetMm + *up;
    answer.outcome = top > 0 ? ModelOutcome::height : ModelOutcome::insideBoard;
    answer.heightMm = top > 0 ? top : 0.0;
    return true;
}

}  // namespace

std::string DefaultModelCacheFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is invalid and passed over, as the XDG rules say.
    if (xdg != nullptr && *xdg != '\0' && fs::path(xdg).is_absolute()) return (fs::path(xdg) / "corvane").string();
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return (fs::path(home) / ".cache" / "corvane").string();
    return "";
}

std::vector<ModelAnswer> MeasureModels(const std::vector<ModelRequest>& requests, const ModelOptions& options) {
    std::vector<ModelAnswer> answers(requests.size());
    const HeightCache cache(options.cacheFolder);
    std::set<std::string> noticed;
    auto notice = [&](const std::string& key, const std::string& detail) {
        if (options.notice && noticed.insert(key).second) options.notice(detail);
    };

    // Each distinct path resolved once; the requests grouped by the file that answers them.
    std::unordered_map<std::string, Resolution> resolved;
    std::vector<std::string> fileOrder;
    std::map<std::string, std::vector<std::size_t>> byFile;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        auto found = resolved.find(requests[i].path);
        if (found == resolved.end()) found = resolved.emplace(requests[i].path, Resolve(requests[i].path)).first;
        const Resolution& resolution = found->second;
        if (resolution.outcome != ModelOutcome::height) {
            answers[i].outcome = resolution.outcome;
            answers[i].detail = resolution.detail;
            notice(requests[i].path, resolution.detail);
            continue;
        }
        auto& group = byFile[resolution.fileUsed];
        if (group.empty()) fileOrder.push_back(resolution.fileUsed);
        group.push_back(i);
    }

    // What each file is asked for, and what the cache holds of it. The VRML models missing from
    // the cache are read at once; the STEP ones are read together, side by side, after.
    std::vector<FileWork> works;
    std::vector<StepJob> stepJobs;
    std::vector<std::size_t> stepWorks;
    for (const std::string& file : fileOrder) {
        FileWork& work = works.emplace_back();
        work.file = file;
        const Format format = FormatOf(file);
        const double unit = format == Format::vrml ? 2.54 : 1.0;
        // Each part asks for its height and its body: the directions of all, each once.
        std::vector<Direction> wanted;
        std::set<Direction> asked;
        const auto want = [&](const Direction& d) {
            if (asked.insert(d).second) wanted.push_back(d);
        };
        for (const std::size_t i : byFile[file]) {
            work.placed.push_back(DirectionOf(requests[i].placement, unit));
            work.bodies.push_back(BodyDirectionsOf(requests[i].placement, unit));
            want(work.placed.back().along);
            for (const Direction& d : work.bodies.back().along) want(d);
        }

        work.stamp = StampOf(file);
        if (!work.stamp) {
            work.heights.error = file + ": cannot be examined";
            continue;
        }
        if (work.stamp->size > kModelFileMaxBytes) {
            work.heights.error = file + ": " + MebibytesText(work.stamp->size) + ", larger than the " +
                                 MebibytesText(kModelFileMaxBytes) + " a model may have";
            continue;
        }
        const std::optional<CachedHeights> cached = cache.load(*work.stamp);
        std::vector<Direction> missing;
        if (!cached || cached->error.empty()) {
            const std::map<Direction, double> known =
                cached ? HighestByDirection(*cached) : std::map<Direction, double>{};
            for (const Direction& d : wanted) {
                if (known.find(d) == known.end()) missing.push_back(d);
            }
        }
        if (cached) work.heights = *cached;
        if (missing.empty()) continue;
        if (options.onFileRead) options.onFileRead(file);
        if (format == Format::step) {
            stepJobs.push_back({file, missing, work.stamp->size});
            stepWorks.push_back(works.size() - 1);
        } else {
            Absorb(work, ReadVrmlModel(file, work.stamp->size, missing), cache);
        }
    }
    const std::vector<StepMaxima> measured = MeasureStepModels(stepJobs);
    for (std::size_t j = 0; j < stepJobs.size(); ++j) {
        Absorb(works[stepWorks[j]], HeightsOf(measured[j], stepJobs[j].directions), cache);
    }

    for (const FileWork& work : works) {
        const std::string& file = work.file;
        const std::vector<std::size_t>& members = byFile[file];
        const CachedHeights& heights = work.heights;
        if (heights.error.empty() && !heights.note.empty()) notice("note " + file, heights.note);
        const std::map<Direction, double> highest = HighestByDirection(heights);
        const auto highestAlong = [&highest](const Direction& d) -> const double* {
            const auto found = highest.find(d);
            return found == highest.end() ? nullptr : &found->second;
        };
        for (std::size_t k = 0; k < members.size(); ++k) {
            ModelAnswer& answer = answers[members[k]];
            answer.fileUsed = file;
            if (!heights.error.empty()) {
                answer.outcome = ModelOutcome::unreadable;
                answer.detail = heights.error;
                notice(file, heights.error);
                continue;
            }
            if (!MeasureAnswer(work.placed[k], work.bodies[k], highestAlong, answer)) {
                assert(false);  // every direction wanted was cached or read
                answer.outcome = ModelOutcome::unreadable;
                answer.detail = file + ": no height was measured";
            }
        }
    }
    return answers;
}

}  // namespace corvane
