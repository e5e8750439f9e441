// Calendar dates as day numbers: known days across leap rules and eras, and the way back.
#include <gtest/gtest.h>

#include "Text/CivilDate.h"

TEST(CivilDate, DayNumbersOfKnownDatesAndBack) {
  const struct {
    std::int64_t year;
    unsigned month, day;
    std::int64_t days;
  } rows[] = {
      {1970, 1, 1, 0},        {2000, 3, 1, 11017},   {1899, 12, 30, -text::kOleDateEpochDays},
      {1600, 2, 29, -135081}, {2024, 12, 31, 20088}, {1, 1, 1, -719162},
  };
  // Dates before 1970 have negative day numbers. The 1899 row fixes kOleDateEpochDays as the
  // positive distance from 1899-12-30 to 1970-01-01, so it is negated here.
  for (const auto& r : rows) {
    EXPECT_EQ(text::DaysFromCivil(r.year, r.month, r.day), r.days) << r.year;
    const text::CivilDate back = text::CivilFromDays(r.days);
    EXPECT_EQ(back.year, r.year);
    EXPECT_EQ(back.month, r.month);
    EXPECT_EQ(back.day, r.day);
  }
  // Every day of four centuries comes back as the next date after the one before.
  text::CivilDate previous = text::CivilFromDays(-146097 - 1);
  // 146097 is the day count of 400 Gregorian years, 400 * 365 + 97 leap days, so the loop runs one
  // full leap cycle to each side of 1970.
  for (std::int64_t d = -146097; d < 146097; ++d) {
    const text::CivilDate date = text::CivilFromDays(d);
    // A fatal check stops at the first wrong day instead of reporting thousands. It also ties the
    // year to d, which the neighbour checks below leave out.
    ASSERT_EQ(text::DaysFromCivil(date.year, date.month, date.day), d);
    const bool nextDay = date.day == previous.day + 1 && date.month == previous.month;
    const bool nextMonth =
        date.day == 1 && previous.day == text::DaysInMonth(previous.year, previous.month) &&
        (date.month == previous.month + 1 || (date.month == 1 && previous.month == 12));
    ASSERT_TRUE(nextDay || nextMonth) << d;
    previous = date;
  }
}

TEST(CivilDate, LeapYearsAndMonthLengths) {
  EXPECT_TRUE(text::IsLeapYear(2000));
  EXPECT_FALSE(text::IsLeapYear(1900));
  EXPECT_TRUE(text::IsLeapYear(2024));
  EXPECT_FALSE(text::IsLeapYear(2023));
  EXPECT_EQ(text::DaysInMonth(1900, 2), 28u);
  EXPECT_EQ(text::DaysInMonth(2000, 2), 29u);
  EXPECT_EQ(text::DaysInMonth(2023, 4), 30u);
  EXPECT_EQ(text::DaysInMonth(2023, 12), 31u);
  // A month outside 1 to 12 has length 0.
  EXPECT_EQ(text::DaysInMonth(2023, 0), 0u);
  EXPECT_EQ(text::DaysInMonth(2023, 13), 0u);
}
