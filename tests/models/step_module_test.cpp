#include "models/step_module.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace corvane {
namespace {

struct ModuleCase {
    const char* name;
    const char* program;
    const char* expected;
};

// A program inside the build tree loads the module built there; any other finds it from its own
// folder, even one whose path begins with the build tree's name or climbs back into it.
TEST(StepModulePath, BuildTreeOrBesideTheInstalledProgram) {
    const ModuleCase cases[] = {
        {"program_in_tree", "/src/build/src/cli/corvane-cli", "/src/build/src/models/libcorvane-step.so"},
        {"test_in_tree", "/src/build/tests/corvane_tests", "/src/build/src/models/libcorvane-step.so"},
        {"installed", "/usr/bin/corvane-cli", "/usr/lib/corvane/libcorvane-step.so"},
        {"sibling_named_like_the_tree", "/src/build-other/corvane-cli", "/src/lib/corvane/libcorvane-step.so"},
        {"dots_out_of_the_tree", "/src/build/../opt/bin/corvane-cli", "/src/opt/lib/corvane/libcorvane-step.so"},
        {"the_tree_itself", "/src/build", "/lib/corvane/libcorvane-step.so"},
    };
    for (const ModuleCase& c : cases) {
        EXPECT_EQ(StepModulePath(c.program, "/src/build", "/src/build/src/models/libcorvane-step.so",
                                 "../lib/corvane/libcorvane-step.so")
                      .string(),
                  c.expected)
            << c.name;
    }
}

// A stand-in for the module's entry that does, for each file, what OpenCASCADE might do with it.
using Directions = std::vector<std::array<double, 3>>;

const double kMaxima[] = {1.27, -0.0, std::numeric_limits<double>::denorm_min(), std::nextafter(2.54, 3.0)};

void Pretend(const std::string& path, const Directions& directions, StepMaxima& result) {
    if (path == "answers.step") {
        result.maxima.assign(kMaxima, kMaxima + directions.size());
    } else if (path == "refuses.step") {
        result.error = path + ": the STEP file holds no shape";
    } else if (path == "aborts.step") {
        std::abort();
    } else if (path == "ends_without_answer.step") {
        _exit(0);
    } else {
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

struct ChildCase {
    const char* file;
    std::string error;  // empty: the maxima come back
    std::chrono::milliseconds limit = std::chrono::seconds(20);
};

// Whatever happens to a child, the run goes on with an answer for each file, in their order, or an
// error naming the file; two children at a time, so one that loops does not hold the others up.
TEST(StepMeasureInChildren, AnswersBitForBitOrNamesTheFileWhateverTheChildDoes) {
    const Directions directions = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}};
    const ChildCase cases[] = {
        {"loops.step", "loops.step: OpenCASCADE took more than 1 s over it and was stopped",
         std::chrono::milliseconds(300)},
        {"answers.step", ""},
        {"refuses.step", "refuses.step: the STEP file holds no shape"},
        {"aborts.step", "aborts.step: OpenCASCADE ended abnormally on it (Aborted)"},
        {"ends_without_answer.step", "ends_without_answer.step: OpenCASCADE ended on it without an answer"},
        {"answers.step", ""},
    };
    std::vector<StepJob> jobs;
    std::vector<std::chrono::milliseconds> limits;
    for (const ChildCase& c : cases) {
        jobs.push_back({c.file, directions, 0});
        limits.push_back(c.limit);
    }
    const auto start = std::chrono::steady_clock::now();
    const std::vector<StepMaxima> answers = MeasureInChildren(Pretend, jobs, limits, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    ASSERT_EQ(answers.size(), std::size(cases));
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const ChildCase& c = cases[i];
        EXPECT_EQ(answers[i].error, c.error) << i << " " << c.file;
        if (!c.error.empty()) {
            EXPECT_TRUE(answers[i].maxima.empty()) << i << " " << c.file;
            continue;
        }
        ASSERT_EQ(answers[i].maxima.size(), directions.size()) << i;
        for (std::size_t k = 0; k < directions.size(); ++k) {
            EXPECT_EQ(std::signbit(answers[i].maxima[k]), std::signbit(kMaxima[k])) << i << " " << k;
            EXPECT_EQ(answers[i].maxima[k], kMaxima[k]) << i << " " << k;
        }
    }
}

}  // namespace
}  // namespace corvane
