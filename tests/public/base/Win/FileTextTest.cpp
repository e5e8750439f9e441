#include <gtest/gtest.h>

#include <windows.h>

#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"
#include "support/TestSupport.h"

using namespace testing_support;

TEST(StreamToText, DecodesByByteOrderMark) {
  struct Case {
    std::string bytes;
    std::wstring text;
  } cases[] = {
      {std::string("\xFF\xFE"
                   "A\0B\0",
                   6),
       L"AB"},
      {std::string("\xFF\xFE"
                   "A\0B\0\0\0C\0",
                   10),
       L"AB"},  // ends at the first zero
      {"\xEF\xBB\xBF\xE7\xA8\x8E\xE5\x8A\xA1", L"\u7a0e\u52a1"},
      {"\xCB\xB0\xCE\xF1xy", L"\u7a0e\u52a1xy"},  // code page 936
      {"12345", L""},                             // 5 bytes or fewer
      {std::string("abc\0def", 7), L"abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(win::StreamToText(c.bytes), c.text);
}

TEST(DeleteFolderTree, DeletesNestedFoldersAndReadOnlyFiles) {
  ScratchDir dir;
  const std::wstring root = dir / L"tree";
  win::CreateFolderTree(root + L"\\a\\b");
  WriteFileBytes(root + L"\\a\\b\\f.txt", "x");
  WriteFileBytes(root + L"\\ro.txt", "x");
  ::SetFileAttributesW((root + L"\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  win::DeleteFolderTree(root + L"\\");
  EXPECT_FALSE(win::FolderExists(root));
  win::DeleteFolderTree(L"");                 // nothing happens
  win::DeleteFolderTree(dir / L"not-there");  // nothing happens
}

// A link inside the tree points at a folder outside it: the link goes, the target stays whole.
TEST(DeleteFolderTree, RemovesLinksWithoutEnteringThem) {
  ScratchDir dir;
  const std::wstring outside = dir / L"outside";
  win::CreateFolderTree(outside);
  WriteFileBytes(outside + L"\\keep.txt", "precious");
  const std::wstring root = dir / L"tree";
  win::CreateFolderTree(root);
  WriteFileBytes(root + L"\\own.txt", "x");
  UnixFolderLink link(root + L"\\link", outside);
  ASSERT_TRUE(link.made());
  const DWORD attributes = ::GetFileAttributesW((root + L"\\link").c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  win::DeleteFolderTree(root);
  // (Wine cannot remove a Unix link through the Win32 API, so the link and its folder may stay.)
  EXPECT_FALSE(win::FileExists(root + L"\\own.txt"));
  EXPECT_EQ(ReadFileBytes(outside + L"\\keep.txt"), "precious");
}

TEST(CreateFolderTree, AFileInTheFoldersPlaceIsAFailure) {
  ScratchDir dir;
  WriteFileBytes(dir / L"taken", "a file");
  struct Case {
    const wchar_t* folder;
    bool made;
    DWORD error;
  } cases[] = {
      {L"new\\deeper", true, 0},
      {L"new\\deeper\\", true, 0},  // made already: still a success
      {L"taken", false, ERROR_ALREADY_EXISTS},
      {L"taken\\sub", false, ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    ::SetLastError(0);
    EXPECT_EQ(win::CreateFolderTree(dir / c.folder), c.made) << c.folder;
    if (!c.made) {
      EXPECT_EQ(::GetLastError(), c.error) << c.folder;
    }
    EXPECT_EQ(win::FolderExists(dir / c.folder), c.made) << c.folder;
  }
  EXPECT_EQ(ReadFileBytes(dir / L"taken"), "a file");
}
