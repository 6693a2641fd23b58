// The process's own environment as an EnvironmentLookup.
#include "base/environment_lookup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace corvane {
namespace {

TEST(ProcessEnvironment, GivesTheValueOrNothing) {
    const EnvironmentLookup lookup = ProcessEnvironment;
    EXPECT_EQ(lookup("CORVANE_SURELY_UNSET_VARIABLE_1F3A"), std::nullopt);
    const char* path = std::getenv("PATH");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(lookup("PATH"), std::string(path));
}

}  // namespace
}  // namespace corvane
