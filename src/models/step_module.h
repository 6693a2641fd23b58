// The module that reads STEP models through OpenCASCADE. OpenCASCADE's libraries take about
// 18 MiB of every process that loads them, before anything is read, so they sit in a module of
// their own that a run loads when it first meets a STEP model, not in the programs.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "models/step_reader.h"

namespace corvane {

// The module's one entry: reads the STEP file at `path` and measures its shape along each
// direction into `result` (an error naming the file when it cannot). Never throws.
using StepMeasureEntry = void(const std::string& path, const std::vector<std::array<double, 3>>& directions,
                              StepMaxima& result);
inline constexpr char kStepMeasureEntryName[] = "corvane_measure_step_model";

// The module's entry, loaded by the first call and kept for the run; nullptr when the module
// cannot be loaded, with the reason in `error`.
StepMeasureEntry* StepModuleEntry(std::string& error);

// Where the module of a program lies: a program in the build tree `buildTree` takes the module
// built there (`builtModule`); any other, an installed one, the module at `fromProgram` relative
// to the program's own folder, so that an installed program never loads a file from a build tree.
std::filesystem::path StepModulePath(const std::filesystem::path& program, const std::filesystem::path& buildTree,
                                     const std::filesystem::path& builtModule,
                                     const std::filesystem::path& fromProgram);

// What the child reading one STEP file may take: the time before it is stopped, and the address
// space it may take beyond what it starts with (RLIMIT_AS, set in the child before it reads
// anything).
struct StepReaderLimits {
    std::chrono::milliseconds time{0};
    std::uint64_t addressSpaceBytes = kStepReaderBytesMax;
};

// Measures each job's STEP file with `measure` in a child process of its own, up to `atOnce` at a
// time, so that a file on which OpenCASCADE crashes or loops ends its child, not the run: a child
// is stopped once its job's time has passed, and either way the file gets an error naming it. A
// child whose allocation fails under its address space limit, or that dies near that limit, gets
// "<path>: needs more than N MiB to read". The maxima come back bit for bit, an answer for each job
// in their order.
std::vector<StepMaxima> MeasureInChildren(StepMeasureEntry* measure, const std::vector<StepJob>& jobs,
                                          const std::vector<StepReaderLimits>& limits, std::size_t atOnce);

// The error of a STEP file whose reading needs more address space than `limitBytes`.
std::string NeedsMoreMemoryError(const std::string& path, std::uint64_t limitBytes);

// True when a reader that took `peakBytes` (beyond its start) came near what it may take,
// `limitBytes` (within an eighth of it), so that a failure there is taken for want of memory.
bool NearAddressSpaceLimit(std::uint64_t peakBytes, std::uint64_t limitBytes);

// How long the reading of a STEP file of `bytes` may take before it is taken for a loop: 30 s,
// and 2 s for every MiB (OpenCASCADE takes about 0.6 s a MB on the machines measured).
std::chrono::milliseconds StepTimeLimit(std::uintmax_t bytes);

}  // namespace corvane
