// The `native` scheme's resource handler without an engine: files, gzip bodies, zip entries and
// the failure table, as the engine reads the answer.
#include <gtest/gtest.h>

#include "SchemeFixture.h"
#include "native/SchemeState.h"
#include "native/WebNativeScheme.h"
#include "support/TestSupport.h"
#include "zipbuild/ZipBuilder.h"

using namespace scheme_test;
using testing_support::ScratchDir;
using testing_support::WriteFileBytes;
using zipbuild::BuildEntry;

namespace {

// Begins the status text of each 400 answer in the table below; the reason follows it.
const std::wstring kBadRequest = L"bad request: ";

// A gzip stream of at least `size` zero bytes, made without holding them.
std::string GzipOfZeros(std::uint64_t size) {
  const std::string zeros(1 << 20, '\0');
  // The division rounds down, so one more block makes the total reach the size: 3,000,000 bytes
  // give 2 + 1 blocks of 1,048,576, which is 3,145,728.
  return zipbuild::GzipRepeat(zeros, std::size_t(size / zeros.size() + 1));
}

}  // namespace

TEST(NativeScheme, FailureTable) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / L"broken.zip", "not an archive"));
  ASSERT_TRUE(WriteFileBytes(dir / L"a.txt", "text"));
  // The last row serves a.txt normally, which shows that the first row fails for its empty method
  // and not for its file. In "x.DLL/methods" the upper-case extension does not mark a module, so
  // the whole is looked up as an ordinary path and not found.
  struct Row {
    std::wstring url, method;
    int status;
    std::wstring text;
  } rows[] = {
      {DriveUrl(dir / L"a.txt"), L"", 400, kBadRequest + L"method is empty!"},
      {L"file:///C:/a.txt", L"GET", 400, kBadRequest + L"url not correct!"},
      {L"foo://C//a.txt", L"GET", 400, kBadRequest + L"url not correct!"},
      // Control characters from escapes never reach the file system.
      {DriveUrl(dir / L"a.txt") + L"%00.exe", L"GET", 400, kBadRequest + L"url not correct!"},
      {DriveUrl(dir / L"a%0D%0A.txt"), L"GET", 400, kBadRequest + L"url not correct!"},
      {L"native://.txt", L"GET", 400, kBadRequest + L"file ext is empty!"},
      {DriveUrl(dir / L"missing.txt"), L"GET", 404, L"Not found!"},
      {L"native://public//x.DLL/methods", L"GET", 404, L"Not found!"},
      {DriveUrl(dir / L"a.txt"), L"GET", 200, L"OK"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.url));
    Answer a = Serve(row.url, row.method);
    EXPECT_EQ(a.status, row.status);
    EXPECT_EQ(a.statusText, row.text);
  }
  Answer broken = Serve(DriveUrl(dir / L"broken.zip") + L"/x.txt");
  EXPECT_EQ(broken.status, 500);
  // Only the start is compared, since the archive reader's own message follows "[zip: ". A file
  // that exists but can't be read as an archive is a server error, not a 404.
  EXPECT_EQ(broken.statusText.rfind(L"server error: Nimbrel:\x8C03\x7528\x5F02\x5E38: [zip: ", 0),
            0u)
      << Narrow(broken.statusText);
}

