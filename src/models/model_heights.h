// Heights of footprints' 3D models: each model file read once per run (or taken from the cache),
// placed as KiCad places it, and measured as its highest point above the surface the part sits on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/model_question.h"

namespace corvane {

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
