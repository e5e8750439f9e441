/*
 * Converts between day numbers held in a Double and calendar parts, clock time or text. Whole days
 * and the time fraction are worked out separately and added at the end; the calendar itself comes
 * from the text library, whose day count is shifted by one epoch constant on the way in and back
 * by the same on the way out. The checked encoders and the parser answer false for bad parts,
 * while SplitDateTime throws.
 */
#include "script/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "Text/CivilDate.h"
#include "script/Convert.h"
#include "script/Errors.h"

namespace script {

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  return text::DaysFromCivil(y, m, d) + text::kOleDateEpochDays;
}

double NowAsDateTime() {
  const auto now = std::chrono::system_clock::now();
  // One clock reading serves both the local time and the milliseconds, so the two cannot fall into
  // different seconds.
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const double days = static_cast<double>(DaysFromCivil(local.tm_year + 1900,
                                                        static_cast<unsigned>(local.tm_mon + 1),
                                                        static_cast<unsigned>(local.tm_mday)));
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                         static_cast<double>(ms) / 1000.0;
  return days + seconds / 86400.0;
}

DateParts SplitDateTime(double dt) {
  // Turning away NaN and huge values first keeps the cast to an integer defined.
  if (!std::isfinite(dt) || std::fabs(dt) > 3e6) {
    throw Error("Invalid date and time", ErrorClass::EConvertError);
  }
  std::int64_t days = static_cast<std::int64_t>(std::floor(dt));
  auto ms = static_cast<std::int64_t>(std::llround((dt - static_cast<double>(days)) * 86400000.0));
  // Rounding to milliseconds can fill the whole day: 0.9999999999 comes to 86400000, which becomes
  // day 1 at midnight instead of hour 24.
  if (ms >= 86400000) {
    ++days;
    ms -= 86400000;
  }
  DateParts d{};
  const text::CivilDate date = text::CivilFromDays(days - text::kOleDateEpochDays);
  d.year = date.year;
  d.month = date.month;
  d.day = date.day;
  // Adding 7 mends the negative remainder C++ leaves: day 0 gives -1, then 6; day 1 gives 0, a
  // Sunday.
  d.weekday = static_cast<unsigned>(((days - 1) % 7 + 7) % 7);  // 1899-12-30 was a Saturday
  d.hour = static_cast<unsigned>(ms / 3600000);
  d.minute = static_cast<unsigned>(ms / 60000 % 60);
  d.second = static_cast<unsigned>(ms / 1000 % 60);
  d.ms = static_cast<unsigned>(ms % 1000);
  return d;
}

bool TryEncodeDate(std::int64_t year, std::int64_t month, std::int64_t day, double& out) {
  // The month is checked before DaysInMonth is asked, so that call sees only 1 to 12.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > text::DaysInMonth(year, static_cast<unsigned>(month))) {
    return false;
  }
  out = static_cast<double>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)));
  return true;
}

bool TryEncodeTime(std::int64_t hour, std::int64_t minute, std::int64_t second, std::int64_t ms,
                   double& out) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0 ||
      ms > 999) {
    return false;
  }
  out = static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + ms) / 86400000.0;
  return true;
}

bool ParseDateTimeText(const std::string& text, bool needDate, bool needTime, double& out) {
  std::size_t i = 0;
  auto blanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  auto number = [&](std::int64_t& v) {
    const std::size_t start = i;
    v = 0;
    // Nine digits at most, so v cannot overflow.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 9) {
      v = v * 10 + (text[i++] - '0');
    }
    return i > start;
  };
  double date = 0, time = 0;
  blanks();
  if (needDate) {
    std::int64_t y, m, d;
    if (!number(y) || i >= text.size()) return false;
    const char sep = text[i];
    if (sep != '-' && sep != '/' && sep != '.') return false;
    ++i;
    // Both separators must match: 2024-03/05 is refused.
    if (!number(m) || i >= text.size() || text[i] != sep) return false;
    ++i;
    if (!number(d) || !TryEncodeDate(y, m, d, date)) return false;
    blanks();
  }
  // Anything left after the date has to be a time, even when needTime is false; a date alone
  // leaves the time at 0.
  if (i < text.size() || needTime) {
    std::int64_t h, n, s = 0;
    if (!number(h) || i >= text.size() || text[i] != ':') return false;
    ++i;
    if (!number(n)) return false;
    if (i < text.size() && text[i] == ':') {
      ++i;
      if (!number(s)) return false;
    }
    if (!TryEncodeTime(h, n, s, 0, time)) return false;
    blanks();
  }
  if (i != text.size()) return false;
  out = date + time;
  return true;
}

}  // namespace script
