// Extraction checks the whole archive before it writes, and never writes outside the target.
#include <gtest/gtest.h>

#include <cwchar>
#include <map>

#include "zip/ZipExtract.h"
#include "zipbuild/ZipBuilder.h"

using zipbuild::BuildEntry;
using zipbuild::BuildZip;

namespace {

// A target folder in memory that records every change.
class MemorySink : public zip::FolderSink {
 public:
  // Keyed by the path exactly as the extractor passes it, without case folding, so the tests see
  // the separators it chose.
  std::map<std::wstring, std::string> files;
  // `log` keeps the changes in order; an empty log shows that nothing was made, not even something
  // removed later.
  std::vector<std::wstring> folders, log;
  std::wstring outside;  // a path under this prefix resolves outside (a link in the target)

  bool ResolvesInside(const std::wstring& relative) override {
    // The empty prefix needs its own test, since it would match every path. The comparison is by
    // characters, not by path pieces: "link" also covers "link2".
    return outside.empty() || relative.rfind(outside, 0) != 0;
  }
  bool MakeFolder(const std::wstring& relative) override {
    folders.push_back(relative);
    log.push_back(L"mkdir " + relative);
    return true;
  }
  std::unique_ptr<zip::FileWriter> NewFile(const std::wstring& relative) override {
    log.push_back(L"create " + relative);
    // Creates the map entry or empties an existing one, so a file made twice doesn't keep its
    // earlier bytes.
    files[relative].clear();
    struct Writer : zip::FileWriter {
      std::string* target;
      bool Write(const char* d, std::size_t n) override {
        target->append(d, n);
        return true;
      }
      bool Close() override { return true; }
    };
    auto w = std::make_unique<Writer>();
    // Map elements stay in place when others are added, so the pointer holds until RemoveFile
    // erases this very path.
    w->target = &files[relative];
    return w;
  }
  void RemoveFile(const std::wstring& relative) override {
    log.push_back(L"remove " + relative);
    files.erase(relative);
  }
};

// Fails when either opening or extraction does, with the reason in `error`. The source is built on
// the caller's string, which outlives the archive, as that is gone on return.
bool Extract(const std::string& bytes, MemorySink& sink, std::wstring* error,
             zip::ExtractLimits limits = {}) {
  auto archive = zip::Archive::Open(std::make_unique<zip::MemorySource>(bytes), nullptr, error);
  return archive && zip::ExtractAll(*archive, sink, limits, error);
}

}  // namespace

TEST(ZipEntryName, AcceptsPlainRelativePathsOnly) {
  // Pairs of entry name and resulting path: "/" becomes "\", "." pieces and a trailing separator
  // vanish, while "..a" and "con2" pass because only whole pieces count as ".." or a device.
  const std::pair<const wchar_t*, const wchar_t*> accepted[] = {
      {L"a.txt", L"a.txt"},    {L"dir/sub/b.js", L"dir\\sub\\b.js"},
      {L"dir\\c", L"dir\\c"},  {L"./a/./b", L"a\\b"},
      {L"folder/", L"folder"}, {L"..a/b..c", L"..a\\b..c"},
      {L"con2/x", L"con2\\x"}, {L"\x4E2D\x6587/\x6587", L"\x4E2D\x6587\\\x6587"},
  };
  for (auto [name, path] : accepted) {
    std::wstring why;
    EXPECT_EQ(zip::CheckEntryName(name, &why), path) << std::string(why.begin(), why.end());
  }
  const wchar_t* refused[] = {
      L"",
      L"/etc/passwd",
      L"\\Windows\\x.dll",
      L"\\\\server\\share\\x",
      L"C:x",
      L"C:\\x",
      L"c:/x",
      L"a/../../b",
      L"..",
      L"a/..",
      L"..\\x",
      L"a:stream",
      L"CON",
      L"con.txt",
      L"dir/Aux.log",
      L"LPT1",
      L"com9.x",
      L"nul ",
      L"COM\x00B9",
      L"x.",
      L"x ",
      L".. /x",
      L"a//b",
      L"a\x01z",
      L"a?b",
      L"a*b",
      L"a|b",
      L"a<b>",
      L"./",
      L"\"q\"",
  };
  for (const wchar_t* name : refused) {
    std::wstring why;
    // An empty path is the sign of refusal, which is why "./", with no piece left, has to be
    // refused too.
    EXPECT_EQ(zip::CheckEntryName(name, &why), L"") << std::string(name, name + wcslen(name));
    EXPECT_FALSE(why.empty());
  }
}

