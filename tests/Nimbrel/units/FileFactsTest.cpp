/*
 * Checks helpers that ask Windows about files, disks, the machine and COM classes, and one that
 * empties a folder. The emptying tests build a real tree with a link to a folder beside it, run
 * the deletion, then look at what is left on both sides. The other tests compare answers with
 * known facts or with each other, and pin the values used for failure: -1, an empty text or an
 * exception.
 */
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>

#include "OsTools/DiskInfo.h"
#include "OsTools/FileFacts.h"
#include "OsTools/SystemInfo.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "support/TestSupport.h"

namespace {

using testing_support::ExeDir;
using testing_support::ScratchDir;
using testing_support::UnixFolderLink;
using testing_support::WriteFileBytes;

// dir\a.txt, dir\ro.txt (read-only), dir\sub\b.txt, dir\sub\deeper\c.txt and, beside it,
// outside\keep.txt with a link dir\link -> outside.
struct Tree {
  // The order of these members matters, as they are initialised from top to bottom: the paths need
  // the scratch folder, and the link is made after its target exists. Destruction runs the other
  // way, so the link goes before the scratch folder.
  ScratchDir scratch;
  std::wstring dir = scratch / L"dir";
  std::wstring outside = scratch / L"outside";
  bool made = MakeFiles(dir, outside);
  UnixFolderLink link{dir + L"\\link", outside};

  static bool MakeFiles(const std::wstring& dir, const std::wstring& outside) {
    win::CreateFolderTree(dir + L"\\sub\\deeper");
    win::CreateFolderTree(outside);
    const bool written = WriteFileBytes(dir + L"\\a.txt", "a") &&
                         WriteFileBytes(dir + L"\\ro.txt", "r") &&
                         WriteFileBytes(dir + L"\\sub\\b.txt", "b") &&
                         WriteFileBytes(dir + L"\\sub\\deeper\\c.txt", "c") &&
                         WriteFileBytes(outside + L"\\keep.txt", "k");
    // Comes last because a read-only file can no longer be opened for writing.
    return written && ::SetFileAttributesW((dir + L"\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  }
};

TEST(FileFacts, EmptyDirectoryRecursiveKeepsTheFolderAndNeverEntersLinks) {
  Tree tree;
  ASSERT_TRUE(tree.made && tree.link.made());
  nimbrel::ostools::EmptyDirectory(win::WideToAnsi(tree.dir), true);
  EXPECT_TRUE(win::FolderExists(tree.dir));
  // (The link itself stays under Wine, which cannot remove Unix links through the Win32 API.)
  for (const wchar_t* gone : {L"\\a.txt", L"\\ro.txt", L"\\sub"}) {
    // The attribute query fails for a name that is gone, whether file or folder. For ro.txt the
    // helper has to clear the read-only attribute first, since Windows refuses to delete such a
    // file.
    EXPECT_EQ(::GetFileAttributesW((tree.dir + gone).c_str()), INVALID_FILE_ATTRIBUTES)
        << win::WideToAnsi(gone);
  }
  // This file can also be reached as dir\link\keep.txt, so its survival shows that the deletion
  // did not pass through the link.
  EXPECT_TRUE(win::FileExists(tree.outside + L"\\keep.txt"));
}

TEST(FileFacts, EmptyDirectoryNotRecursiveDeletesOnlyFiles) {
  Tree tree;
  ASSERT_TRUE(tree.made && tree.link.made());
  // The path ends in a backslash here and has none in the recursive test, so both spellings must
  // work.
  nimbrel::ostools::EmptyDirectory(win::WideToAnsi(tree.dir) + "\\", false);
  EXPECT_FALSE(win::FileExists(tree.dir + L"\\a.txt"));
  EXPECT_FALSE(win::FileExists(tree.dir + L"\\ro.txt"));
  EXPECT_TRUE(win::FileExists(tree.dir + L"\\sub\\deeper\\c.txt"));
  EXPECT_TRUE(win::FileExists(tree.outside + L"\\keep.txt"));
}

TEST(FileFacts, FileVersionAndSizes) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / L"five.txt", "12345"));
  // Needs the helper program beside the test executable. The suffix shows that the version comes
  // from the text in the resource, as the numeric form holds four numbers and no words.
  EXPECT_EQ(nimbrel::ostools::GetFileVersionText(win::WideToAnsi(ExeDir() + L"nimpub_helper.exe")),
            "1.2.3.4-test");
  EXPECT_EQ(nimbrel::ostools::GetFileVersionText(win::WideToAnsi(dir / L"five.txt")), "");

  EXPECT_EQ(nimbrel::ostools::GetFileSizeByName(win::WideToAnsi(dir / L"five.txt")), 5);
  // A missing file gives -1, so it cannot be confused with an empty one of size 0.
  EXPECT_EQ(nimbrel::ostools::GetFileSizeByName(win::WideToAnsi(dir / L"absent.txt")), -1);
  const int64_t free = nimbrel::ostools::GetDiskFreeBytes(dir.path());
  EXPECT_GT(free, 0);
  EXPECT_LE(free, nimbrel::ostools::GetDiskTotalBytes(dir.path()));
  // Relies on the machine having no drive Q.
  EXPECT_EQ(nimbrel::ostools::GetDiskFreeBytes(L"Q:\\no\\such\\drive\\"), -1);
}

TEST(SystemInfo, DrivesIdentitiesAndNames) {
  const auto drives = nimbrel::ostools::GetLogicalDriveList();
  EXPECT_NE(std::find(drives.begin(), drives.end(), "C:\\"), drives.end());
  EXPECT_EQ(nimbrel::ostools::SystemDriveEnv(), "C:");

  const std::wstring guid = nimbrel::ostools::NewGuidString();
  // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
  ASSERT_EQ(guid.size(), 38u);
  EXPECT_EQ(guid.front(), L'{');
  EXPECT_EQ(guid.back(), L'}');
  EXPECT_NE(guid, nimbrel::ostools::NewGuidString());

  EXPECT_EQ(nimbrel::ostools::HostToIPv4("localhost"), "127.0.0.1");
  EXPECT_FALSE(nimbrel::ostools::GetLoginUserName().empty());
  EXPECT_FALSE(nimbrel::ostools::GetComputerNameText().empty());
  EXPECT_FALSE(nimbrel::ostools::GetSpecialFolder(CSIDL_WINDOWS).empty());
}

TEST(SystemInfo, CreateComObjectLocalCreatesOrThrows) {
  // COM has to be entered on this thread before an object can be created, and the apartment is
  // declared first so that it outlives the objects below.
  nimbrel::ostools::ComApartment com;
  EXPECT_TRUE(nimbrel::ostools::CreateComObjectLocal(CLSID_ShellLink));
  // An id that no class is registered under: the failure arrives as an exception, not as an empty
  // pointer.
  EXPECT_THROW(
      nimbrel::ostools::CreateComObjectLocal(GUID{0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}}),
      nimbrel::ostools::ComObjectError);
}

}  // namespace
