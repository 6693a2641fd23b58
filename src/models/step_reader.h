// STEP models, read through OpenCASCADE where the build has it.
#pragma once

#include <array>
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

// Reads the STEP file once and measures its shape along each direction.
StepMaxima MeasureStepModel(const std::string& path, const std::vector<std::array<double, 3>>& directions);

}  // namespace corvane
