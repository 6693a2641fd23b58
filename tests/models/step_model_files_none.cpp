// A build without OpenCASCADE writes no STEP files.
#include <stdexcept>

#include "models/model_files.h"

namespace corvane::testing {

// Lets a test leave out its STEP part before calling a writer below.
bool CanWriteStep() { return false; }

// Like the other writers here, throws instead of returning quietly, so that a missing CanWriteStep
// check shows at once.
void WriteStepBox(const std::string& path, double, double, double, double, double, double) {
    throw std::logic_error("this build cannot write " + path);
}

void WriteStepBoxes(const std::string& path, const std::vector<std::array<double, 6>>&) {
    throw std::logic_error("this build cannot write " + path);
}

void WriteStepCylinder(const std::string& path, double, double) {
    throw std::logic_error("this build cannot write " + path);
}

}  // namespace corvane::testing
