/*
 * Table tests for the two texts of a download display: each row gives an input and the exact
 * string expected, and a failing row prints its input.
 */
#include "Http/DownloadText.h"

#include <gtest/gtest.h>

TEST(DownloadText, ByteSizes) {
  struct Case {
    double value;
    const wchar_t* text;
  } cases[] = {{-1, L"--"},
               {0, L"0.00B"},
               {1024, L"1024.00B"},
               {1536, L"1.50KB"},
               {1048577, L"1.00MB"},
               {5368709120.0, L"5.00GB"},
               {2305843009213693952.0, L"2048.00PB"}};
  // A unit gives way only above 1024 of it: 1024 stays in bytes, while 1048577, one past 1024 *
  // 1024, is already 1.00MB. PB is the last unit, so 2^61 gives 2048.00PB.
  for (const Case& c : cases) EXPECT_EQ(http::FormatByteSize(c.value), c.text) << c.value;
}

TEST(DownloadText, LeftTime) {
  constexpr int64_t kSecond = 1000, kMinute = 60 * kSecond, kHour = 60 * kMinute, kDay = 24 * kHour;
  struct Case {
    int64_t ms;
    const wchar_t* text;
  } cases[] = {{-1, L"--:--:--"},
               {0, L"00:00:00"},
               {kHour + 2 * kMinute + 3 * kSecond + 999, L"01:02:03"},
               {kDay + kHour + kMinute + kSecond, L"1天 "},
               {999 * kDay, L"999天 "},
               {1000 * kDay, L"大于999天..."}};
  // Leftover milliseconds are cut, not rounded: 3723999 ms gives 01:02:03. From one day on, only
  // whole days show.
  for (const Case& c : cases) EXPECT_EQ(http::FormatLeftTime(c.ms), c.text) << c.ms;
}
