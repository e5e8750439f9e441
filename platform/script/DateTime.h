#pragma once
// The library's date-time values: days since 1899-12-30 as a Double, the time of day as its
// fraction. Conversions to and from calendar parts, the clock, and the fixed text forms the
// library uses (dates "yyyy-mm-dd", times "hh:nn:ss": scripts see the same text on every machine).
#include <cstdint>
#include <string>

namespace script {

struct DateParts {
  std::int64_t year;
  unsigned month, day, hour, minute, second, ms, weekday;  // weekday: 0 Sunday .. 6 Saturday
};

// Throws Error "Invalid date and time" for a value outside the years the library handles.
DateParts SplitDateTime(double dt);
// Days since 1899-12-30 of a calendar date (Text/CivilDate.h has the calendar's rules).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);
// False for parts outside their ranges (month 1..12, day within the month, hour 0..23 ...).
bool TryEncodeDate(std::int64_t year, std::int64_t month, std::int64_t day, double& out);
bool TryEncodeTime(std::int64_t hour, std::int64_t minute, std::int64_t second, std::int64_t ms,
                   double& out);
// The local time now.
double NowAsDateTime();

constexpr char kShortDateFormat[] = "yyyy-mm-dd";
constexpr char kLongTimeFormat[] = "hh:nn:ss";
// FormatDateTime's text (y, m, d, h, n, s, z tokens, day and month names, quoted literals).
std::string FormatDateTimeText(const std::string& fmt, double dt);
// A date written year, month, day with '-', '/' or '.' between, then optionally a time
// "h:n[:s]"; false when the text is no such date.
bool ParseDateTimeText(const std::string& text, bool needDate, bool needTime, double& out);

}  // namespace script
