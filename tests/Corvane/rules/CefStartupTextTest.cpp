// Decisions of the page engine's start-up: locale, library search, switches, emulation value.
#include <gtest/gtest.h>

#include <set>

#include "rules/CefStartupText.h"

// Either argument alone is enough for zh-CN: id 2052 wins over an English name, and the name
// 中文(简体) wins over id 1033. With neither, the result is empty, not some default locale.
TEST(CefStartupText, Locale) {
  EXPECT_EQ(rules::ChooseCefLocale(2052, L"English"), L"zh-CN");
  EXPECT_EQ(rules::ChooseCefLocale(1033, L"中文(简体)"), L"zh-CN");
  EXPECT_EQ(rules::ChooseCefLocale(1033, L"English (United States)"), L"");
}

TEST(CefStartupText, LibrarySearchOrder) {
  struct Case {
    // The whole disk of one case: the search learns about files only by asking the lambda below,
    // so the order of the candidates decides which path comes back. Rows 1 and 2 put the CefLib
    // subfolder before the program folder, and that folder before the system drive.
    std::set<std::wstring> existing;
    wchar_t systemDrive;
    std::wstring found;
  } cases[] = {
      {{L"P:\\app\\CefLib\\libcef.dll", L"P:\\app\\libcef.dll"},
       L'C',
       L"P:\\app\\CefLib\\libcef.dll"},
      {{L"P:\\app\\libcef.dll", L"C:\\Tamberk\\CefLib\\libcef.dll"}, L'C', L"P:\\app\\libcef.dll"},
      {{L"D:\\Tamberk\\CefLib\\libcef.dll",
        L"D:\\Tamberk\\CommonFiles\\CefLib\\3.1650\\libcef.dll"},
       L'D',
       L"D:\\Tamberk\\CommonFiles\\CefLib\\3.1650\\libcef.dll"},
      // Only on C: while the system lies on D: -- still found.
      {{L"C:\\Tamberk\\CommonFiles\\CefLib\\libcef.dll"},
       L'D',
       L"C:\\Tamberk\\CommonFiles\\CefLib\\libcef.dll"},
      {{}, L'D', L""},
  };
  for (auto& c : cases) {
    auto exists = [&](const std::wstring& p) { return c.existing.count(p) != 0; };
    EXPECT_EQ(rules::FindCefLibrary(L"P:\\app\\", c.systemDrive, exists), c.found);
  }
  // On a drive that holds no library the CefLib path still comes back, so a non-empty result here
  // is no proof that the file exists. FindCefLibrary, in contrast, answers with an empty text when
  // nothing is found.
  EXPECT_EQ(rules::FindCefLibOnDrive(L'E', [](const std::wstring&) { return false; }),
            L"E:\\Tamberk\\CefLib\\libcef.dll");
}

TEST(CefStartupText, CommandLineSwitches) {
  using Switches = std::vector<std::pair<std::wstring, std::wstring>>;
  const std::pair<std::wstring, std::wstring> gpu{L"disable-gpu", L""},
      web{L"disable-web-security", L""};
  struct Case {
    bool single;
    std::optional<std::wstring> ini;
    std::wstring proxy;
    Switches expected;
  } cases[] = {
      {false, std::nullopt, L"", {web}},  // no config.ini: no disable-gpu, no empty proxy switch
      {false, L"0", L"", {gpu, web}},
      {false, L"1", L"", {web}},
      {false, L"x", L"", {web}},  // not a number: the default 1
      {true, L"1", L"10.0.0.1:80", {gpu, web, {L"proxy-server", L"10.0.0.1:80"}}},
  };
  // Vectors compare element by element, so the order of the switches counts too. The last row
  // shows that single adds disable-gpu even though the ini value is 1.
  for (auto& c : cases) EXPECT_EQ(rules::CefStartupSwitches(c.single, c.ini, c.proxy), c.expected);
}

TEST(CefStartupText, EmulationValue) {
  struct Case {
    const wchar_t* version;
    unsigned long value;
  } cases[] = {{L"9.11.19041.0", 9000}, {L"11.0", 9000}, {L"10.0.1", 10000}, {L" 8.0 ", 8000},
               {L"7.0", 8000},          {L"", 8000},     {L"abc.1", 8000},   {L"9", 8000}};
  // The part before the first dot decides: 10.0.1 gives 10000. A text without a dot falls to 8000,
  // which is why "9" does not give the 9000 of "9.11.19041.0".
  for (auto& c : cases) EXPECT_EQ(rules::IeEmulationValue(c.version), c.value) << c.version;
}
