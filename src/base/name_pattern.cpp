/*
 * Matches a whole text against a pattern in one loop that goes back no further than the last star.
 */
#include "base/name_pattern.h"

#include <cstddef>

namespace corvane {

bool MatchesPattern(std::string_view pattern, std::string_view text) {
    // Greedy with one remembered star: linear in practice, never recursive.
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            // The star takes one more character and matching resumes behind it: "a*bc" on "abbc"
            // fails at the second b, then matches "bc" from there.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace corvane
