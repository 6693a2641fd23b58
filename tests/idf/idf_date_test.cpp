/*
 * Checks the step from a clock reading to the date text. The epoch cases chain IdfClockReading and
 * IdfDateTimeText, so a wrong field from either one shows in the compared string. Without an epoch
 * the result depends on the running clock, so that test brackets the reading between two calls of
 * std::time.
 */
#include "idf/idf_date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace corvane {
namespace {

std::tm Fields(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0: 2001 and 11 are stored as 101 and 10.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(IdfDateTimeText, WritesYearFirstTwentyFourHourZeroPadded) {
    EXPECT_EQ(IdfDateTimeText(Fields(2001, 11, 20, 14, 10, 18)), "2001/11/20.14:10:18");
    EXPECT_EQ(IdfDateTimeText(Fields(2024, 1, 5, 3, 4, 5)), "2024/01/05.03:04:05");
    EXPECT_EQ(IdfDateTimeText(Fields(1999, 12, 31, 23, 59, 59)), "1999/12/31.23:59:59");
}

struct EpochCase {
    const char* name;
    long long seconds;
    const char* expected;
};

class IdfClockReadingTest : public ::testing::TestWithParam<EpochCase> {};

TEST_P(IdfClockReadingTest, TakesTheEpochAsUtc) {
    EXPECT_EQ(IdfDateTimeText(IdfClockReading(GetParam().seconds)), GetParam().expected);
}

// One second before the epoch falls in 1969. 999999999999 seconds lies beyond the year 9999 and is
// held at that year's last second, so the year keeps four digits.
INSTANTIATE_TEST_SUITE_P(Rules, IdfClockReadingTest,
                         ::testing::Values(EpochCase{"epoch", 0, "1970/01/01.00:00:00"},
                                           EpochCase{"afternoon", 1006265418, "2001/11/20.14:10:18"},
                                           EpochCase{"leap_day", 951868799, "2000/02/29.23:59:59"},
                                           EpochCase{"before_epoch", -1, "1969/12/31.23:59:59"},
                                           EpochCase{"far_future_held", 999999999999LL, "9999/12/31.23:59:59"}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(IdfClockReading, WithoutEpochReadsLocalTimeNow) {
    const std::time_t before = std::time(nullptr);
    std::tm reading = IdfClockReading(std::nullopt);
    const std::time_t after = std::time(nullptr);
    // -1 lets mktime work out daylight saving itself; a wrong flag could shift the result by an
    // hour, far outside the one-second margin below.
    reading.tm_isdst = -1;
    const std::time_t asLocal = std::mktime(&reading);
    EXPECT_GE(asLocal, before - 1);
    EXPECT_LE(asLocal, after + 1);
}

}  // namespace
}  // namespace corvane
