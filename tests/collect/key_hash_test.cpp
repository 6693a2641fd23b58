// Keys wider than size_t: keys that differ only in their high 32 bits must spread over the
// buckets of a table. On a 32-bit build, std::hash keeps only the low 32 bits of such a key, and
// the cells of one row of the outline's grid (column << 32 ^ row) all fell into one bucket.
#include "collect/key_hash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unordered_map>

namespace corvane {
namespace {

constexpr std::uint64_t kKeys = 1000;

struct SpreadCase {
    const char* name;
    std::uint64_t (*key)(std::uint64_t i);
};

void PrintTo(const SpreadCase& c, std::ostream* out) { *out << c.name; }

class KeysDifferingInTheirHighHalf : public ::testing::TestWithParam<SpreadCase> {};

// With 1,000 keys over about as many buckets, a hash that spreads them fills about 63% of the
// buckets; one that drops the high half fills one.
TEST_P(KeysDifferingInTheirHighHalf, LandInDifferentBucketsOfAnUnorderedMap) {
    std::unordered_map<std::uint64_t, int, Key64Hash> map;
    for (std::uint64_t i = 0; i < kKeys; ++i) map.emplace(GetParam().key(i), 0);
    std::set<std::size_t> buckets;
    for (std::uint64_t i = 0; i < kKeys; ++i) buckets.insert(map.bucket(GetParam().key(i)));
    EXPECT_GT(buckets.size(), kKeys / 2) << "of " << map.bucket_count() << " buckets, with size_t of "
                                         << 8 * sizeof(std::size_t) << " bits";
}

TEST_P(KeysDifferingInTheirHighHalf, LandInDifferentSlotsOfAnOpenAddressingTable) {
    constexpr std::size_t kMask = 2047;  // the low bits, as KeyNumbers64 takes them
    std::set<std::size_t> slots;
    for (std::uint64_t i = 0; i < kKeys; ++i) slots.insert(KeyHash64(GetParam().key(i)) & kMask);
    EXPECT_GT(slots.size(), kKeys * 3 / 4);
}

TEST_P(KeysDifferingInTheirHighHalf, AreNumberedApart) {
    KeyNumbers64 numbers;
    numbers.reset(kKeys);
    for (std::uint64_t i = 0; i < kKeys; ++i) ASSERT_EQ(numbers.add(GetParam().key(i)), i);
    for (std::uint64_t i = 0; i < kKeys; ++i) ASSERT_EQ(numbers.add(GetParam().key(i)), i);
    EXPECT_EQ(numbers.size(), kKeys);
    EXPECT_EQ(numbers.find(GetParam().key(kKeys)), KeyNumbers64::kNone);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysDifferingInTheirHighHalf,
                         ::testing::Values(
                             // The outline grid's cells of one row: the column in the high half, the row below.
                             SpreadCase{"grid_row", [](std::uint64_t i) { return (i << 32) ^ 7u; }},
                             // Negative columns, as a board left of the origin has.
                             SpreadCase{"grid_row_left_of_origin", [](std::uint64_t i) { return (~i << 32) ^ 7u; }},
                             // Only the top bits.
                             SpreadCase{"top_bits", [](std::uint64_t i) { return i << 54; }}),
                         [](const ::testing::TestParamInfo<SpreadCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace corvane
