// The STEP reader of a build without OpenCASCADE: it reads nothing.
#include "models/step_reader.h"

namespace corvane {

bool StepModelsSupported() { return false; }

std::vector<StepMaxima> MeasureStepModels(const std::vector<StepJob>& jobs, const StepReadLimits&) {
    std::vector<StepMaxima> answers;
    for (const StepJob& job : jobs) {
        answers.push_back({{}, job.path + ": this build reads no STEP models (it was built without OpenCASCADE)"});
    }
    return answers;
}

std::vector<StepMaxima> MeasureStepModels(const std::vector<StepJob>& jobs) { return MeasureStepModels(jobs, {}); }

}  // namespace corvane