TEST(NativeScheme, ServesFilesAndGzipBodiesByEveryRoad) {
  ScratchDir dir;
  const std::string script = "var x = '\xE4\xB8\xAD';";
  ASSERT_TRUE(WriteFileBytes(dir / L"page.html", "<p>hi</p>"));
  ASSERT_TRUE(WriteFileBytes(dir / L"app.gzjs", zipbuild::Gzip(script)));
  ASSERT_TRUE(WriteFileBytes(dir / L"plain.gzjs", script));  // not gzip: served as it is
  // At least one byte over the unpacking limit once inflated, though the file on disk stays small.
  ASSERT_TRUE(WriteFileBytes(dir / L"bomb.gzhtml", GzipOfZeros(native::kMaxUnpackedSize + 1)));
  ASSERT_TRUE(CreateDirectoryW((dir / L"site").c_str(), nullptr));
  ASSERT_TRUE(WriteFileBytes(dir / L"site\\rel.css", "b{}"));

  Answer html = Serve(DriveUrl(dir / L"page.html"));
  EXPECT_EQ(html.status, 200);
  EXPECT_EQ(html.mime, L"text/html");
  EXPECT_EQ(html.body, "<p>hi</p>");
  EXPECT_TRUE(html.headers.empty());

  Answer gz = Serve(DriveUrl(dir / L"app.gzjs"));
  // The body comes out already unpacked, while the Content-Encoding header is still sent with it.
  // A change to either one has to keep this pair in mind.
  EXPECT_EQ(gz.body, script);
  EXPECT_EQ(gz.mime, L"application/javascript");
  // Stops the test when the header is missing, because the next line dereferences the result of
  // find.
  ASSERT_EQ(gz.headers.count(L"Content-Encoding"), 1u);
  EXPECT_EQ(gz.headers.find(L"Content-Encoding")->second, L"gzip");
  EXPECT_EQ(Serve(DriveUrl(dir / L"plain.gzjs")).body, script);

  Answer bomb = Serve(DriveUrl(dir / L"bomb.gzhtml"));
  EXPECT_EQ(bomb.status, 500);
  EXPECT_EQ(bomb.statusText, L"server error: file unzip failed.");
  // Going over the limit fails the whole answer; no part of the unpacked data is passed on.
  EXPECT_TRUE(bomb.body.empty());

  // The engine's canonical forms, and traversal pieces that cancel out.
  const std::wstring drive = DriveUrl(dir / L"page.html").substr(9);  // "Z//..."
  EXPECT_EQ(Serve(L"https://native//" + drive).body, "<p>hi</p>");
  EXPECT_EQ(Serve(L"http://native//" + drive).body, "<p>hi</p>");
  // Two of the ".." pieces cancel "site" and "x", but one is left over, so the path no longer
  // leads to page.html. In the next case the escaped ".." cancels "site" exactly and the page is
  // found.
  EXPECT_EQ(Serve(DriveUrl(dir / L"site\\..\\..\\x\\..\\page.html")).status, 404);
  EXPECT_EQ(Serve(DriveUrl(dir / L"site\\%2E%2E\\page.html")).body, "<p>hi</p>");

  // Relative hosts resolve in the browser's root folder; an empty root is the library folder.
  native::SetRootPathProvider([&](CefRefPtr<CefBrowser>) { return dir.path(); });
  // Host "site" is neither "public" nor a drive letter, so it becomes a folder under the path that
  // the provider returns.
  EXPECT_EQ(Serve(L"native://site/rel.css").body, "b{}");
  native::SetRootPathProvider([](CefRefPtr<CefBrowser>) { return std::wstring(); });
  Answer module = Serve(L"native://native_test_plugin.dll");
  EXPECT_EQ(module.status, 200);
  EXPECT_EQ(module.mime, L"application/nativecode");
  // Without a sub-path the module is not asked for anything: the answer is the bytes of its file.
  EXPECT_EQ(module.body, testing_support::ReadFileBytes(PluginPath()));
  // The provider stays set from one request to the next, so it is cleared to keep this test's root
  // folder out of later ones.
  native::SetRootPathProvider(nullptr);
  // The library file itself through "public", the other road to it.
  EXPECT_EQ(Serve(L"native://public//native_test_plugin.dll").body.size(), module.body.size());
}

