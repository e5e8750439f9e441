/*
 * Checks the emptying of folders, file versions and sizes, disk space and basic system facts
 * against real files and the running system. The folder tests build a Tree in a scratch folder,
 * with a link leading out of it, and then look at what EmptyDirectory left on both sides of the
 * link. The link is made and removed by a Unix shell, so those tests need Wine and stop at their
 * first assertion when the link could not be made.
 */
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>

#include "DiskInfo.h"
#include "FileFacts.h"
#include "SystemInfo.h"
#include "TestSupport.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"

namespace {

using testing_support::ExeDir;
using testing_support::ScratchDir;
using testing_support::WriteFileBytes;

// A Unix symbolic link to a folder, which Wine shows as a folder reparse point. Wine can neither
// make nor remove such links through the Win32 API, so a Unix shell does it. Wine gives no
// waitable handle for a Unix program: the shell's last step writes a marker file, which is
// polled for.
class UnixFolderLink {
 public:
  // The -n option makes ln replace an existing link to a folder instead of creating the new link
  // inside that folder. RunShell uses marker_, so it can run only once the members are set.
  UnixFolderLink(const std::wstring& link, const std::wstring& target)
      : link_(link), marker_(link + L".done") {
    made_ = RunShell(L"ln -sfn " + UnixPath(target) + L" " + UnixPath(link));
  }
  // Without -r, rm takes away only the link and never the folder behind it; -f accepts a link that
  // was never made.
  ~UnixFolderLink() { RunShell(L"rm -f " + UnixPath(link_)); }
  UnixFolderLink(const UnixFolderLink&) = delete;
  UnixFolderLink& operator=(const UnixFolderLink&) = delete;
  bool made() const { return made_; }

 private:
  static std::wstring UnixPath(const std::wstring& path) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    // Only Wine's kernel32 exports this function, so the pointer is null elsewhere. It is looked
    // up once and kept.
    static const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* name = unixName ? unixName(path.c_str()) : nullptr;
    // The single quotes keep spaces in a path from splitting the shell's arguments. The text is
    // copied here because the name, allocated on the process heap, is freed next.
    const std::wstring quoted = L"'" + win::AnsiToWide(name ? name : "") + L"'";
    ::HeapFree(::GetProcessHeap(), 0, name);
    return quoted;
  }
  // True when the script succeeded and the shell finished within five seconds.
  bool RunShell(const std::wstring& script) {
    ::DeleteFileW(marker_.c_str());
    // The && writes the marker only after the script has succeeded. The string is not const
    // because CreateProcessW may write to its command line buffer.
    std::wstring command =
        L"/bin/sh -c \"" + script + L" && echo ok > " + UnixPath(marker_) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(L"/bin/sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &si, &pi)) {
      return false;
    }
    win::UniqueHandle process(pi.hProcess), thread(pi.hThread);
    // 500 rounds of 10 ms make the five seconds. A failed script leaves no marker and so uses up
    // the whole wait.
    for (int i = 0; i < 500 && !win::FileExists(marker_); ++i) ::Sleep(10);
    // Deleting the marker also gives the answer, since it succeeds only when the marker was there.
    return ::DeleteFileW(marker_.c_str()) != FALSE;
  }

  std::wstring link_;
  std::wstring marker_;
  bool made_ = false;
};

