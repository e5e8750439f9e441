// The sibling product's device on a removable drive that Wine reports as such: the device
// watcher telling the page when the device is plugged in and pulled out, and the device's
// identifier read through its device library.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <optional>

#include "BridgePage.h"
#include "Text/Utf.h"
#include "Win/FileSystem.h"
#include "workers/WorkerIntf.h"

using nlohmann::json;

namespace {

// How long a change may take to reach the page, and how long the page is watched for calls
// that must not come (the watcher looks once a second).
constexpr DWORD kQuietMs = 2500;

class KwbDevice : public bridges_test::BridgePage {
 protected:
  KwbDevice() {
    win::CreateFolderTree(product);
    testing_support::WriteFileBytes(product + L"APPLIST.XML", "<apps/>");
    testing_support::WriteFileBytes(
        product + L"KWBStatic.cfg",
        "[KWBInfo]\r\nZoneCode=4401\r\nCpbm=07040100030000\r\nMainAppCpbm=M1\r\n");
    testing_support::WriteFileBytes(product + L"KWBLauncher.exe", "MZ");
  }
  void PlugIn() {
    drive.emplace(disk);
    ASSERT_TRUE(drive->made());
    letter = drive->Root().substr(0, 2);
  }
  // Handles messages for a while, so that a report that should not come would have come.
  void Quiet() {
    const ULONGLONG end = ::GetTickCount64() + kQuietMs;
    pluginhost::PumpUntil([&] { return ::GetTickCount64() >= end; });
  }
  json PluggedIn() {
    return {{"driver", text::WideToUtf8(letter)},
            {"areacode", "4401"},
            {"productCode", "07040100030000"},
            {"mainProductCode", "M1"},
            {"mainfile", text::WideToUtf8(letter + L"\\Carryledger\\KWBLauncher.exe")}};
  }
  std::wstring disk = dir / L"disk\\";
  std::wstring product = disk + L"Carryledger\\";
  std::optional<testing_support::RemovableDrive> drive;
  std::wstring letter;
};

TEST_F(KwbDevice, TheWatcherReportsPlugInAndPullOut) {
  ASSERT_TRUE(page.Bool(L"KWBOnPullIn", {{L"callback", L"in"}}));
  ASSERT_TRUE(page.Bool(L"KWBOnPullOut", {{L"callback", L"out"}}));
  PlugIn();
  EXPECT_EQ(page.Await(L"in"), PluggedIn());

  // "null" clears the pull-in callback; the watcher goes on.
  ASSERT_TRUE(page.Bool(L"KWBOnPullIn", {{L"callback", L"null"}}));
  drive.reset();
  EXPECT_EQ(page.Await(L"out"), json({{"driver", text::WideToUtf8(letter)}}));
  Quiet();
  EXPECT_EQ(page.CallsOf(L"out").size(), 1u);

  ASSERT_TRUE(page.Bool(L"KWBOnPullIn", {{L"callback", L"in2"}}));
  PlugIn();
  EXPECT_EQ(page.Await(L"in2"), PluggedIn());
  EXPECT_EQ(page.CallsOf(L"in").size(), 1u);
}

// The identifier is [KWB] GUID of the device's "KWBID.DAT", copied out next to the plug-in and
// deleted again. A fault of the device library counts as the file missing.
TEST_F(KwbDevice, TheIdentifierComesFromTheDevice) {
  ASSERT_TRUE(testing_support::CopyFake(L"UniqUDiskAPI.dll", product + L"UniqUDiskAPI.dll"));
  win::CreateFolderTree(product + L"device");
  testing_support::WriteFileBytes(product + L"device\\KWBID.DAT", "[KWB]\r\nGUID={0A1B}\r\n");
  PlugIn();
  EXPECT_EQ(page.Text(L"KWBID"), L"{0A1B}");
  EXPECT_FALSE(win::FileExists(testing_support::ExeDir() + L"KWBID.DAT"));
  EXPECT_THAT(testing_support::JournalLines(drive->Root() + L"Carryledger\\", L"UniqUDiskAPI"),
              ::testing::Contains("Orvo_FileIsExist|KWBID.DAT"));

  Faults(product, L"UniqUDiskAPI", "Orvo_FileIsExist\r\n");
  EXPECT_EQ(page.Text(L"KWBID"), L"");
  EXPECT_THAT(BoundaryLines(),
              ::testing::Contains(bridges_test::Violation("UniqUDiskAPI.Orvo_FileIsExist")));
}

// The page object cancels its watcher when it goes (its owner empties the worker list first).
TEST_F(KwbDevice, FreeingThePageObjectStopsTheWatcher) {
  ASSERT_TRUE(page.Bool(L"KWBOnPullIn", {{L"callback", L"in"}}));
  const auto watcher = nimbrel::workers::GlobalWorkerList()->Find(L"onpullinout");
  ASSERT_TRUE(watcher);
  FreeBridges();
  EXPECT_TRUE(pluginhost::PumpUntil([&] { return !watcher->IsBusy(); }));
  EXPECT_TRUE(watcher->Cancelled());
}

}  // namespace
