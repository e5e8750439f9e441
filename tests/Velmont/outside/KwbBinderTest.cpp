// The sibling-product binder's library search without a product disk: the installed library by
// its file version, the folders above the program, and what the forwarders answer.
#include <gtest/gtest.h>

#include "Win/FileSystem.h"
#include "Binders/KwbBinder.h"
#include "support/TestSupport.h"

namespace {

using binders::KwbExport;
using binders::KwbLocations;
using binders::TKWBExtInterface;

TEST(KwbBinder, InstalledLibraryIsTakenFromVersion610On) {
  const struct {
    const wchar_t* fake;
    bool taken;
  } cases[] = {{L"KwbApi_609.dll", false}, {L"KwbApi_610.dll", true}, {L"KwbApi_6100.dll", true}};
  for (const auto& c : cases) {
    testing_support::ScratchDir dir;
    const std::wstring installed = dir / L"KWBAppAPI.dll";
    ASSERT_TRUE(testing_support::CopyFake(c.fake, installed));
    TKWBExtInterface binder(KwbLocations{dir / L"program\\", installed});
    EXPECT_EQ(binder.Loaded(), c.taken) << c.fake;
    if (c.taken) {
      EXPECT_EQ(binder.LibraryPath(), installed);
    }
  }
}

TEST(KwbBinder, LibraryFourFoldersAboveTheProgramIsFound) {
  testing_support::ScratchDir dir;
  const std::wstring program = dir / L"a\\b\\c\\d\\";
  ASSERT_TRUE(win::CreateFolderTree(program));
  ASSERT_TRUE(win::CreateFolderTree(dir / L"Carryledger"));
  ASSERT_TRUE(
      testing_support::CopyFake(L"KwbApi_610.dll", dir / L"Carryledger\\KWBAppSafeguard.dll"));
  TKWBExtInterface binder(KwbLocations{program, dir / L"none\\KWBAppAPI.dll"});
  ASSERT_TRUE(binder.Loaded());
  EXPECT_EQ(binder.LibraryPath(), dir / L"Carryledger\\KWBAppSafeguard.dll");
}

// Without a library every forwarder answers its failure; a library's answers are read from
// buffers terminated at their end even when the library fills them.
TEST(KwbBinder, ForwardersAnswerFailuresOrTheLibrarysBoundedTexts) {
  testing_support::ScratchDir dir;
  TKWBExtInterface none(KwbLocations{dir / L"program\\", dir / L"KWBAppAPI.dll"});
  EXPECT_FALSE(none.Loaded());
  EXPECT_EQ(none.Forward(KwbExport::Startup), -1);
  EXPECT_EQ(none.Forward(KwbExport::IsInsert), 0);
  EXPECT_FALSE(none.GetKWBVersion());

  ASSERT_TRUE(testing_support::CopyFake(L"KwbApi_610.dll", dir / L"KWBAppAPI.dll"));
  testing_support::WriteFileBytes(dir / L"KWBAppAPI.script.ini",
                                  "[KWB]\r\nversion=V6.1.3\r\nfill=1\r\n");
  TKWBExtInterface binder(KwbLocations{dir / L"program\\", dir / L"KWBAppAPI.dll"});
  ASSERT_TRUE(binder.Loaded());
  const auto version = binder.GetKWBVersion();
  ASSERT_TRUE(version);
  EXPECT_EQ(version->size(), 1023u);
  EXPECT_EQ(version->rfind("Version=V6.1.3;", 0), 0u);
  EXPECT_EQ(binder.Forward(KwbExport::IsInsert), 1);
  EXPECT_EQ(binder.Forward(KwbExport::Startup), -1);  // the library lacks this export
}

}  // namespace
