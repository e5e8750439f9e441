// The whole-file writer: the target holds the old content or the new one, never a part, and no
// temporary file is left behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "Win/AtomicFile.h"
#include "Win/Handle.h"
#include "support/TestSupport.h"

using namespace testing_support;

namespace {

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  win::UniqueFind find(::FindFirstFileW((folder + L"*").c_str(), &data));
  if (!find) return names;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(data.cFileName);
  } while (::FindNextFileW(find.get(), &data));
  return names;
}

}  // namespace

TEST(AtomicFile, ReplacesTheContentWhole) {
  ScratchDir dir;
  const std::wstring target = dir / L"state.json";
  ASSERT_TRUE(win::WriteFileAtomic(target, "new file"));
  ASSERT_TRUE(WriteFileBytes(target, std::string(100000, 'o')));
  ASSERT_TRUE(win::WriteFileAtomic(target, "short"));
  EXPECT_EQ(ReadFileBytes(target), "short");
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::wstring>{L"state.json"});
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileIntact) {
  ScratchDir dir;
  const std::wstring target = dir / L"state.json";
  const std::string old = "{\"old\":" + std::string(50000, '1') + "}";
  ASSERT_TRUE(WriteFileBytes(target, old));

  // The content cannot be made to the end (a member that cannot be read, a write error).
  EXPECT_FALSE(win::WriteFileAtomic(
      target, [](const win::AtomicFileSink& sink) { return sink("{\"new\":") && false; }));
  EXPECT_EQ(ReadFileBytes(target), old);

  // The target cannot be replaced (another program holds it open without sharing deletion).
  {
    win::UniqueFile holder(::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    EXPECT_FALSE(win::WriteFileAtomic(target, "new"));
    EXPECT_NE(::GetLastError(), DWORD(ERROR_SUCCESS));
  }
  EXPECT_EQ(ReadFileBytes(target), old);
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::wstring>{L"state.json"});
}
