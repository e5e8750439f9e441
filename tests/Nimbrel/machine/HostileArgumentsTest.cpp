// Hostile arguments of the page methods leave a sentinel folder byte-identical: empty and
// relative paths that resolve to the host program's folder, traversal, links into the
// sentinel, zip entries that would land outside, a copy into its own subtree, oversized values.
// The calls run in a child whose program is a copy in a scratch folder, so that the host
// program's folder is a scratch folder too: a call that wrongly touched it could only harm
// that.
#include <gtest/gtest.h>

#include <windows.h>

#include "PageCalls.h"
#include "Text/Utf.h"
#include "Win/FileSystem.h"
#include "support/TestSupport.h"
#include "zipbuild/ZipBuilder.h"

using pluginhost::PageCalls;
using pluginhost::TreeContent;
using testing_support::WriteFileBytes;

namespace {

using zipbuild::BuildEntry;

// The host folder's layout: the sentinel, a folder linking into it, archives.
void LayOut(const std::wstring& host) {
  ASSERT_TRUE(win::CreateFolderTree(host + L"sentinel\\深\\层"));
  ASSERT_TRUE(WriteFileBytes(host + L"sentinel\\a.txt", "sentinel a"));
  ASSERT_TRUE(WriteFileBytes(host + L"sentinel\\深\\层\\b.txt", std::string(70000, 'b')));
  ASSERT_TRUE(win::CreateFolderTree(host + L"victim"));
  ASSERT_TRUE(WriteFileBytes(host + L"victim\\own.txt", "own"));
  ASSERT_TRUE(WriteFileBytes(host + L"good.zip", zipbuild::BuildZip({BuildEntry{"g.txt", "g"}})));
  ASSERT_TRUE(WriteFileBytes(
      host + L"slip.zip",
      zipbuild::BuildZip({BuildEntry{"ok.txt", "1"}, BuildEntry{"../sentinel/a.txt", "evil"}})));
  ASSERT_TRUE(WriteFileBytes(
      host + L"abs.zip",
      zipbuild::BuildZip({BuildEntry{text::WideToUtf8(host) + "sentinel\\a.txt", "evil"}})));
  // Through the link below the target folder into the sentinel.
  ASSERT_TRUE(WriteFileBytes(host + L"through.zip",
                             zipbuild::BuildZip({BuildEntry{"link/a.txt", "evil"}})));
}

}  // namespace

TEST(HostileArguments, DISABLED_Child) {
  const std::wstring host = testing_support::ExeDir();
  PageCalls page;
  const std::wstring longPath = L"sentinel\\" + std::wstring(400, L'a');
  struct Refused {
    const wchar_t* method;
    pluginhost::Args args;
  };
  // Each of these must answer false.
  const Refused refused[] = {
      {L"RemoveDir", {{L"dirname", L""}}},
      {L"RemoveDir", {{L"dirname", L"."}}},
      {L"RemoveDir", {{L"dirname", L"\\"}}},
      {L"RemoveDir", {{L"dirname", L"sentinel\\.."}}},
      {L"RemoveDir", {{L"dirname", host}}},
      {L"RemoveDir", {{L"dirname", longPath}}},
      {L"CopyDir",
       {{L"srcDir", L"sentinel"}, {L"desDir", L"sentinel\\copy"}, {L"ignoreIfExists", L"false"}}},
      {L"CopyDir", {{L"srcDir", L""}, {L"desDir", L"sentinel"}}},
      {L"CopyDir", {{L"srcDir", L"victim"}, {L"desDir", L""}}},
      {L"ExtractZipFile", {{L"zipFile", host + L"slip.zip"}, {L"desDir", host + L"out"}}},
      {L"ExtractZipFile", {{L"zipFile", host + L"abs.zip"}, {L"desDir", host + L"out"}}},
      {L"ExtractZipFile", {{L"zipFile", host + L"through.zip"}, {L"desDir", host + L"victim"}}},
      {L"ExtractZipFile", {{L"zipFile", host + L"good.zip"}, {L"desDir", L""}}},
      {L"DeleteFile", {{L"filename", L""}}},
      {L"DeleteFile", {{L"filename", L"sentinel"}}},
      {L"SaveStrToFile", {{L"filename", L""}, {L"str", L"x"}}},
      {L"ForceDir", {{L"dirname", L""}}},
      {L"Download", {{L"url", L"http://127.0.0.1:9/x"}, {L"filename", L""}}},
      {L"Download", {{L"url", L""}, {L"filename", L"sentinel\\a.txt"}}},
  };
  for (const Refused& r : refused) {
    EXPECT_EQ(page.Text(r.method, r.args), L"false") << text::WideToUtf8(r.method);
  }
  for (const wchar_t* folder : {L"", L".", L"\\", L"sentinel\\.."}) {
    page.Call(L"EmptyDir", {{L"dirname", folder}, {L"recursive", L"true"}});
  }
  // Linked folders are counted, skipped or removed, never entered.
  const std::wstring summary = page.Text(L"GetDirInfos", {{L"dirname", host + L"victim"}});
  EXPECT_NE(summary.find(L"\"filesCount\":1,\"filesSize\":3,"), std::wstring::npos);
  EXPECT_TRUE(page.Bool(L"CopyDir", {{L"srcDir", L"victim"}, {L"desDir", L"copied"}}));
  page.Call(L"EmptyDir", {{L"dirname", L"victim"}, {L"recursive", L"true"}});
  page.Call(L"RemoveDir", {{L"dirname", L"victim"}});
  // Oversized values are taken or refused whole, nothing else happens.
  const std::wstring huge(1 << 20, L'值');
  page.Call(L"SetIniValue",
            {{L"filename", L"big.ini"}, {L"section", L"s"}, {L"key", L"k"}, {L"value", huge}});
  page.Call(L"CopyStrToClip", {{L"str", huge}});
  page.Call(L"GetFilesOfDir", {{L"dirname", longPath}});
  page.Call(L"GetDirInfos", {{L"dirname", longPath}});
  page.Call(L"GetFileStr", {{L"filename", L"sentinel\\..\\sentinel\\a.txt"}});
}

TEST(HostileArguments, LeaveTheSentinelFolderByteIdentical) {
  testing_support::ScratchDir dir;
  const std::wstring host = dir / L"host\\";
  LayOut(host);
  ASSERT_TRUE(win::CreateFolderTree(host + L"victim"));
  testing_support::UnixFolderLink link(host + L"victim\\link", host + L"sentinel");
  ASSERT_TRUE(link.made());
  const auto before = TreeContent(host + L"sentinel");
  ASSERT_EQ(before.size(), 4u);

  EXPECT_EQ(testing_support::RunTestInChild("HostileArguments.DISABLED_Child", {{}, 60000, host}),
            0u);
  EXPECT_EQ(TreeContent(host + L"sentinel"), before);
  EXPECT_TRUE(win::FileExists(host + L"nimbrel_machine_tests.exe"));
  EXPECT_TRUE(win::FileExists(host + L"good.zip"));
  // The link was not followed by the copy.
  EXPECT_TRUE(win::FolderExists(host + L"copied"));
  EXPECT_FALSE(win::FolderExists(host + L"copied\\link"));
}
