// The sibling-product binder with a product disk: a removable drive made for the test.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "Velmont/support/VelmontFixture.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"
#include "crypto/Md5.h"
#include "Binders/KwbBinder.h"
#include "support/TestSupport.h"

namespace {

using binders::KwbLocations;
using binders::TKWBExtInterface;

// Makes a removable drive holding a product folder and lets the binder search from it, while its
// two other locations name places that are never created, so only the disk can lead to a library.
// The tests fill the product folder first and construct the binder afterwards, because the search
// is over once the constructor returns.
struct ProductDisk {
  ProductDisk() : drive(dir / L"disk\\") {}
  testing_support::ScratchDir dir;
  // Members are initialised in the order they are declared: the scratch folder first, then the
  // product folder in it, then the drive made from that folder. Moving a member would break this
  // chain.
  bool made = win::CreateFolderTree(dir / L"disk\\Carryledger");
  testing_support::RemovableDrive drive;
  std::wstring Product() const { return drive.Root() + L"Carryledger\\"; }
  KwbLocations Nowhere() const { return {dir / L"program\\", dir / L"none\\KWBAppAPI.dll"}; }
};

// The product disk names its mirror folder on a fixed drive.
TEST(KwbDisk, LibraryInTheMirrorTheDiskNames) {
  ProductDisk disk;
  ASSERT_TRUE(disk.drive.made());
  // The folder lies directly on C:, outside the scratch folder, so the process ID keeps runs at
  // the same time apart.
  const std::wstring mirror = L"velmontmirror" + std::to_wstring(::GetCurrentProcessId());
  testing_support::WriteFileBytes(
      disk.Product() + L"KWBCore.dat",
      "[mir]\r\npath=" + std::string(mirror.begin(), mirror.end()) + "\r\n");
  const std::wstring library = L"C:\\" + mirror + L"\\Carryledger\\KWBAppSafeguard.dll";
  ASSERT_TRUE(win::CreateFolderTree(L"C:\\" + mirror + L"\\Carryledger"));
  ASSERT_TRUE(testing_support::CopyFake(L"KwbApi_610.dll", library));
  {
    // The block ends the binder before the folder is deleted; Windows does not delete a DLL that
    // is still loaded.
    TKWBExtInterface binder(disk.Nowhere());
    EXPECT_TRUE(binder.Loaded());
    EXPECT_EQ(binder.LibraryPath(), library);
  }
  win::DeleteFolderTree(L"C:\\" + mirror + L"\\");
}

// The local mirror's folder is named by the MD5 of Cpbm + ZoneCode + MainAppCpbm.
TEST(KwbDisk, LocalMirrorOfTheDisksProduct) {
  ProductDisk disk;
  ASSERT_TRUE(disk.drive.made());
  testing_support::WriteFileBytes(disk.Product() + L"KWBStatic.cfg",
                                  "[KWBInfo]\r\nCpbm=A\r\nZoneCode=B\r\nMainAppCpbm=\r\n");
  // MainAppCpbm is empty, so "A" + "B" + "" gives "AB" as the text to hash.
  const std::string key = crypto::MD5DigestToHex(crypto::MD5String("AB"));
  const std::wstring mirror =
      L"C:\\KWBLocalMirror\\{" + std::wstring(key.begin(), key.end()) + L"}\\";
  ASSERT_TRUE(win::CreateFolderTree(mirror));
  ASSERT_TRUE(testing_support::CopyFake(L"KwbApi_610.dll", mirror + L"KWBAppSafeguard.dll"));
  {
    TKWBExtInterface binder(disk.Nowhere());
    EXPECT_EQ(binder.GetKwbMirrorPath(), mirror);
    EXPECT_EQ(binder.LibraryPath(), mirror + L"KWBAppSafeguard.dll");
  }
  win::DeleteFolderTree(L"C:\\KWBLocalMirror\\");
}

// No library anywhere: the product's launcher on the disk is started, hidden, in its folder.
TEST(KwbDisk, LauncherStartsWhenNoLibraryIsFound) {
  ProductDisk disk;
  ASSERT_TRUE(disk.drive.made());
  ASSERT_TRUE(testing_support::CopyFake(L"recorder.exe", disk.Product() + L"KWBLauncher.exe"));
  TKWBExtInterface binder(disk.Nowhere());
  EXPECT_FALSE(binder.Loaded());
  std::vector<std::string> journal;
  // The launcher is a process of its own and writes its journal some time after the binder
  // returns, so the test waits for the first line.
  ASSERT_TRUE(velmont_test::PumpUntil([&] {
    journal = testing_support::JournalLines(disk.Product(), L"Recorder");
    return !journal.empty();
  }));
  // Nothing between the two bars: the launcher got no arguments. The line ends with its working
  // folder.
  EXPECT_THAT(journal[0], ::testing::StartsWith("KWBLauncher.exe||"));
  EXPECT_THAT(journal[0], ::testing::EndsWith("Carryledger"));
}

}  // namespace
