#pragma once
// Calendar dates of the proleptic Gregorian calendar as day numbers and back. Day 0 is
// 1970-01-01; OLE automation dates (the date-time values of scripts and of page bodies) count
// from 1899-12-30, kOleDateEpochDays earlier. Pure code.
#include <cstdint>

namespace text {

// Days from 1899-12-30 to 1970-01-01.
inline constexpr std::int64_t kOleDateEpochDays = 25569;

struct CivilDate {
  std::int64_t year;
  unsigned month;  // 1..12
  unsigned day;    // 1..31
};

// The day number of a date (month 1..12, day 1..31; no other check).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);
CivilDate CivilFromDays(std::int64_t days);
bool IsLeapYear(std::int64_t year);
// 28 to 31; 0 for a month outside 1..12.
unsigned DaysInMonth(std::int64_t year, unsigned month);

}  // namespace text
