// Name patterns: * for any run of characters, ? for one.
#include "base/name_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

TEST(Pattern, MatchesStarsAndQuestionMarks) {
    EXPECT_TRUE(MatchesPattern("*", ""));
    EXPECT_TRUE(MatchesPattern("R_*_*Metric", "R_0603_1608Metric"));
    EXPECT_TRUE(MatchesPattern("a?c", "abc"));
    EXPECT_FALSE(MatchesPattern("a?c", "ac"));
    EXPECT_FALSE(MatchesPattern("R_*", "C_0603"));
    EXPECT_TRUE(MatchesPattern("*a*a*a*b", std::string(200, 'a') + "b"));
    EXPECT_FALSE(MatchesPattern("*a*a*a*b", std::string(200, 'a')));
}

}  // namespace
}  // namespace corvane