TEST(ZipExtract, WritesTheTreeAndSymlinksAsPlainFiles) {
  BuildEntry link{"docs/current", "../etc/target", 0};
  link.versionMadeBy = 0x0314;  // Unix host
  // Unix hosts keep the file mode in the upper 16 bits: 0120000 is the symlink type and 0777 the
  // permissions.
  link.externalAttributes = 0120777u << 16;
  const std::string bytes = BuildZip(
      {{"docs/", "", 0}, {"docs/a.txt", "alpha"}, {"b/c/d.bin", std::string(100000, 'z')}, link});
  MemorySink sink;
  std::wstring error;
  ASSERT_TRUE(Extract(bytes, sink, &error)) << std::string(error.begin(), error.end());
  EXPECT_EQ(sink.files[L"docs\\a.txt"], "alpha");
  EXPECT_EQ(sink.files[L"b\\c\\d.bin"], std::string(100000, 'z'));
  EXPECT_EQ(sink.files[L"docs\\current"], "../etc/target");  // the link text, as a file
  // Three files from four entries: "docs/" makes only a folder.
  EXPECT_EQ(sink.files.size(), 3u);
}

// One bad entry anywhere refuses the archive before anything is made.
TEST(ZipExtract, RefusesTheWholeArchiveBeforeWriting) {
  BuildEntry encrypted{"z.txt", "x", 0};
  encrypted.extraFlags = 1;
  BuildEntry tooBig{"big.bin", "x"};
  // Declares 2000 bytes, above the 1000 allowed per entry below, though its data is one character.
  tooBig.size = 2000;
  // Each case puts a good entry first, so an extractor that checked entries one at a time while
  // writing would leave a trace in the log.
  struct Case {
    const char* what;
    std::vector<BuildEntry> entries;
    std::wstring outside;
    const wchar_t* error;
  } cases[] = {
      {"traversal", {{"good.txt", "g"}, {"../evil.txt", "e"}}, L"", L"\"..\""},
      {"absolute", {{"good.txt", "g"}, {"/evil.txt", "e"}}, L"", L"absolute"},
      {"drive", {{"good.txt", "g"}, {"C:/evil.txt", "e"}}, L"", L"drive"},
      {"device", {{"good.txt", "g"}, {"dir/nul.txt", "e"}}, L"", L"device"},
      {"through a link",
       {{"good.txt", "g"}, {"link/evil.txt", "e"}},
       L"link",
       L"outside the target"},
      {"encrypted", {{"good.txt", "g"}, encrypted}, L"", L"encrypted"},
      {"method", {{"good.txt", "g"}, {"m.txt", "x", 14}}, L"", L"method 14"},
      {"entry cap", {{"good.txt", "g"}, tooBig}, L"", L"entry limit"},
      {"file and folder", {{"a", "file"}, {"a/b.txt", "e"}}, L"", L"both a file and a folder"},
  };
  for (const Case& c : cases) {
    MemorySink sink;
    sink.outside = c.outside;
    std::wstring error;
    EXPECT_FALSE(Extract(BuildZip(c.entries), sink, &error, {1000, 1 << 20})) << c.what;
    EXPECT_NE(error.find(c.error), std::wstring::npos)
        << c.what << ": " << std::string(error.begin(), error.end());
    EXPECT_TRUE(sink.log.empty()) << c.what;
  }
  MemorySink sink;
  std::wstring error;
  // Each file's 600 bytes fit the entry limit of 1000, but together they make 1200, over the total
  // limit of 1000.
  EXPECT_FALSE(Extract(BuildZip({{"a", std::string(600, 'a')}, {"b", std::string(600, 'b')}}), sink,
                       &error, {1000, 1000}));
  EXPECT_TRUE(sink.log.empty());
}

TEST(ZipExtract, DataErrorStopsAndRemovesThePartialFile) {
  BuildEntry bad{"bad.bin", std::string(200000, 'q')};
  // A wrong checksum shows only after all the data is unpacked, so this passes the checks made
  // before writing and fails with bad.bin already created.
  bad.crc = 1;
  MemorySink sink;
  std::wstring error;
  EXPECT_FALSE(Extract(BuildZip({{"ok.txt", "ok"}, bad, {"after.txt", "never"}}), sink, &error));
  EXPECT_NE(error.find(L"CRC-32"), std::wstring::npos);
  EXPECT_EQ(sink.files.count(L"bad.bin"), 0u);
  EXPECT_EQ(sink.files.count(L"after.txt"), 0u);
  // The removal is the last change of all, so nothing was started after the failure.
  EXPECT_EQ(sink.log.back(), L"remove bad.bin");
}
