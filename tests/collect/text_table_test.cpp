/*
 * Checks that the text table keeps the first value of each key, refuses a key it already has and
 * finds whole keys only, also after growing to tens of thousands of entries.
 */
#include "collect/text_table.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

TEST(TextTableTest, FindsEveryKeyWithTheValueItFirstCameWith) {
    TextTable table;
    EXPECT_FALSE(table.find(""));
    EXPECT_FALSE(table.find("R1"));
    // Enough keys to grow the table many times over; keys that share beginnings and lengths.
    for (int i = 0; i < 50000; ++i) {
        ASSERT_TRUE(table.add("T" + std::to_string(i) + "\t2540", "T" + std::to_string(i) + "[A]"));
    }
    EXPECT_TRUE(table.add("", ""));
    EXPECT_FALSE(table.add("T7\t2540", "other"));
    EXPECT_FALSE(table.add("", "other"));
    // The refused adds above leave the count alone.
    EXPECT_EQ(table.size(), 50001u);
    for (int i = 0; i < 50000; ++i) {
        const std::optional<std::string_view> value = table.find("T" + std::to_string(i) + "\t2540");
        ASSERT_TRUE(value) << i;
        EXPECT_EQ(*value, "T" + std::to_string(i) + "[A]");
    }
    EXPECT_EQ(table.find(""), std::optional<std::string_view>(""));
    // "T7" and "T7\t254" are only beginnings of the stored key "T7\t2540" and must not match it.
    EXPECT_FALSE(table.find("T7"));
    EXPECT_FALSE(table.find("T7\t254"));
    EXPECT_FALSE(table.find("T50000\t2540"));
}

}  // namespace
}  // namespace corvane
