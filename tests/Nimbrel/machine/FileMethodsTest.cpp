// The page methods on single files through the plug-in's exports, against Wine's real files:
// answers and their kinds, host-relative names, texts by byte-order mark and character set,
// Chinese names and texts (code page 936), and sizes beyond 32 bits.
#include <gtest/gtest.h>

#include <windows.h>

#include "PageCalls.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "machine/OperationError.h"
#include "machine/ZipOps.h"
#include "support/TestSupport.h"
#include "zipbuild/ZipBuilder.h"

using pluginhost::PageCalls;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// Prepares files in a scratch folder, runs page methods on them by name with text arguments, and
// compares the answer or the resulting bytes on disk with known values. Bool and Text give just
// the result, while Call also exposes the MIME type, status and status text where those matter.
// Later steps in a test often build on the file an earlier step left, so the order inside a test
// counts. The gzip test goes past the page and calls DecompressGZip directly.
class FileMethods : public ::testing::Test {
 protected:
  PageCalls page;
  testing_support::ScratchDir dir;
  // The scratch folder relative to the host program (the test program).
  std::wstring Relative(const std::wstring& name) {
    return dir.path().substr(testing_support::ExeDir().size()) + name;
  }
};

// A file of `size` bytes without writing them (a sparse file on Wine's file systems).
bool MakeLargeFile(const std::wstring& path, int64_t size) {
  // CREATE_ALWAYS empties a file that already exists, so the final length comes only from the
  // calls below. The handle closes when the function returns.
  win::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER at{};
  // The full 64-bit member is set, because the sizes used here do not fit the 32-bit low part.
  at.QuadPart = size;
  // SetEndOfFile takes the current file pointer as the new length, so the pointer has to be moved
  // first. A failed open stops the chain before either call gets the handle.
  return file && ::SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) &&
         ::SetEndOfFile(file.get());
}

}  // namespace

