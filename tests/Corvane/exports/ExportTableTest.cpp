/*
 * Loads Corvane.dll from the tests' own folder and reaches it the way an outside program would,
 * through GetProcAddress. One test looks up each listed export twice, by name and by number, and
 * compares the two addresses. The other calls WriteLog with a text built from the process id, then
 * reads the current day's log back from disk. Each test keeps its own module handle for its whole
 * body, so the addresses are used while the library is still loaded.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "Win/DayLog.h"
#include "Win/Handle.h"
#include "support/TestSupport.h"

using namespace testing_support;

// Every export resolves by name and by ordinal to the same address.
TEST(ExportTable, NamesAndOrdinalsOfTheFrameworkLibrary) {
  win::UniqueModule corvane(::LoadLibraryW((ExeDir() + L"Corvane.dll").c_str()));
  ASSERT_TRUE(corvane);
  const std::pair<const char*, int> exports[] = {
      {"NativeResourceRequire", 1},
      {"NativeLoadResource", 2},
      {"UrlRequest", 3},
      {"CallRegisterFunSim", 4},
      {"CallRegisterFun", 5},
      {"UpdateApp", 6},
      {"GetUpdateRequestInfo", 7},
      {"WriteLog", 8},
      {"GetAppContext", 9},
      {"FormShowModal", 10},
      {"SetControlParams", 11},
      {"GetControlParams", 12},
      {"GetWebCoreFormEx", 13},
      {"AppTerminate", 14},
      {"GetContext", 15},
      {"UnRegContext", 16},
      {"RegContext", 17},
      {"GetMainHandle", 18},
      {"GetWebCoreForm", 19},
      {"AppRun", 20},
      {"InitMainForm", 21},
      {"InitWebCore", 22},
      {"InitApplication", 23},
  };
  for (const auto& [name, ordinal] : exports) {
    const FARPROC byName = ::GetProcAddress(corvane.get(), name);
    // GetProcAddress takes an ordinal in place of the name pointer, with the number in the low
    // word and zeros above it. Widening through ULONG_PTR gives that form for 1 to 23.
    const FARPROC byOrdinal =
        ::GetProcAddress(corvane.get(), reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal)));
    // Needed beside the comparison below, because two failed lookups would both be null and
    // compare equal.
    EXPECT_NE(byName, nullptr) << name;
    EXPECT_EQ(byName, byOrdinal) << name;
  }
}

TEST(ExportTable, WriteLogAppendsToTheLibrarysDayLog) {
  win::UniqueModule corvane(::LoadLibraryW((ExeDir() + L"Corvane.dll").c_str()));
  ASSERT_TRUE(corvane);
  using WriteLogFn = void(__stdcall*)(const char*);
  auto writeLog = reinterpret_cast<WriteLogFn>(
      reinterpret_cast<void*>(::GetProcAddress(corvane.get(), "WriteLog")));
  ASSERT_NE(writeLog, nullptr);
  const std::string text = "export line " + std::to_string(::GetCurrentProcessId());
  writeLog(text.c_str());
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  wchar_t date[16];
  // Zero padding keeps the date at ten characters, such as 2024-03-05, which fits the buffer with
  // its terminator.
  swprintf(date, 16, L"%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
  // The library sits beside the tests, so its "Temp" folder is the same as this program's.
  const std::string log = ReadFileBytes(win::DayLogFile(L"", date));
  // The ": " in front and the line break behind show that the text was written whole and ends its
  // line, whatever prefix stands before it.
  EXPECT_NE(log.find(": " + text + "\r\n"), std::string::npos);
}