// dir\a.txt, dir\ro.txt (read-only), dir\sub\b.txt, dir\sub\deeper\c.txt and, beside it,
// outside\keep.txt with a link dir\link -> outside.
struct Tree {
  // The order of the members matters: the files are made before the link that sits among them, and
  // destruction in reverse removes the link before the scratch folder.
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
    // Set last, because a read-only file could not be written. DeleteFileW refuses such a file, so
    // EmptyDirectory has to clear the attribute first.
    return written && ::SetFileAttributesW((dir + L"\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  }
};

TEST(FileFacts, EmptyDirectoryRecursiveKeepsTheFolderAndNeverEntersLinks) {
  Tree tree;
  ASSERT_TRUE(tree.made && tree.link.made());
  EmptyDirectory(win::WideToAnsi(tree.dir), true);
  EXPECT_TRUE(win::FolderExists(tree.dir));
  // (The link itself stays under Wine, which cannot remove Unix links through the Win32 API.)
  for (const wchar_t* gone : {L"\\a.txt", L"\\ro.txt", L"\\sub"}) {
    // This value comes back for a missing file and a missing folder alike, so one check serves all
    // three names.
    EXPECT_EQ(::GetFileAttributesW((tree.dir + gone).c_str()), INVALID_FILE_ATTRIBUTES)
        << win::WideToAnsi(gone);
  }
  EXPECT_TRUE(win::FileExists(tree.outside + L"\\keep.txt"));
}

TEST(FileFacts, EmptyDirectoryNotRecursiveDeletesOnlyFiles) {
  Tree tree;
  ASSERT_TRUE(tree.made && tree.link.made());
  // Passed with a trailing backslash here and without one in the recursive test; both must work.
  EmptyDirectory(win::WideToAnsi(tree.dir) + "\\", false);
  EXPECT_FALSE(win::FileExists(tree.dir + L"\\a.txt"));
  EXPECT_FALSE(win::FileExists(tree.dir + L"\\ro.txt"));
  EXPECT_TRUE(win::FileExists(tree.dir + L"\\sub\\deeper\\c.txt"));
  EXPECT_TRUE(win::FileExists(tree.outside + L"\\keep.txt"));
}

TEST(FileFacts, FileVersionAndSizes) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / L"five.txt", "12345"));
  // The suffix "-test" cannot come from the numeric version fields, so the text must be read from
  // the version strings.
  EXPECT_EQ(GetFileVersionText(win::WideToAnsi(ExeDir() + L"nimpub_helper.exe")), "1.2.3.4-test");
  EXPECT_EQ(GetFileVersionText(win::WideToAnsi(dir / L"five.txt")), "");

  EXPECT_EQ(GetFileSizeByName(win::WideToAnsi(dir / L"five.txt")), 5);
  // -1 keeps a missing file apart from an empty one, whose size is 0.
  EXPECT_EQ(GetFileSizeByName(win::WideToAnsi(dir / L"absent.txt")), -1);
  const int64_t free = GetDiskFreeBytes(dir.path());
  EXPECT_GT(free, 0);
  EXPECT_LE(free, GetDiskTotalBytes(dir.path()));
  EXPECT_EQ(GetDiskFreeBytes(L"Q:\\no\\such\\drive\\"), -1);
}

TEST(SystemInfo, DrivesIdentitiesAndNames) {
  const auto drives = GetLogicalDriveList();
  EXPECT_NE(std::find(drives.begin(), drives.end(), "C:\\"), drives.end());
  EXPECT_EQ(SystemDriveEnv(), "C:");

  const std::wstring guid = NewGuidString();
  // 32 hex digits, 4 hyphens and 2 braces make 38.
  ASSERT_EQ(guid.size(), 38u);
  EXPECT_EQ(guid.front(), L'{');
  EXPECT_EQ(guid.back(), L'}');
  EXPECT_NE(guid, NewGuidString());

  EXPECT_EQ(HostToIPv4("localhost"), "127.0.0.1");
  EXPECT_FALSE(GetLoginUserName().empty());
  EXPECT_FALSE(GetComputerNameText().empty());
  EXPECT_FALSE(GetSpecialFolder(CSIDL_WINDOWS).empty());
}

TEST(SystemInfo, CreateComObjectLocalCreatesOrThrows) {
  // COM must be initialised on this thread before any object is created, and it stays so until the
  // test ends.
  ComApartment com;
  EXPECT_TRUE(CreateComObjectLocal(CLSID_ShellLink));
  EXPECT_THROW(CreateComObjectLocal(GUID{0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}}),
               ComObjectError);
}

}  // namespace
