// The STEP reader of a build without OpenCASCADE: it reads nothing.
#include "models/step_reader.h"

namespace corvane {

bool StepModelsSupported() { return false; }

StepMaxima MeasureStepModel(const std::string& path, const std::vector<std::array<double, 3>>&) {
    return StepMaxima{{}, path + ": this build reads no STEP models (it was built without OpenCASCADE)"};
}

}  // namespace corvane
