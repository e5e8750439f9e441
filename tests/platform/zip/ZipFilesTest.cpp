// Archives on disk under Wine: extraction into a real folder, and the hostile archives that must
// leave everything beside the target untouched.
#include <gtest/gtest.h>

#include <map>

#include "Win/Ansi.h"
#include "support/TestSupport.h"
#include "zip/ZipFiles.h"
#include "zipbuild/ZipBuilder.h"

using testing_support::ReadFileBytes;
using testing_support::ScratchDir;
using testing_support::WriteFileBytes;
using zipbuild::BuildEntry;
using zipbuild::BuildZip;

namespace {

// Every file below a folder (relative path -> content), links not followed.
void Snapshot(const std::wstring& folder, const std::wstring& prefix,
              std::map<std::wstring, std::string>& out) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      out[prefix + name + L"\\"] = "";
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        Snapshot(folder + name + L"\\", prefix + name + L"\\", out);
    } else {
      out[prefix + name] = ReadFileBytes(folder + name);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

std::map<std::wstring, std::string> Snapshot(const std::wstring& folder) {
  std::map<std::wstring, std::string> out;
  Snapshot(folder, L"", out);
  return out;
}

std::string Utf8(const std::wstring& w) { return win::WideToAnsi(w); }

}  // namespace

TEST(ZipFiles, ExtractsTreesWithChineseNamesInBothEncodings) {
  ScratchDir dir;
  BuildEntry utf8{"\xE6\x96\x87\xE6\xA1\xA3/\xE8\xAF\xB4\xE6\x98\x8E.txt",
                  "utf8 name"};  // 文档/说明.txt
  BuildEntry legacy{"\xCE\xC4\xB5\xB5/\xC8\xEB\xBF\xDA.js", "gbk name", 8, false};  // 文档/入口.js
  BuildEntry big{"data/zip64.bin", std::string(300000, 'x')};
  big.zip64 = big.dataDescriptor = true;
  ASSERT_TRUE(WriteFileBytes(dir / L"a.zip", BuildZip({utf8, legacy, big, {"data/", "", 0}})));

  std::wstring error;
  ASSERT_TRUE(zip::ExtractArchiveFile(dir / L"a.zip", dir / L"out", {}, &error)) << Utf8(error);
  EXPECT_EQ(ReadFileBytes(dir / L"out\\\x6587\x6863\\\x8BF4\x660E.txt"), "utf8 name");
  EXPECT_EQ(ReadFileBytes(dir / L"out\\\x6587\x6863\\\x5165\x53E3.js"), "gbk name");
  EXPECT_EQ(ReadFileBytes(dir / L"out\\data\\zip64.bin"), big.data);

  // An open archive holds its file shared for reading only.
  auto archive = zip::OpenArchiveFile(dir / L"a.zip", &error);
  ASSERT_TRUE(archive);
  EXPECT_NE(archive->Find(L"\x6587\x6863\\\x5165\x53E3.JS"), nullptr);
  HANDLE writer =
      CreateFileW((dir / L"a.zip").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);

  std::wstring missing;
  EXPECT_FALSE(zip::OpenArchiveFile(dir / L"none.zip", &missing));
  EXPECT_NE(missing.find(L"none.zip"), std::wstring::npos);
}

// Each hostile archive is refused whole: the sentinel folder beside the target stays
// byte-identical and nothing appears in the target.
TEST(ZipFiles, HostileArchivesLeaveTheSentinelUntouched) {
  ScratchDir dir;
  const std::wstring target = dir / L"target", sentinel = dir / L"sentinel";
  ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(sentinel.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((sentinel + L"\\sub").c_str(), nullptr));
  ASSERT_TRUE(WriteFileBytes(sentinel + L"\\keep.txt", "sentinel"));
  ASSERT_TRUE(WriteFileBytes(sentinel + L"\\sub\\evil.txt", "original"));
  testing_support::UnixFolderLink link(target + L"\\lnk", sentinel);
  ASSERT_TRUE(link.made());
  const auto before = Snapshot(sentinel);
  const auto targetBefore = Snapshot(target);

  std::string full = Utf8(sentinel);  // C:\...\sentinel
  std::string fullSlash = full;
  for (char& c : fullSlash)
    if (c == '\\') c = '/';
  const std::string names[] = {
      "../sentinel/evil.txt",
      "..\\sentinel\\sub\\evil.txt",
      "sub/../../sentinel/keep.txt",
      fullSlash + "/evil.txt",
      full.substr(2) + "\\evil.txt",  // \...\sentinel\evil.txt: rooted, no drive
      "\\\\?\\" + full + "\\evil.txt",
      "\\\\localhost\\c$\\evil.txt",
      "lnk/keep.txt",  // through a link that already lies in the target
      "lnk/sub/new.txt",
      "aux.txt",
      "sentinel.txt:stream",
      "ok/... /x.txt",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Good entries first: they must not be written either.
    ASSERT_TRUE(
        WriteFileBytes(dir / L"hostile.zip",
                       BuildZip({{"fine.txt", "fine"}, {"d/more.txt", "more"}, {name, "EVIL"}})));
    std::wstring error;
    EXPECT_FALSE(zip::ExtractArchiveFile(dir / L"hostile.zip", target, {}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Snapshot(sentinel), before);
    EXPECT_EQ(Snapshot(target), targetBefore);
  }
}
