// The date-and-time text of the IDF headers, and the clock reading it is made from.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace corvane {

// yyyy/mm/dd.hh:mm:ss, 24-hour clock, every field zero-padded: "2001/11/20.14:10:18".
// The same on every machine, whatever its regional settings.
std::string IdfDateTimeText(const std::tm& time);

// The time to stamp a file with: the given seconds since 1970-01-01 00:00:00 taken as UTC
// (for reproducible files), or the local time now when none is given.
std::tm IdfClockReading(std::optional<std::int64_t> sourceDateEpoch);

// The setting SOURCE_DATE_EPOCH when it holds a whole number of seconds (for files that are the
// same byte for byte on every run); nothing when it is unset, empty or anything else.
std::optional<std::int64_t> SourceDateEpochSetting();

}  // namespace corvane
