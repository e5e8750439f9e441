// The operations object against the real files, INI functions, HTTP client and windows.
#include <gtest/gtest.h>

#include <windows.h>

#include "Http/HttpClientIntf.h"
#include "Json/JsonIntf.h"
#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "ops/NativeMethod.h"
#include "plugin/NativeLog.h"
#include "support/TestSupport.h"

#include <thread>

using namespace nimbrel::ops;
using testing_support::ScratchDir;

namespace {

// Runs the settings lookup, the memory store, the HTTP settings and the day log against real files
// and objects. The settings tests lay out a host folder and a common folder in a scratch folder,
// write the INI or JSON files a lookup reads, and then ask a TNativeMethod built on these places.
// That object keeps some of its answers, so several tests change a file behind its back or build a
// second object to tell kept values from fresh ones. Two tests reach beyond the scratch folder:
// one redirects SYSTEMDRIVE for the whole process while it runs, the other changes the HTTP client
// the process shares.
SettingsPlaces PlacesIn(const ScratchDir& dir) {
  return {dir / L"host\\", dir / L"common\\", dir / L"common\\installpath.ini"};
}

// The profile function creates a missing file but not a missing folder, so the folder has to exist
// before this is called.
void WriteIni(const std::wstring& file, const wchar_t* section, const wchar_t* key,
              const wchar_t* value) {
  ::WritePrivateProfileStringW(section, key, value, file.c_str());
}

}  // namespace

