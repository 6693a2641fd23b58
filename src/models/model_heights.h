// Heights of footprints' 3D models: each model file read once per run (or taken from the cache),
// placed as KiCad places it, and measured as its highest point above the surface the part sits on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace corvane {

// How KiCad places a footprint's 3D model, in the footprint's own frame (Z up from the surface the part
// is mounted on). Offsets in millimetres (KiCad 5's inches converted by the caller), rotations in degrees as
// written in the board file, scale factors as written.
struct ModelPlacement {
    double offsetMm[3] = {0, 0, 0};
    double scale[3] = {1, 1, 1};
    double rotateDegrees[3] = {0, 0, 0};
};

struct ModelRequest {
    std::string path;  // resolved, absolute path of the model file as the board names it
    ModelPlacement placement;
};

enum class ModelOutcome {
    height,       // heightMm holds the highest point above the mounting surface (> 0)
    insideBoard,  // the model lies wholly at or below the surface: it gives no height
    notFound,     // neither the file nor the one with the other extension (.wrl <-> .step/.stp) exists
    unreadable,   // cannot be opened/read, too large, or malformed (detail says why, with file and place)
    unsupported,  // a STEP-only model in a build without OpenCASCADE (detail says so)
};

// The directions in the board's plane along which a model's body is measured: the k-th at
// k * 22.5 degrees counter-clockwise from +X in the footprint's frame (X to the right, Y up on
// the screen, as KiCad's 3D view shows a footprint).
inline constexpr std::size_t kBodyDirectionCount = 16;

struct ModelAnswer {
    ModelOutcome outcome = ModelOutcome::notFound;
    double heightMm = 0;
    // With a height or insideBoard: how far the placed model reaches along each body direction,
    // in millimetres from the footprint's origin. reachMm[0], [4], [8] and [12] are the right,
    // back, left and front of its box, the last two negated.
    std::array<double, kBodyDirectionCount> reachMm{};
    std::string fileUsed;  // the file actually read (may be the other extension), empty when none
    std::string detail;    // for notFound/unreadable/unsupported: a message a person can act on
};

struct ModelOptions {
    std::string cacheFolder;                         // empty: no cache. The caller passes DefaultModelCacheFolder().
    std::function<void(const std::string&)> notice;  // each problem file named once per run
    // Called with each model file just before it is read (not for answers from the cache).
    std::function<void(const std::string&)> onFileRead;
};

// A model file larger than this is unreadable.
inline constexpr std::uint64_t kModelFileMaxBytes = 256ULL << 20;

// The cache folder: $XDG_CACHE_HOME/corvane, else ~/.cache/corvane; empty when neither is known.
std::string DefaultModelCacheFolder();

// Answers every request, reading each distinct model file at most once per run (and not at all when the
// cache holds what is asked). answers[i] belongs to requests[i].
std::vector<ModelAnswer> MeasureModels(const std::vector<ModelRequest>& requests, const ModelOptions& options);

}  // namespace corvane
