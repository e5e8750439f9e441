// The plug-in's monthly trace log beside the host program.
#include <gtest/gtest.h>

#include <windows.h>

#include "Win/Ansi.h"
#include "support/TestSupport.h"
#include "workers/TraceLog.h"

using namespace nimbrel::workers;

TEST(TraceLog, TraceLinesCarryTheirPrefixesInTheMonthlyFileBesideTheHost) {
  // The fields are year, month, day of the week and day; only the first two reach the name, as
  // 202612.
  SYSTEMTIME december{2026, 12, 0, 5};
  EXPECT_EQ(TraceLogFile(L"C:\\P\\App.exe", december), L"C:\\P\\App_202612.log");
  // The process id tells this run's lines from older ones in the same monthly file.
  const std::wstring marker = L"marker " + std::to_wstring(::GetCurrentProcessId());
  TraceError(marker);
  TraceInfo(marker);
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  const std::string text =
      testing_support::ReadFileBytes(TraceLogFile(testing_support::ExePath(), now));
  // Matching up to the line break proves that nothing follows the marker.
  EXPECT_NE(text.find(win::WideToAnsi(L"】【异常】" + marker + L"\r\n")), std::string::npos);
  EXPECT_NE(text.find(win::WideToAnsi(L"】【信息】" + marker + L"\r\n")), std::string::npos);
}
