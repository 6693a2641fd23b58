#include "base/text_cut.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

struct CutCase {
    const char* name;
    std::string text;
    std::size_t width;
    std::string expected;
};

std::string CutName(const ::testing::TestParamInfo<CutCase>& info) { return info.param.name; }

class WholeCharacterPrefixTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(WholeCharacterPrefixTest, CutsBeforeTheCharacterThatWouldNotFit) {
    EXPECT_EQ(WholeCharacterPrefix(GetParam().text, GetParam().width), GetParam().expected);
}

const std::string k99(99, 'R');
const std::string k98(98, 'R');
const std::string k97(97, 'R');

// A field of 100 bytes after 99, 98 or 97 ASCII bytes: "é" (2 bytes), "€" (3), "𝄞" (4) are
// left out whole where they would be split, and kept where they end at the edge.
INSTANTIATE_TEST_SUITE_P(
    Rules, WholeCharacterPrefixTest,
    ::testing::Values(CutCase{"fits", "R1", 100, "R1"}, CutCase{"ascii_cut_at_width", k99 + "XY", 100, k99 + "X"},
                      CutCase{"two_bytes_split", k99 + "\xc3\xa9", 100, k99},
                      CutCase{"two_bytes_end_at_edge", k98 + "\xc3\xa9" + "X", 100, k98 + "\xc3\xa9"},
                      CutCase{"three_bytes_split_after_one", k99 + "\xe2\x82\xac", 100, k99},
                      CutCase{"three_bytes_split_after_two", k98 + "\xe2\x82\xac", 100, k98},
                      CutCase{"three_bytes_end_at_edge", k97 + "\xe2\x82\xac" + "X", 100, k97 + "\xe2\x82\xac"},
                      CutCase{"four_bytes_split_after_one", k99 + "\xf0\x9d\x84\x9e", 100, k99},
                      CutCase{"four_bytes_split_after_three", k97 + "\xf0\x9d\x84\x9e", 100, k97},
                      // Bytes of a code page, not UTF-8: cut at the width.
                      CutCase{"latin1_letters", k98 + "\xe9\xe9\xe9", 100, k98 + "\xe9\xe9"},
                      CutCase{"stray_continuation_bytes", k98 + "\x80\x80\x80\x80\x80", 100, k98 + "\x80\x80"},
                      CutCase{"lead_without_its_continuations", k99 + "\xe2\x82" + "X", 100, k99 + "\xe2"}),
    CutName);

}  // namespace
}  // namespace corvane
