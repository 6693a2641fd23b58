/*
 * Produces the time stamp text in steps: SourceDateEpochSetting reads the environment,
 * IdfClockReading turns its result into calendar fields, and IdfDateTimeText formats them. A given
 * number of seconds takes the UTC path and never touches the clock or the time zone; without one,
 * the local time is used.
 */
#include "idf/idf_date.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace corvane {

std::string IdfDateTimeText(const std::tm& time) {
    char text[64];
    // std::tm counts years from 1900 and months from 0, so 101 and 10 print as "2001/11".
    std::snprintf(text, sizeof text, "%04d/%02d/%02d.%02d:%02d:%02d", time.tm_year + 1900, time.tm_mon + 1,
                  time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return text;
}

namespace {

// Calendar fields of a UTC instant, without the C library's time zone state.
// Instants outside the years 1 to 9999 are held at the nearer end, so the calendar arithmetic
// cannot overflow and the text keeps its four-digit year.
std::tm UtcFields(std::int64_t secondsSinceEpoch) {
    using namespace std::chrono;
    constexpr std::int64_t kFirstSecond = -62135596800;  // 0001-01-01 00:00:00
    constexpr std::int64_t kLastSecond = 253402300799;   // 9999-12-31 23:59:59
    const std::int64_t clamped = std::clamp(secondsSinceEpoch, kFirstSecond, kLastSecond);
    const sys_seconds instant{seconds{clamped}};
    // floor rounds to the earlier day even before 1970: second -1 falls on 1969-12-31, leaving
    // 23:59:59. Plain truncation would give a negative time of day.
    const sys_days day = floor<days>(instant);
    const year_month_day date{day};
    const hh_mm_ss timeOfDay{instant - day};
    std::tm fields{};
    fields.tm_year = static_cast<int>(date.year()) - 1900;
    fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    fields.tm_hour = static_cast<int>(timeOfDay.hours().count());
    fields.tm_min = static_cast<int>(timeOfDay.minutes().count());
    fields.tm_sec = static_cast<int>(timeOfDay.seconds().count());
    fields.tm_wday = static_cast<int>(weekday{day}.c_encoding());
    // Counts from 0, so 1 January gives 0.
    fields.tm_yday = static_cast<int>((day - sys_days{date.year() / January / 1}).count());
    return fields;
}

std::tm LocalFieldsNow() {
    const std::time_t now = std::time(nullptr);
    std::tm fields{};
#ifdef _WIN32
    // The two calls take their arguments in opposite order; both fill the caller's struct instead
    // of a shared one.
    localtime_s(&fields, &now);
#else
    localtime_r(&now, &fields);
#endif
    return fields;
}

}  // namespace

std::tm IdfClockReading(std::optional<std::int64_t> sourceDateEpoch) {
    return sourceDateEpoch ? UtcFields(*sourceDateEpoch) : LocalFieldsNow();
}

std::optional<std::int64_t> SourceDateEpochSetting() {
    const char* text = std::getenv("SOURCE_DATE_EPOCH");
    if (text == nullptr || *text == '\0') return std::nullopt;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // The number must reach the end of the text: "12x" stops at the x and is refused, as is a text
    // without digits.
    if (*end != '\0') return std::nullopt;
    return value;
}

}  // namespace corvane