TEST(NativeScheme, ServesZipEntries) {
  ScratchDir dir;
  // The 0 is the zip method for stored data; the entries that don't name a method leave it to the
  // builder's default.
  BuildEntry stored{"img/logo.png", "PNGDATA", 0};
  BuildEntry deflated{"js/app.js", std::string(50000, 'j')};
  BuildEntry big{"data/z64.json", "{\"zip64\":true}"};
  // Uses the 64-bit size fields although the data is tiny, so that form is tested without a huge
  // archive.
  big.zip64 = true;
  BuildEntry described{"d/desc.txt", "described"};
  // With a data descriptor the sizes and checksum follow the data, so a reader can't count on
  // finding them in the local header.
  described.dataDescriptor = true;
  BuildEntry utf8{"\xE4\xB8\xAD\xE6\x96\x87/\xE8\xAF\xB4\xE6\x98\x8E.txt",
                  "utf8 name"};                                           // 中文/说明.txt
  // These name bytes are GBK, not UTF-8, yet the entry must be found under the same kind of UTF-8
  // escapes in the URL as the one before.
  BuildEntry gbk{"\xD6\xD0\xCE\xC4/\xB1\xED.txt", "gbk name", 8, false};  // 中文/表.txt
  BuildEntry upper{"a/C.JS", "upper"};
  // Packed twice: the zip layer comes off first, then the gzip layer that the .gzjs extension
  // calls for.
  BuildEntry gz{"x.gzjs", zipbuild::Gzip("zipped gzip")};
  BuildEntry badCrc{"bad.txt", "checksum"};
  // Replaces the true checksum, so the entry is found but has to fail after unpacking.
  badCrc.crc = 7;
  BuildEntry bomb{"bomb.txt", "small"};
  // Only the declared size is over the limit; the data itself is five bytes.
  bomb.size = native::kMaxUnpackedSize + 1;
  ASSERT_TRUE(WriteFileBytes(
      dir / L"res.zip",
      zipbuild::BuildZip({stored, deflated, big, described, utf8, gbk, upper, gz, badCrc, bomb})));
  const std::wstring zip = DriveUrl(dir / L"res.zip");
  // Entry names match without regard to case, so JS/APP.js finds js/app.js, while the MIME table
  // does regard it. Failed rows keep the archive's own type, application/zip, and have an empty
  // body.
  struct Row {
    std::wstring sub;
    int status;
    std::wstring text, mime;
    std::string body;
  } rows[] = {
      {L"img/logo.png", 200, L"OK", L"image/png", "PNGDATA"},
      {L"JS/APP.js", 200, L"OK", L"application/javascript", deflated.data},
      {L"data/z64.json", 200, L"OK", L"application/json", big.data},
      {L"d/desc.txt", 200, L"OK", L"text/plain", "described"},
      {L"%E4%B8%AD%E6%96%87/%E8%AF%B4%E6%98%8E.txt", 200, L"OK", L"text/plain", "utf8 name"},
      {L"%E4%B8%AD%E6%96%87/%E8%A1%A8.txt", 200, L"OK", L"text/plain", "gbk name"},
      {L"A/C.JS", 200, L"OK", L"application/octet-stream", "upper"},  // ".JS": not in the table
      {L"x.gzjs", 200, L"OK", L"application/javascript", "zipped gzip"},
      {L"missing.txt", 404, L"Not found", L"application/zip", ""},
      {L"bad.txt", 500, L"server error: file unzip failed.", L"application/zip", ""},
      {L"bomb.txt", 500, L"server error: file unzip failed.", L"application/zip", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.sub));
    Answer a = Serve(zip + L"/" + row.sub);
    EXPECT_EQ(a.status, row.status);
    EXPECT_EQ(a.statusText, row.text);
    EXPECT_EQ(a.mime, row.mime);
    EXPECT_EQ(a.body, row.body);
  }
  // The archive stays open (shared for reading only) and serves later requests.
  EXPECT_FALSE(DeleteFileW((dir / L"res.zip").c_str()));
  EXPECT_EQ(Serve(zip + L"/img/logo.png").body, "PNGDATA");
  // Closes the archive kept open between requests. Until then Windows refuses to delete the file,
  // which would also hinder clearing the scratch folder.
  native::ShutdownNativeScheme();
  EXPECT_TRUE(DeleteFileW((dir / L"res.zip").c_str()));
}
