/*
 * Checks how StepReadLimitsFor shares free memory among STEP readers running at once: each table
 * row pairs a machine's free bytes and processor count with the two limits expected for it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "models/step_reader.h"

namespace corvane {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

struct LimitsCase {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::uint64_t availableBytes;
    // 0 means the count is unknown; one reader is then expected even with 64 GiB free.
    unsigned processors;
    // Free memory held between 512 MiB and 4 GiB, unrounded: 100 MiB free still expects 512 MiB.
    std::uint64_t readerBytes;
    // Whole 4 GiB shares, capped by the processors and by 8, but at least 1: 16 GiB less one byte
    // gives 3.
    std::size_t atOnce;
};

class StepReadLimitsTest : public ::testing::TestWithParam<LimitsCase> {};

TEST_P(StepReadLimitsTest, EachReaderWithinTheFreeMemory) {
    const LimitsCase& c = GetParam();
    const StepReadLimits limits = StepReadLimitsFor(c.availableBytes, c.processors);
    EXPECT_EQ(limits.readerBytes, c.readerBytes);
    EXPECT_EQ(limits.atOnce, c.atOnce);
}

INSTANTIATE_TEST_SUITE_P(Machines, StepReadLimitsTest,
                         ::testing::Values(LimitsCase{"plenty_for_two_processors", 23 * kGiB, 2, 4 * kGiB, 2},
                                           LimitsCase{"memory_for_fewer_than_the_processors", 9 * kGiB, 8, 4 * kGiB, 2},
                                           LimitsCase{"a_part_reader_left_over", 16 * kGiB - 1, 8, 4 * kGiB, 3},
                                           LimitsCase{"many_processors_and_memory", 256 * kGiB, 64, 4 * kGiB, 8},
                                           LimitsCase{"exactly_one_reader", 4 * kGiB, 4, 4 * kGiB, 1},
                                           LimitsCase{"less_than_one_reader_takes_it_all", 3 * kGiB, 4, 3 * kGiB, 1},
                                           LimitsCase{"odd_bytes_kept", 3 * kGiB + 12345, 2, 3 * kGiB + 12345, 1},
                                           LimitsCase{"under_the_least_a_reader_gets", 100 * kMiB, 4, 512 * kMiB, 1},
                                           LimitsCase{"nothing_free", 0, 2, 512 * kMiB, 1},
                                           LimitsCase{"processors_unknown", 64 * kGiB, 0, 4 * kGiB, 1}),
                         [](const auto& named) { return std::string(named.param.name); });

}  // namespace
}  // namespace corvane
