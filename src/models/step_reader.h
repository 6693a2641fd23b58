// STEP models, read through OpenCASCADE where the build has it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// True when this build reads STEP files.
bool StepModelsSupported();

struct StepMaxima {
    // For each direction asked, the largest d . v over the exact shape (v in millimetres).
    std::vector<double> maxima;
    // Empty when the file was read; else what went wrong, naming the file.
    std::string error;
    // The reader ran out of the memory it was given: another run, with more memory free, may
    // read the file, so the answer is not kept.
    bool lackedMemory = false;
};

// A STEP file to read, and the directions to measure its shape along. Its size when examined
// sets how long its reading may take.
struct StepJob {
    std::string path;
    std::vector<std::array<double, 3>> directions;
    std::uint64_t bytes = 0;
};

// How much each reader of a STEP file may take, and how many read at once.
struct StepReadLimits {
    // The address space each reader process may take beyond what it starts with, in bytes: a
    // model that needs more is refused.
    std::uint64_t readerBytes = 0;
    std::size_t atOnce = 1;
};

// The address space a reader takes at most, whatever the machine has (see StepReadLimitsFor).
inline constexpr std::uint64_t kStepReaderBytesMax = std::uint64_t{4} << 30;
// The address space a reader is given however little memory the machine has free.
inline constexpr std::uint64_t kStepReaderBytesMin = std::uint64_t{512} << 20;

// The limits on a machine with `availableBytes` of memory free for the readers and `processors`
// processors: each reader gets kStepReaderBytesMax, or all that is free when that is less (never
// under kStepReaderBytesMin), and as many read at once as the free memory holds such readers, at
// least one, at most one a processor and 8 in all.
StepReadLimits StepReadLimitsFor(std::uint64_t availableBytes, unsigned processors);

// The memory free for the readers now: /proc/meminfo's MemAvailable, or what the cgroup of this
// process may still take when that is less; nothing when neither can be read.
std::optional<std::uint64_t> AvailableMemoryBytes();

// The limits for this machine as it is now (StepReadLimitsFor its free memory and processors).
// A machine that tells nothing of its memory is taken to hold as many readers as it has processors.
StepReadLimits MachineStepReadLimits();

// Reads each STEP file once and measures its shape along its directions, an answer for each job
// in their order. The files are read side by side, `limits.atOnce` at a time, each by a process
// that may take `limits.readerBytes` of address space beyond what it starts with: a file that
// needs more gets the error
// "<path>: needs more than N MiB to read".
std::vector<StepMaxima> MeasureStepModels(const std::vector<StepJob>& jobs, const StepReadLimits& limits);
// The same within the limits of this machine as it is now.
std::vector<StepMaxima> MeasureStepModels(const std::vector<StepJob>& jobs);

}  // namespace corvane
