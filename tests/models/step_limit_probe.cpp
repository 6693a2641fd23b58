// A fresh program that measures STEP files in reader children, each with the address-space
// allowance given: the test of the allowance runs it so that the children start with a small
// heap of their own, as the programs' children do, rather than the test program's large one.
//
// usage: step_limit_probe FILE ALLOWANCE_BYTES [FILE ALLOWANCE_BYTES ...]
// Prints a line per file: "error: <error>", or "highest: <up> <across>" along Z and X.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "models/step_module.h"

int main(int argc, char** argv) {
    using namespace corvane;
    std::string notLoaded;
    StepMeasureEntry* measure = StepModuleEntry(notLoaded);
    if (measure == nullptr) {
        std::fprintf(stderr, "step_limit_probe: %s\n", notLoaded.c_str());
        return 2;
    }
    std::vector<StepJob> jobs;
    std::vector<StepReaderLimits> limits;
    for (int i = 1; i + 1 < argc; i += 2) {
        jobs.push_back({argv[i], {{0, 0, 1}, {1, 0, 0}}, 0});
        limits.push_back({std::chrono::seconds(60), std::stoull(argv[i + 1])});
    }
    for (const StepMaxima& answer : MeasureInChildren(measure, jobs, limits, 2)) {
        if (!answer.error.empty()) {
            std::printf("error: %s\n", answer.error.c_str());
        } else {
            std::printf("highest: %.9g %.9g\n", answer.maxima.at(0), answer.maxima.at(1));
        }
    }
    return 0;
}
