// The page methods on folders, drives, special folders and shell links through the plug-in's
// exports, against Wine's real file system and shell; walks never enter a linked folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include "PageCalls.h"
#include "Text/Utf.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "support/TestSupport.h"

using pluginhost::PageCalls;
using pluginhost::TreeContent;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// Builds small trees of known content, runs the folder methods on them through the page, and
// checks the result on disk or as exact pieces of the JSON answer. TreeContent turns a folder into
// a comparable value, which serves to show that a copy equals its source or that a refused or
// finished operation left other files alone. Most expected counts and sizes follow from the tree
// that MakeTree writes. Drives, special folders and shell links are checked against the system or
// by reading back what was made.
class FolderMethods : public ::testing::Test {
 protected:
  PageCalls page;
  testing_support::ScratchDir dir;
  // Writes three files of 1, 2 and 3 bytes, 6 in all, on three levels. The expected summaries
  // depend on these numbers. ASSERT_TRUE needs a void function, and a failure here returns from
  // this helper only, not from the calling test.
  void MakeTree(const std::wstring& root) {
    ASSERT_TRUE(win::CreateFolderTree(root + L"\\子\\深"));
    ASSERT_TRUE(WriteFileBytes(root + L"\\a.txt", "a"));
    ASSERT_TRUE(WriteFileBytes(root + L"\\子\\b.dll", "bb"));
    ASSERT_TRUE(WriteFileBytes(root + L"\\子\\深\\c.txt", "ccc"));
  }
  // The flag is passed as text: "true" keeps files that already exist in the target, "false"
  // overwrites them.
  bool CopyDir(const std::wstring& from, const std::wstring& to, const wchar_t* ignore) {
    return page.Bool(L"CopyDir", {{L"srcDir", from}, {L"desDir", to}, {L"ignoreIfExists", ignore}});
  }
};

}  // namespace

