#include "models/step_module.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace corvane