TEST(Operations, TheAreaCodeComesFromTheFirstSourceThatHasOne) {
  struct Case {
    const char* what;
    const char* envi;  // content of Config\EnviParams.cfg; nullptr: no file
    const wchar_t* swjgdm;
    const wchar_t* areacode;
    const wchar_t* code;
  };
  // "1234567890" gives the six characters from the second on, 234567. "12345" is too short for
  // that, so the area code 44 is taken and filled up to 440000. With neither, the answer is six
  // zeros.
  const Case cases[] = {
      {"office code", nullptr, L"1234567890", L"", L"234567"},
      {"area fallback", nullptr, L"12345", L"44", L"440000"},
      {"nothing", nullptr, L"", L"", L"000000"},
      {"environment file first", R"({"EnviParams":{"areaCode":"11"}})", L"1234567890", L"",
       L"110000"},
      {"an empty environment value wins", R"({"EnviParams":{"areaCode":""}})", L"1234567890", L"",
       L"000000"},
      {"a file that is no object is skipped", "[1]", L"1234567890", L"", L"234567"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const SettingsPlaces places = PlacesIn(dir);
    ::CreateDirectoryW(places.hostFolder.c_str(), nullptr);
    ::CreateDirectoryW(places.commonFolder.c_str(), nullptr);
    if (c.envi) {
      ::CreateDirectoryW((places.hostFolder + L"Config").c_str(), nullptr);
      ASSERT_TRUE(
          testing_support::WriteFileBytes(places.hostFolder + L"Config\\EnviParams.cfg", c.envi));
    }
    TNativeMethod native(places);
    // Asked before the INI file exists, the object answers the default but must not keep it: the
    // same object has to find the code once the file is written below.
    if (!c.envi) {
      EXPECT_EQ(native.GetAreaCode(), L"000000") << "no KQCommon.ini yet";
    }
    // Both values are written in each case, empty ones too, so that the order of the sources
    // decides and not a missing key.
    WriteIni(places.commonFolder + L"KQCommon.ini", L"QYXX", L"SWJGDM", c.swjgdm);
    WriteIni(places.commonFolder + L"KQCommon.ini", L"Common", L"Areacode", c.areacode);
    EXPECT_EQ(native.GetAreaCode(), c.code) << c.what;
    // A code set by a call wins over every source from then on and is filled up the same way, 3301
    // to 330100.
    native.SetAreaCode(L"3301");
    EXPECT_EQ(native.GetAreaCode(), L"330100") << c.what;
  }
}

TEST(Operations, SettingTheDownloadFolderKeepsAndWritesIt) {
  ScratchDir dir;
  TNativeMethod native(PlacesIn(dir));
  native.SetDownloadDir(L"D:\\Down\\");
  // The closing backslash is dropped both in the kept value and in the one written to the file.
  EXPECT_EQ(native.GetDownloadDir(), L"D:\\Down");
  wchar_t value[MAX_PATH] = {};
  ::GetPrivateProfileStringW(L"07770100010000", L"DownloadDir", L"", value, MAX_PATH,
                             (dir / L"common\\installpath.ini").c_str());
  EXPECT_STREQ(value, L"D:\\Down");
}

// The download folder found on the machine's own drives. A configured folder on no fixed drive
// gives way to the KQDownload folder at the root of a fixed drive, which is written back and then
// kept; a configured folder whose fixed drive has room is taken as it stands, nothing written.
TEST(Operations, TheDownloadFolderIsFoundOnTheMachinesDrives) {
  ScratchDir dir;
  const SettingsPlaces places = PlacesIn(dir);
  ASSERT_TRUE(win::CreateFolderTree(places.commonFolder));
  // Reads the file anew at each call, so it shows what was stored and not what the object
  // remembers.
  auto configured = [&] {
    wchar_t value[MAX_PATH] = {};
    ::GetPrivateProfileStringW(L"07770100010000", L"DownloadDir", L"", value, MAX_PATH,
                               places.installPathIni.c_str());
    return std::wstring(value);
  };
  auto configure = [&](const std::wstring& folder) {
    WriteIni(places.installPathIni, L"07770100010000", L"DownloadDir", folder.c_str());
  };
  // A name without a drive can't lie on a fixed drive, so the search over the drives has to start.
  configure(L"corvane-no-such-download-folder");
  {
    TNativeMethod native(places);
    const std::wstring found = native.GetDownloadDir();
    // Guards the cuts below: the first three characters are the drive's root, such as "C:\".
    ASSERT_GE(found.size(), 3u);
    // The drive letter is left out of the comparison because it depends on the machine.
    EXPECT_EQ(found.substr(1), L":\\KQDownload");
    EXPECT_EQ(::GetDriveTypeW(found.substr(0, 3).c_str()), UINT(DRIVE_FIXED));
    EXPECT_EQ(configured(), found);
    // Changes the file behind the object, which must go on answering the folder it found first.
    configure(L"D:\\Elsewhere");
    EXPECT_EQ(native.GetDownloadDir(), found) << "found once, then kept";
  }
  ULARGE_INTEGER free{};
  ASSERT_TRUE(::GetDiskFreeSpaceExW(dir.path().c_str(), &free, nullptr, nullptr));
  // 6 GiB leaves one spare, so other programs writing to the drive during the test are unlikely to
  // push it under the limit.
  constexpr ULONGLONG kClearlyRoomy = 6ull << 30;  // well above the 5 GiB a folder needs
  if (free.QuadPart < kClearlyRoomy) GTEST_SKIP() << "the scratch folder's drive has no room";
  configure(dir.path());  // with its trailing backslash, which a written value would not keep
  // Needs a new object, since the one above would have gone on answering the folder it had kept.
  TNativeMethod native(places);
  EXPECT_EQ(native.GetDownloadDir(), dir.path());
  // The backslash is still there, which shows that the setting was not written back.
  EXPECT_EQ(configured(), dir.path());
}

TEST(Operations, TheMemoryStoreKeepsTextsAtDottedPaths) {
  TMemStore store;
  // A missing path is answered with this text and not with an empty one, so callers must compare
  // with it.
  EXPECT_EQ(store.Get(L"a.b"), L"{ \"type\": \"undefined\" }");
  EXPECT_TRUE(store.Set_(L"a.b", L"1"));
  EXPECT_EQ(store.Get(L"a.b"), L"1");
  // An empty value means removal, but the name is then not split at its dots, so the text at a.b
  // stays.
  EXPECT_TRUE(store.Set_(L"a.b", L"")) << "removes only a top-level member named \"a.b\"";
  EXPECT_EQ(store.Get(L"a.b"), L"1");
  EXPECT_TRUE(store.Set_(L"top", L"x"));
  EXPECT_TRUE(store.Set_(L"top", L""));
  EXPECT_EQ(store.Get(L"top"), L"{ \"type\": \"undefined\" }");
  // An empty path names no place in the store and is refused.
  EXPECT_FALSE(store.Set_(L"", L"x"));
}

// The engine library of a version: installed in the shared folder, else (for the one shared
// version only) beside a program the usage keeper recorded, else beside a program the update
// service names.
TEST(Operations, TheEngineLibraryIsFoundInstalledOrBesideAKnownProgram) {
  struct Case {
    const char* what;
    const wchar_t* version;
    bool installed;        // the version's library in the shared engine folder
    bool keeperHasIt;      // the keeper's second program has the library beside it
    bool serviceHasIt;     // the update service's program has the library beside it
    const wchar_t* found;  // relative to the drive; "" for none
  };
  // In the first row each place has the library, so the installed one must win. In the second, 3.2
  // is not the shared version, and the copies beside the keeper's and the service's programs must
  // not be used.
  const Case cases[] = {
      {"installed", L"3.2", true, true, true, L"\\Tamberk\\CommonFiles\\Ceflib\\3.2\\libcef.dll"},
      {"another version looks no further", L"3.2", false, true, true, L""},
      {"keeper's program", L"3.1650", false, true, true, L"\\k2\\CefLib\\libcef.dll"},
      {"update service's program", L"3.1650", false, false, true, L"\\s1\\CefLib\\libcef.dll"},
      {"nowhere", L"3.1650", false, false, false, L""},
  };
  // The variable belongs to the whole process, so its value is saved here and put back after the
  // cases.
  const std::wstring savedDrive = testing_support::EnvVar(L"SYSTEMDRIVE");
  for (const Case& c : cases) {
    ScratchDir dir;
    // SYSTEMDRIVE has the form "C:", without a closing backslash; the folders appended to it start
    // with one.
    const std::wstring drive = dir.path().substr(0, dir.path().size() - 1);
    ::SetEnvironmentVariableW(L"SYSTEMDRIVE", drive.c_str());
    auto library = [&](const std::wstring& folder) {
      ASSERT_TRUE(win::CreateFolderTree(drive + folder));
      ASSERT_TRUE(testing_support::WriteFileBytes(drive + folder + L"libcef.dll", "x"));
    };
    if (c.installed) library(std::wstring(L"\\Tamberk\\CommonFiles\\Ceflib\\") + c.version + L"\\");
    if (c.keeperHasIt) library(L"\\k2\\CefLib\\");
    if (c.serviceHasIt) library(L"\\s1\\CefLib\\");
    const std::wstring shared = drive + L"\\Tamberk\\ZQEnvUpdate\\";
    ASSERT_TRUE(win::CreateFolderTree(shared));
    json::IJsonArrayPtr programs = json::NewJsonArray();
    // The first program has no library beside it, so finding the second shows that the search goes
    // on after a miss.
    for (const wchar_t* program : {L"\\k1\\a.exe", L"\\k2\\b.exe"}) {
      json::IJsonObjectPtr product = json::NewJsonObject();
      product->SetString(L"exe", drive + program);
      programs->AddObject(product);
    }
    programs->SaveToFile(shared + L"KQbgupKeeper.cfg", L"unicode");
    // The program's path is the key of the entry, not its value. Again the first entry leads
    // nowhere.
    WriteIni(shared + L"ZQService.cfg", L"ZQUpdateInfo", (drive + L"\\s0\\c.exe").c_str(), L"1");
    WriteIni(shared + L"ZQService.cfg", L"ZQUpdateInfo", (drive + L"\\s1\\d.exe").c_str(), L"1");
    TNativeMethod native(PlacesIn(dir));
    const std::wstring expected = *c.found ? drive + c.found : L"";
    EXPECT_EQ(native.FindCefLib(c.version), expected) << c.what;
  }
  ::SetEnvironmentVariableW(L"SYSTEMDRIVE", savedDrive.c_str());
}

TEST(Operations, HttpSettingsReachTheSharedClient) {
  TNativeMethod native;
  EXPECT_TRUE(
      native.HttpConfig(LR"({"agent":"A/1","accessType":"USEPROXY","timeout":1234,
      "proxy":"127.0.0.1:1","proxyUser":"u","proxyPassword":"p","retryTimes":0})"));
  http::IHttpClient* client = http::SharedHttpClient();
  EXPECT_EQ(client->Agent(), L"A/1");
  EXPECT_EQ(client->AccessType(), http::THttpAccessType::hatUseProxy);
  EXPECT_EQ(client->TimeOut(), 1234u);
  EXPECT_EQ(client->Proxy(), L"127.0.0.1:1");
  EXPECT_EQ(client->ProxyUser(), L"u");
  EXPECT_EQ(client->ProxyPassword(), L"p");
  EXPECT_EQ(client->DownloadRequestTimes(), 1u) << "no retries means one request";
  // An unknown access type falls back to direct access, leaving the proxy mode set before. A retry
  // count of 3 means three requests in all, so 0 and 1 would both mean one.
  EXPECT_TRUE(native.HttpConfig(LR"({"accessType":"other","retryTimes":3})"));
  EXPECT_EQ(client->AccessType(), http::THttpAccessType::hatDirectToInternet);
  EXPECT_EQ(client->DownloadRequestTimes(), 3u);
  EXPECT_EQ(client->Agent(), L"A/1") << "members that are absent change nothing";
  // The settings must be a JSON object; an array ends in an exception and not in a false answer.
  EXPECT_THROW(native.HttpConfig(L"[1]"), std::exception);
}

TEST(Operations, DayLogLinesOfTwoThreadsAreAllKept) {
  // The I/O and main threads write the same file at once: every line must survive whole.
  const std::wstring tag = L"Lines" + std::to_wstring(::GetCurrentProcessId());
  constexpr int kLines = 200;
  // Each message is a letter, its number and forty more of the letter, so text of the other thread
  // inside a line would break the pattern searched for below.
  auto writer = [&](char who) {
    for (int i = 0; i < kLines; ++i) {
      nimbrel::plugin::WriteNativeLog(
          std::string(1, who) + std::to_string(i) + std::string(40, who), tag);
    }
  };
  std::thread other(writer, 'b');
  writer('a');
  // The file may be read only when both writers are done.
  other.join();
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  const std::wstring file = win::DayLogFileOfToday(tag, now);
  const std::string text = testing_support::ReadFileBytes(file);
  int lines = 0;
  // Steps over the two bytes of each line end, so that none is counted twice.
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 2 * kLines);
  for (int i = 0; i < kLines; ++i) {
    EXPECT_NE(text.find(": a" + std::to_string(i) + std::string(40, 'a') + "\r\n"),
              std::string::npos);
    EXPECT_NE(text.find(": b" + std::to_string(i) + std::string(40, 'b') + "\r\n"),
              std::string::npos);
  }
  ::DeleteFileW(file.c_str());
}
