// STEP models, read through OpenCASCADE where the build has it.
#pragma once

#include <array>
#include <cstdint>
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
};

// A STEP file to read, and the directions to measure its shape along. Its size when examined
// sets how long its reading may take.
struct StepJob {
    std::string path;
    std::vector<std::array<double, 3>> directions;
    std::uint64_t bytes = 0;
};

// Reads each STEP file once and measures its shape along its directions, an answer for each job
// in their order. The files are read side by side, as many at a time as the machine has
// processors, up to 8.
std::vector<StepMaxima> MeasureStepModels(const std::vector<StepJob>& jobs);

}  // namespace corvane
