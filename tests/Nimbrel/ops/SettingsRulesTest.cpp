// The pure rules of the settings: the area code's normal form and the download folder's choice.
#include <gtest/gtest.h>

#include "ops/SettingsRules.h"

using namespace nimbrel::ops;

// Checks the settings rules as functions from given facts to an answer, without reading a file or
// a drive. For the area code, one function picks a value out of the two INI texts or reports that
// there is none, and a second fills a short code up to six digits. For the download folder, each
// case describes the configured folder and the drives, and the answer names the folder and whether
// it has to be written back.
TEST(SettingsRules, AreaCodesAreNormalisedFromTheCommonIniValues) {
  struct Case {
    const wchar_t* swjgdm;
    const wchar_t* areacode;
    const wchar_t* code;  // nullptr: no value from the file
  };
  const Case cases[] = {
      {L"1234567890", L"44", L"234567"},  // six characters from the second
      {L" 123456 ", L"", L"23456"},       // trimmed first
      {L"12345", L"44", L"44"},          {L"12345", L"  ", nullptr}, {L"", L"", nullptr},
  };
  for (const Case& c : cases) {
    const auto code = AreaCodeFromCommonIni(c.swjgdm, c.areacode);
    if (c.code) {
      EXPECT_EQ(code, std::wstring(c.code)) << c.swjgdm;
    } else {
      EXPECT_FALSE(code) << c.swjgdm;
    }
  }
  // The usage-tracking module takes four characters of the office code.
  EXPECT_EQ(AreaCodeFromCommonIni(L"1234567890", L"44", 4), std::wstring(L"2345"));
  // Five characters are too few even when four are taken: "2345" could be cut from "12345", yet
  // the area code is used.
  EXPECT_EQ(AreaCodeFromCommonIni(L"12345", L"4401", 4), std::wstring(L"4401"));
  EXPECT_EQ(NormaliseAreaCode(L""), L"000000");
  EXPECT_EQ(NormaliseAreaCode(L"44"), L"440000");
  EXPECT_EQ(NormaliseAreaCode(L"3301"), L"330100");
  // Three digits are left as they are; the codes filled up here have none, two or four.
  EXPECT_EQ(NormaliseAreaCode(L"330"), L"330");
  EXPECT_EQ(NormaliseAreaCode(L"234567"), L"234567");
}

TEST(SettingsRules, TheDownloadFolderNeedsAFixedDriveWithFiveGibFree) {
  constexpr int64_t GiB = 1024LL * 1024 * 1024;
  // The values are the drive's root, whether it is fixed, its free bytes and whether it already
  // has a KQDownload folder.
  DriveFacts c{L"C:\\", true, 4 * GiB, false};
  DriveFacts d{L"D:\\", true, 50 * GiB, false};
  DriveFacts e{L"E:\\", false, 90 * GiB, true};  // removable
  DriveFacts dWithFolder{L"D:\\", true, 6 * GiB, true};
  struct Case {
    const char* what;
    // Holds the configured folder, whether its drive is fixed, the free bytes there (-1 where no
    // fixed drive is known), whether the folder exists, and the machine's drives.
    DownloadDirFacts facts;
    std::wstring folder;
    bool store;
  };
  // Nothing is stored only when the configured folder is taken for its room; kept for want of a
  // better one, it is stored again. In the third case E: has 90 GiB and the folder but is not
  // fixed, so D: with 6 GiB wins.
  const Case cases[] = {
      {"configured with room: used as it is",
       {L"C:\\dl", true, 6 * GiB, true, {c, d}},
       L"C:\\dl",
       false},
      {"configured without room: the roomiest drive",
       {L"C:\\dl", true, 4 * GiB, true, {c, d}},
       L"D:\\KQDownload",
       true},
      {"no configured folder: an existing KQDownload with room",
       {L"", false, -1, false, {c, e, dWithFolder}},
       L"D:\\KQDownload",
       true},
      {"configured on a drive that is not fixed: searched like none",
       {L"E:\\dl", false, -1, true, {c, d}},
       L"D:\\KQDownload",
       true},
      {"nowhere room: the existing configured folder",
       {L"C:\\dl", true, 4 * GiB, true, {c}},
       L"C:\\dl",
       true},
      {"nowhere room, no folder: the roomiest drive anyway",
       {L"C:\\dl", true, 4 * GiB, false, {c}},
       L"C:\\KQDownload",
       true},
      {"no fixed drive at all", {L"", false, -1, false, {e}}, L"", true},
      {"5 GiB exactly is enough", {L"C:\\dl", true, 5 * GiB, true, {c}}, L"C:\\dl", false},
  };
  for (const Case& t : cases) {
    const DownloadDirChoice choice = ChooseDownloadDir(t.facts);
    EXPECT_EQ(choice.folder, t.folder) << t.what;
    EXPECT_EQ(choice.store, t.store) << t.what;
  }
}