TEST_F(FileMethods, FileFactsOfChineseNamesThroughHostRelativeAndFullPaths) {
  ASSERT_TRUE(win::CreateFolderTree(dir / L"数据"));
  ASSERT_TRUE(WriteFileBytes(dir / L"数据\\报表.txt", "abc"));
  // Both spellings name one file, so equal answers show that a relative name is resolved against
  // the host program's folder.
  for (const std::wstring& name : {dir / L"数据\\报表.txt", Relative(L"数据\\报表.txt")}) {
    EXPECT_TRUE(page.Bool(L"FileExists", {{L"filename", name}}));
    const auto size = page.Call(L"GetFileSize", {{L"filename", name}});
    EXPECT_EQ(size.body, "3");
    EXPECT_EQ(size.mimeType, L"application/integer");
    // The comparison is case-sensitive: the MD5 is answered in lower-case hex, the SHA-1 below in
    // upper case.
    EXPECT_EQ(page.Text(L"GetFileMd5Code", {{L"filename", name}}),
              L"900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(page.Text(L"GetFileSha1Code", {{L"filename", name}}),
              L"A9993E364706816ABA3E25717850C26C9CD0D89D");
  }
  // A folder "exists" as a file too; DirExists only for folders.
  EXPECT_TRUE(page.Bool(L"FileExists", {{L"filename", Relative(L"数据")}}));
  EXPECT_TRUE(page.Bool(L"DirExists", {{L"dirname", Relative(L"数据")}}));
  EXPECT_FALSE(page.Bool(L"DirExists", {{L"dirname", Relative(L"数据\\报表.txt")}}));
  // A missing file is answered with -1 as text.
  EXPECT_EQ(page.Text(L"GetFileSize", {{L"filename", dir / L"absent"}}), L"-1");
  // The suffix "-test" cannot be held by the four numbers of the binary version record, so the
  // answer has to come from the version text.
  EXPECT_EQ(page.Text(L"GetFileVersion",
                      {{L"filename", testing_support::ExeDir() + L"nimpub_helper.exe"}}),
            L"1.2.3.4-test");

  // The last-write time as stored (UTC), as a date-time.
  FILETIME written{};
  // The third field is the day of the week, which the conversion ignores; the day of the month is
  // the 4 after it. The last field is 7 milliseconds.
  SYSTEMTIME stamp{2021, 3, 0, 4, 5, 6, 7, 0};
  ::SystemTimeToFileTime(&stamp, &written);
  {
    // The block closes this handle, opened without sharing, before the page method looks at the
    // file. The right to write attributes is enough for SetFileTime.
    win::UniqueFile file(::CreateFileW((dir / L"数据\\报表.txt").c_str(), FILE_WRITE_ATTRIBUTES, 0,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(::SetFileTime(file.get(), nullptr, nullptr, &written));
  }
  const auto modified =
      page.Call(L"GetFileLastModified", {{L"filename", Relative(L"数据\\报表.txt")}});
  EXPECT_EQ(modified.mimeType, L"application/datetime");
  // The hour stays 05 whatever the local time zone, each part is padded to two digits, and the 7
  // milliseconds are dropped.
  EXPECT_EQ(modified.body, "2021/03/04 05:06:07");
}

TEST_F(FileMethods, SizesBeyond32BitsAreAnsweredWhole) {
  // The ll suffix makes the shift 64 bits wide. 5 * 2^30 is 5368709120; cut to 32 bits it would
  // show up as 1073741824.
  constexpr int64_t kFiveGiB = 5ll << 30;
  ASSERT_TRUE(win::CreateFolderTree(dir / L"big\\sub"));
  ASSERT_TRUE(MakeLargeFile(dir / L"big\\sub\\large.bin", kFiveGiB));
  ASSERT_TRUE(WriteFileBytes(dir / L"big\\small.bin", "12345"));
  const auto size = page.Call(L"GetFileSize", {{L"filename", dir / L"big\\sub\\large.bin"}});
  EXPECT_EQ(size.body, "5368709120");
  EXPECT_EQ(size.mimeType, L"application/integer");
  const std::wstring listing = page.Text(L"GetFilesOfDir", {{L"dirname", dir / L"big\\sub"}});
  // 5368709120 / 1024^3 is exactly 5, hence "5.00GB" with two decimals.
  EXPECT_NE(listing.find(L"\"size\":5368709120,\"sizeStr\":\"5.00GB\""), std::wstring::npos)
      << text::WideToUtf8(listing);
  const std::wstring summary = page.Text(L"GetDirInfos", {{L"dirname", dir / L"big"}});
  // The sum is 5368709120 + 5 bytes, so files in the subfolder are counted too. The single folder
  // is sub; big itself is not counted.
  EXPECT_NE(summary.find(L"\"filesCount\":2,\"filesSize\":5368709125,\"filesSizeStr\":\"5.00GB\","
                         L"\"dirsCount\":1}"),
            std::wstring::npos)
      << text::WideToUtf8(summary);

  ULARGE_INTEGER available{}, total{}, free{};
  ASSERT_TRUE(::GetDiskFreeSpaceExW(dir.path().c_str(), &available, &total, &free));
  const auto diskSize = page.Call(L"DiskSize", {{L"drive", dir.path()}});
  EXPECT_EQ(diskSize.body, std::to_string(total.QuadPart));
  EXPECT_EQ(diskSize.mimeType, L"application/integer");
  // Free space can change between two calls, so only the presence of an answer is checked, unlike
  // the total above.
  EXPECT_FALSE(page.Text(L"DiskFree", {{L"drive", dir.path()}}).empty());
  // Relies on there being no drive Q: on the test machine.
  EXPECT_EQ(page.Text(L"DiskFree", {{L"drive", L"Q:\\nowhere\\"}}), L"-1");
}

TEST_F(FileMethods, TextsAreReadByTheirByteOrderMarkOrTheFlag) {
  struct Case {
    const char* bytes;
    // The length is given apart from the bytes because the UTF-16 case contains a zero byte, which
    // would end a C string early.
    size_t size;
    const wchar_t* utf8Flag;
    const wchar_t* text;
  };
  // In the first two cases the mark wins over the flag "false". The bytes 2D 4E are U+4E2D in
  // little-endian order. The literals before "abc" are split because a, b and c are hex digits and
  // would otherwise be drawn into the \xD0 escape.
  const Case cases[] = {
      {"\xFF\xFE\x2D\x4E\x41\x00", 6, L"false", L"中A"},
      {"\xEF\xBB\xBF\xE4\xB8\xAD", 6, L"false", L"中"},
      {"\xE4\xB8\xAD", 3, L"true", L"中"},
      {"\xD6\xD0"
       "abc",
       5, L"false", L"中abc"},  // code page 936
      {"\xD6\xD0"
       "abc",
       5, L"True", L"中abc"},                     // only "true" is true
      {"\xFF\xFE", 2, L"true", L"\xFFFD\xFFFD"},  // too short for a mark: decoded as UTF-8
      {"", 0, L"true", L""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileBytes(dir / L"文本.txt", std::string(c.bytes, c.size)));
    EXPECT_EQ(
        page.Text(L"GetFileStr", {{L"filename", Relative(L"文本.txt")}, {L"utf8", c.utf8Flag}}),
        c.text)
        << c.bytes;
  }
  const auto missing = page.Call(L"GetFileStr", {{L"filename", dir / L"absent.txt"}});
  // The status is a server error and the text names the method.
  EXPECT_EQ(missing.status, 500);
  EXPECT_NE(missing.statusText.find(L"[GetFileStr]Cannot open file"), std::wstring::npos);
  // An empty name, unlike a missing file, gives an empty text.
  EXPECT_EQ(page.Text(L"GetFileStr", {{L"filename", L""}}), L"");
}

TEST_F(FileMethods, TextsAreSavedInTheNamedCharacterSetWithoutMark) {
  struct Case {
    const wchar_t* encoding;
    const char* bytes;
  };
  // The same two characters take two bytes each in gb2312 and three each in UTF-8, so the bytes
  // tell which conversion ran.
  const Case cases[] = {
      {L"gb2312", "\xD6\xD0\xCE\xC4"},
      {L"utf-8", "\xE4\xB8\xAD\xE6\x96\x87"},
      {L"", "\xE4\xB8\xAD\xE6\x96\x87"},  // utf-8 when none is named
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(page.Bool(
        L"SaveStrToFile",
        {{L"filename", Relative(L"存.txt")}, {L"str", L"中文"}, {L"encoding", c.encoding}}))
        << c.encoding;
    // The whole content is compared, so a byte-order mark at the front would fail the check.
    EXPECT_EQ(ReadFileBytes(dir / L"存.txt"), c.bytes) << text::WideToUtf8(c.encoding);
  }
  // An unknown character set writes nothing: the file keeps what it held.
  EXPECT_FALSE(page.Bool(
      L"SaveStrToFile",
      {{L"filename", Relative(L"存.txt")}, {L"str", L"x"}, {L"encoding", L"no-such-charset"}}));
  // These are the six bytes from the last round of the loop, so the refused call neither emptied
  // the file nor wrote "x".
  EXPECT_EQ(ReadFileBytes(dir / L"存.txt"), "\xE4\xB8\xAD\xE6\x96\x87");
  EXPECT_FALSE(page.Bool(L"SaveStrToFile", {{L"filename", L""}, {L"str", L"x"}}));
}

TEST_F(FileMethods, CopyRenameAndDelete) {
  ASSERT_TRUE(WriteFileBytes(dir / L"源.txt", "new"));
  ASSERT_TRUE(WriteFileBytes(dir / L"目标.txt", "old"));
  // The flag goes in as text, so the exact spelling that counts as true can be tested.
  const auto copy = [&](const wchar_t* failIfExists) {
    return page.Bool(L"CopyFile", {{L"srcFile", dir / L"源.txt"},
                                   {L"desFile", dir / L"目标.txt"},
                                   {L"failIfExists", failIfExists}});
  };
  EXPECT_FALSE(copy(L"true"));
  EXPECT_EQ(ReadFileBytes(dir / L"目标.txt"), "old");
  // "True" is taken as false, so the existing target is overwritten.
  EXPECT_TRUE(copy(L"True"));  // only "true" is true
  EXPECT_EQ(ReadFileBytes(dir / L"目标.txt"), "new");

  EXPECT_TRUE(
      page.Bool(L"RenameFile", {{L"oldname", dir / L"目标.txt"}, {L"newname", dir / L"改名.txt"}}));
  EXPECT_EQ(ReadFileBytes(dir / L"改名.txt"), "new");
  EXPECT_TRUE(page.Bool(L"DeleteFile", {{L"filename", Relative(L"改名.txt")}}));
  EXPECT_FALSE(win::FileExists(dir / L"改名.txt"));
  // The file went with the call before, so deleting it again answers false.
  EXPECT_FALSE(page.Bool(L"DeleteFile", {{L"filename", Relative(L"改名.txt")}}));
}

TEST_F(FileMethods, ZipArchivesAreExtractedOnlyWhenEveryEntryStaysInside) {
  using zipbuild::BuildEntry;
  // The list has no entry for the folder a itself, so extraction must create it. The second name
  // is given as UTF-8 bytes and has to arrive on disk as 中.txt.
  ASSERT_TRUE(WriteFileBytes(
      dir / L"good.zip",
      zipbuild::BuildZip({BuildEntry{"a/b.txt", "ab"}, BuildEntry{"\xE4\xB8\xAD.txt", "zh"}})));
  EXPECT_TRUE(
      page.Bool(L"ExtractZipFile", {{L"zipFile", dir / L"good.zip"}, {L"desDir", dir / L"out"}}));
  EXPECT_EQ(ReadFileBytes(dir / L"out\\a\\b.txt"), "ab");
  EXPECT_EQ(ReadFileBytes(dir / L"out\\中.txt"), "zh");

  // The names leave the target by a direct "..", by climbing one level more than they descend, by
  // a drive, by a root and by a network share.
  for (const char* hostile : {"../escaped.txt", "a/../../escaped.txt", "C:/escaped.txt",
                              "/escaped.txt", "\\\\srv\\share\\escaped.txt"}) {
    // A harmless entry comes first, so the test can tell whether it was left on disk before the
    // bad name was met.
    ASSERT_TRUE(WriteFileBytes(
        dir / L"slip.zip",
        zipbuild::BuildZip({BuildEntry{"first.txt", "1"}, BuildEntry{hostile, "evil"}})));
    EXPECT_FALSE(
        page.Bool(L"ExtractZipFile", {{L"zipFile", dir / L"slip.zip"}, {L"desDir", dir / L"slip"}}))
        << hostile;
    // From the target folder slip, one ".." leads to the scratch folder, which is where an escaped
    // file would appear.
    EXPECT_FALSE(win::FileExists(dir / L"escaped.txt")) << hostile;
    // One bad name refuses the whole archive: the good entry before it must not remain either.
    EXPECT_FALSE(win::FileExists(dir / L"slip\\first.txt")) << hostile;
  }
  EXPECT_FALSE(page.Bool(L"ExtractZipFile", {{L"zipFile", dir / L"good.zip"}, {L"desDir", L""}}));
  EXPECT_FALSE(
      page.Bool(L"ExtractZipFile", {{L"zipFile", dir / L"absent.zip"}, {L"desDir", dir / L"x"}}));
}

// An operation without a page method of its own (other page objects use it).
TEST_F(FileMethods, GzipFilesAreUnpackedOtherFilesCopied) {
  ASSERT_TRUE(WriteFileBytes(dir / L"a.gz", zipbuild::Gzip("unpacked text")));
  EXPECT_TRUE(nimbrel::machine::DecompressGZip(dir / L"a.gz", dir / L"a.txt"));
  EXPECT_EQ(ReadFileBytes(dir / L"a.txt"), "unpacked text");
  ASSERT_TRUE(WriteFileBytes(dir / L"plain.bin", "not gzip at all, kept as it is"));
  // The target still holds the text unpacked above, so this also shows that an existing file is
  // replaced.
  EXPECT_TRUE(nimbrel::machine::DecompressGZip(dir / L"plain.bin", dir / L"a.txt"));
  EXPECT_EQ(ReadFileBytes(dir / L"a.txt"), "not gzip at all, kept as it is");
  std::string broken = zipbuild::Gzip(std::string(100, 'x'));
  // Index 12 lies past the ten fixed header bytes, so the file is still recognised as gzip. XOR
  // with a non-zero value is sure to change the byte.
  broken[12] ^= 0x55;
  ASSERT_TRUE(WriteFileBytes(dir / L"broken.gz", broken));
  // Damaged gzip data raises an exception; it is not copied as it is like the plain file above.
  EXPECT_THROW(nimbrel::machine::DecompressGZip(dir / L"broken.gz", dir / L"b.txt"),
               nimbrel::machine::OperationError);
  // A failed unpacking leaves no partial target behind.
  EXPECT_FALSE(win::FileExists(dir / L"b.txt"));
}
