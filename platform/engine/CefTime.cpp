// The engine's broken-down time and seconds since 1970 (UTC).
#include "CefTypes.h"
#include "Text/CivilDate.h"

double CefTime::GetDoubleT() const {
  // A zero year stands for an unset time and gives 0, the same as 1970-01-01 at midnight.
  if (year == 0) return 0;
  long long days = text::DaysFromCivil(year, month, day_of_month);
  return double(days * 86400 + hour * 3600LL + minute * 60LL + second) + millisecond / 1000.0;
}

void CefTime::SetDoubleT(double t) {
  // Rounds to the nearest millisecond, then divides downwards so that times before 1970 keep
  // positive parts: -0.001 gives ms -1, secs -1, millisecond 999, days -1 and 23:59:59.
  long long ms = static_cast<long long>(t * 1000.0 + (t >= 0 ? 0.5 : -0.5));
  long long secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  millisecond = int(ms - secs * 1000);
  long long days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
  long long rem = secs - days * 86400;
  hour = int(rem / 3600);
  minute = int(rem % 3600 / 60);
  second = int(rem % 60);
  day_of_week = int(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday (4)
  const text::CivilDate date = text::CivilFromDays(days);
  day_of_month = int(date.day);
  month = int(date.month);
  year = int(date.year);
}
