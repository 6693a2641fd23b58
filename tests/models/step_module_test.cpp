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

// Stand-ins for the module's entry, each doing what OpenCASCADE might do with a file.
using Directions = std::vector<std::array<double, 3>>;

void Answers(const std::string&, const Directions& directions, StepMaxima& result) {
    const double values[] = {1.27, -0.0, std::numeric_limits<double>::denorm_min(), std::nextafter(2.54, 3.0)};
    result.maxima.assign(values, values + directions.size());
}
void Refuses(const std::string& path, const Directions&, StepMaxima& result) {
    result.error = path + ": the STEP file holds no shape";
}
void Aborts(const std::string&, const Directions&, StepMaxima&) { std::abort(); }
void EndsWithoutAnswer(const std::string&, const Directions&, StepMaxima&) { _exit(0); }
void Loops(const std::string&, const Directions&, StepMaxima&) {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

struct ChildCase {
    const char* name;
    StepMeasureEntry* entry;
    std::string error;  // empty: the maxima come back
    std::chrono::milliseconds limit = std::chrono::seconds(20);
};

// Whatever happens to the child, the run goes on with an answer or an error naming the file.
TEST(StepMeasureInChild, AnswersBitForBitOrNamesTheFileWhateverTheChildDoes) {
    const Directions directions = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}};
    const ChildCase cases[] = {
        {"answers", Answers, ""},
        {"refuses", Refuses, "m.step: the STEP file holds no shape"},
        {"aborts", Aborts, "m.step: OpenCASCADE ended abnormally on it (Aborted)"},
        {"ends_without_answer", EndsWithoutAnswer, "m.step: OpenCASCADE ended on it without an answer"},
        {"loops", Loops, "m.step: OpenCASCADE took more than 1 s over it and was stopped",
         std::chrono::milliseconds(300)},
    };
    for (const ChildCase& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const StepMaxima measured = MeasureInChild(c.entry, "m.step", directions, c.limit);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.name;
        EXPECT_EQ(measured.error, c.error) << c.name;
        if (!c.error.empty()) {
            EXPECT_TRUE(measured.maxima.empty()) << c.name;
            continue;
        }
        StepMaxima expected;
        Answers("", directions, expected);
        ASSERT_EQ(measured.maxima.size(), expected.maxima.size()) << c.name;
        for (std::size_t i = 0; i < expected.maxima.size(); ++i) {
            EXPECT_EQ(std::signbit(measured.maxima[i]), std::signbit(expected.maxima[i])) << c.name << " " << i;
            EXPECT_EQ(measured.maxima[i], expected.maxima[i]) << c.name << " " << i;
        }
    }
}

}  // namespace
}  // namespace corvane