TEST_F(FolderMethods, CopyDirCopiesTheTreeKeepingOrOverwritingExistingFiles) {
  MakeTree(dir / L"源");
  EXPECT_TRUE(CopyDir(dir / L"源", dir / L"目标", L"true"));
  EXPECT_EQ(TreeContent(dir / L"目标"), TreeContent(dir / L"源"));

  // Content that differs from the source makes it visible whether the next copies kept or replaced
  // the file.
  ASSERT_TRUE(WriteFileBytes(dir / L"目标\\a.txt", "kept"));
  EXPECT_TRUE(CopyDir(dir / L"源", dir / L"目标", L"true"));
  EXPECT_EQ(ReadFileBytes(dir / L"目标\\a.txt"), "kept");
  EXPECT_TRUE(CopyDir(dir / L"源", dir / L"目标", L"false"));
  EXPECT_EQ(ReadFileBytes(dir / L"目标\\a.txt"), "a");

  // A target file that cannot be overwritten (open without shared writing) is moved aside.
  ASSERT_TRUE(WriteFileBytes(dir / L"目标\\a.txt", "locked"));
  {
    // Without shared writing the copy cannot open the file for writing, but shared deletion still
    // allows it to be renamed. The handle has to stay open during CopyDir, hence the block.
    win::UniqueFile locked(::CreateFileW((dir / L"目标\\a.txt").c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(locked);
    EXPECT_TRUE(CopyDir(dir / L"源", dir / L"目标", L"false"));
  }
  // The new content is in place under the old name, although the old file was held open during the
  // copy.
  EXPECT_EQ(ReadFileBytes(dir / L"目标\\a.txt"), "a");
  const auto moved = TreeContent(dir / L"目标\\__DeleteFiles");
  ASSERT_EQ(moved.size(), 1u);
  // The time suffix varies, so just the fixed start is compared.
  EXPECT_EQ(moved[0].first.substr(0, 6), L"a.txt.");  // then hhnnsszzz
  // Six characters for "a.txt." and nine digits for hours, minutes, seconds and milliseconds (2 +
  // 2 + 2 + 3).
  EXPECT_EQ(moved[0].first.size(), 6u + 9u);
  // The replaced content is kept in the moved file, not lost.
  EXPECT_EQ(moved[0].second, "locked");
}

TEST_F(FolderMethods, CopyDirRefusesEmptyArgumentsAMissingSourceAndItsOwnSubtree) {
  MakeTree(dir / L"源");
  // Taken over the whole scratch folder, so a file written by a refused copy would show up
  // wherever it landed.
  const auto before = TreeContent(dir.path());
  EXPECT_FALSE(CopyDir(dir / L"源", dir / L"源\\子\\拷贝", L"false"));
  EXPECT_FALSE(CopyDir(dir / L"源", dir / L"源", L"false"));
  // Source and target overlap here only once the trailing backslash and the "." part are resolved,
  // so comparing the raw texts would miss it.
  EXPECT_FALSE(CopyDir(dir / L"源\\", dir / L"源\\.\\x", L"false"));
  EXPECT_FALSE(CopyDir(dir / L"无", dir / L"x", L"false"));
  EXPECT_FALSE(CopyDir(L"", dir / L"x", L"false"));
  // A name made of a blank alone counts as empty.
  EXPECT_FALSE(CopyDir(dir / L"源", L" ", L"false"));
  EXPECT_EQ(TreeContent(dir.path()), before);
}

// (The shell that makes the link takes ASCII paths only.)
TEST_F(FolderMethods, WalksNeverEnterALinkedFolder) {
  // The linked folder has the same three files as the tree, so a walk that entered the link would
  // double the figures below.
  MakeTree(dir / L"outside");
  MakeTree(dir / L"tree");
  testing_support::UnixFolderLink link(dir / L"tree\\link", dir / L"outside");
  ASSERT_TRUE(link.made());
  const auto outside = TreeContent(dir / L"outside");

  const std::wstring listing = page.Text(L"GetFilesOfDir", {{L"dirname", dir / L"tree"}});
  // The link is listed as a folder, with an extra mark to tell it from a real one.
  EXPECT_NE(listing.find(L"{\"name\":\"link\",\"type\":\"dir\",\"link\":true}"), std::wstring::npos)
      << text::WideToUtf8(listing);
  const std::wstring summary = page.Text(L"GetDirInfos", {{L"dirname", dir / L"tree"}});
  // Entering the link would give 6 files and 12 bytes. The folder count covers direct children
  // only, here 子 and the link; 深 lies one level deeper and is not included.
  EXPECT_NE(
      summary.find(L"\"filesCount\":3,\"filesSize\":6,\"filesSizeStr\":\"6.00B\",\"dirsCount\":2}"),
      std::wstring::npos)
      << text::WideToUtf8(summary);

  EXPECT_TRUE(CopyDir(dir / L"tree", dir / L"拷贝", L"false"));
  EXPECT_FALSE(win::FolderExists(dir / L"拷贝\\链接"));
  EXPECT_EQ(ReadFileBytes(dir / L"拷贝\\子\\深\\c.txt"), "ccc");

  // Call is used because EmptyDir answers without a value that Bool could read.
  page.Call(L"EmptyDir", {{L"dirname", dir / L"tree"}, {L"recursive", L"true"}});
  // Wine cannot remove a Unix link; what it points at is untouched either way.
  EXPECT_FALSE(win::FileExists(dir / L"tree\\a.txt"));
  EXPECT_FALSE(win::FolderExists(dir / L"tree\\子"));
  // The answer is not checked, since the link that stays behind may keep the folder from being
  // removed.
  page.Bool(L"RemoveDir", {{L"dirname", dir / L"tree"}});
  // The snapshot from before the walks must still match after listing, copying, emptying and
  // removing.
  EXPECT_EQ(TreeContent(dir / L"outside"), outside);
}

TEST_F(FolderMethods, FolderListingSummaryAndRemoval) {
  MakeTree(dir / L"树");
  // The attributes have to appear in the listing. Read-only also makes the emptying below harder,
  // as Windows refuses to delete such a file until the attribute is cleared.
  ASSERT_TRUE(::SetFileAttributesW((dir / L"树\\a.txt").c_str(),
                                   FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  const std::wstring listing = page.Text(L"GetFilesOfDir", {{L"dirname", dir / L"树"}});
  // The piece ends at the time, which differs on each run; the check after it picks up behind the
  // time.
  EXPECT_NE(listing.find(L"{\"name\":\"a.txt\",\"lib\":false,\"type\":\"file\",\"time\":"),
            std::wstring::npos);
  EXPECT_NE(listing.find(L",\"size\":1,\"sizeStr\":\"1.00B\",\"readonly\":true,\"hidden\":true}"),
            std::wstring::npos)
      << text::WideToUtf8(listing);
  EXPECT_NE(listing.find(L"{\"name\":\"子\",\"type\":\"dir\"}"), std::wstring::npos);
  const std::wstring sub = page.Text(L"GetFilesOfDir", {{L"dirname", dir / L"树\\子"}});
  // The "lib" mark is true for the .dll, while a.txt above has false.
  EXPECT_NE(sub.find(L"{\"name\":\"b.dll\",\"lib\":true,\"type\":\"file\""), std::wstring::npos);
  // A missing folder and an empty name both give an empty list, whereas GetDirInfos answers null
  // for a missing one.
  EXPECT_EQ(page.Text(L"GetFilesOfDir", {{L"dirname", dir / L"无"}}), L"[]");
  EXPECT_EQ(page.Text(L"GetFilesOfDir", {{L"dirname", L""}}), L"[]");

  // The trailing backslash must not leave the name empty: the answer still says 树.
  const std::wstring summary = page.Text(L"GetDirInfos", {{L"dirname", dir / L"树\\"}});
  const std::wstring head =
      L"{\"name\":\"树\",\"readonly\":false,\"hidden\":false,\"sysfile\":false,\"time\":";
  EXPECT_EQ(summary.substr(0, head.size()), head);
  // Files are counted through all levels (1 + 2 + 3 bytes), but folders only directly below, so 深
  // does not count and the result is 1.
  EXPECT_NE(
      summary.find(L"\"filesCount\":3,\"filesSize\":6,\"filesSizeStr\":\"6.00B\",\"dirsCount\":1}"),
      std::wstring::npos);
  EXPECT_EQ(page.Text(L"GetDirInfos", {{L"dirname", dir / L"无"}}), L"null");

  // EmptyDir answers OK without a value, whether or not there was anything to empty.
  for (const std::wstring& folder : {dir / L"树", dir / L"无"}) {
    const pluginhost::Answer emptied =
        page.Call(L"EmptyDir", {{L"dirname", folder}, {L"recursive", L"false"}});
    EXPECT_EQ(emptied.status, 200) << text::WideToUtf8(folder);
    EXPECT_EQ(emptied.statusText, L"OK");
    EXPECT_EQ(emptied.body, "");
  }
  // Gone although it was read-only and hidden.
  EXPECT_FALSE(win::FileExists(dir / L"树\\a.txt"));
  // Without "recursive" the subfolder and its files stay.
  EXPECT_TRUE(win::FileExists(dir / L"树\\子\\b.dll"));
  // The folder still holds 子 with its files, so RemoveDir takes a tree that is not empty.
  EXPECT_TRUE(page.Bool(L"RemoveDir", {{L"dirname", dir / L"树"}}));
  EXPECT_FALSE(win::FolderExists(dir / L"树"));
  // None of the three levels exists yet; one call makes them all.
  EXPECT_TRUE(page.Bool(L"ForceDir", {{L"dirname", dir / L"新\\建\\夹"}}));
  EXPECT_TRUE(win::FolderExists(dir / L"新\\建\\夹"));
}

TEST_F(FolderMethods, DrivesAndSpecialFolders) {
  const std::wstring drives = page.Text(L"GetAllDrivers");
  EXPECT_NE(drives.find(L"{\"name\":\"C:\",\"type\":\"fixed\"}"), std::wstring::npos)
      << text::WideToUtf8(drives);
  EXPECT_EQ(page.Text(L"GetSystemDrive"), L"C:");
  struct Case {
    const wchar_t* method;
    const wchar_t* common;
    int csidl;
  };
  // An empty flag and "false" both mean the current user's folder, "true" the one shared by all
  // users.
  const Case cases[] = {
      {L"GetDesktopDir", L"", CSIDL_DESKTOPDIRECTORY},
      {L"GetDesktopDir", L"true", CSIDL_COMMON_DESKTOPDIRECTORY},
      {L"GetProgramsDir", L"", CSIDL_PROGRAMS},
      {L"GetStartMenuDir", L"true", CSIDL_COMMON_STARTMENU},
      {L"GetStartupDir", L"false", CSIDL_STARTUP},
      {L"GetFontsDir", L"", CSIDL_FONTS},
      {L"GetSendToDir", L"", CSIDL_SENDTO},
  };
  for (const Case& c : cases) {
    // Starts as an empty text, so a failed lookup compares as an empty path.
    wchar_t expected[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, expected);
    // The expected path is asked from the shell at run time, because it depends on the user and
    // the system set-up.
    EXPECT_EQ(page.Text(c.method, {{L"common", c.common}}), expected) << c.csidl;
  }
}

TEST_F(FolderMethods, ShellLinksAreMadeReadAndRetargeted) {
  const std::wstring program = dir / L"程序\\app.exe";
  ASSERT_TRUE(win::CreateFolderTree(dir / L"程序"));
  ASSERT_TRUE(WriteFileBytes(program, "MZ"));
  ASSERT_TRUE(WriteFileBytes(dir / L"other.exe", "MZ"));
  // The upper-case extension must be accepted as a link file too.
  EXPECT_TRUE(page.Bool(L"CreateLink", {{L"linkfile", dir / L"快捷.LNK"},
                                        {L"programPath", program},
                                        {L"programArg", L"-x"},
                                        {L"desc", L"说明"}}));
  EXPECT_EQ(page.Text(L"GetPathFromLink", {{L"linkfile", dir / L"快捷.LNK"}}), program);
  // No working folder was passed to CreateLink; it is taken from the program's path and ends with
  // a backslash.
  EXPECT_EQ(page.Text(L"GetWorkPathFromLink", {{L"linkfile", dir / L"快捷.LNK"}}), dir / L"程序\\");
  EXPECT_TRUE(page.Bool(L"SetPathOfLink",
                        {{L"linkfile", dir / L"快捷.LNK"}, {L"path", dir / L"other.exe"}}));
  // The path is read back from the file, so the new target was really saved.
  EXPECT_EQ(page.Text(L"GetPathFromLink", {{L"linkfile", dir / L"快捷.LNK"}}), dir / L"other.exe");

  // Another extension is refused, and no file may be left under that name.
  EXPECT_FALSE(
      page.Bool(L"CreateLink", {{L"linkfile", dir / L"a.url"}, {L"programPath", program}}));
  EXPECT_FALSE(win::FileExists(dir / L"a.url"));
  // The file exists but is not a shell link, which gives an empty text.
  EXPECT_EQ(page.Text(L"GetPathFromLink", {{L"linkfile", dir / L"other.exe"}}), L"");
}
