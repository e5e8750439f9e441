// Downloads through the plug-in's exports against the local fixture server: progress and then
// completion reach the page functions, the MD5 check, stops with and without abort and the
// resume, a new job that waits for a stopped one, and jobs (of this process and of another) that
// follow a download through its shared block.
#include <gtest/gtest.h>

#include <windows.h>

#include "JobTesting.h"
#include "Text/BlockNames.h"
#include "Text/Utf.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "Win/ShareMemFile.h"

using nlohmann::json;
using pluginhost::AwaitServerGet;
using pluginhost::JobPage;
using testing_support::ReadFileBytes;

namespace {

constexpr int64_t kSize = 400000;

std::string Utf8(const std::wstring& text) { return text::WideToUtf8(text); }

class DownloadJobs : public ::testing::Test {
 protected:
  JobPage page;
  testing_support::ScratchDir dir;
  const std::wstring name = http_test::UniqueName(L"dl");
  std::wstring FileUrl(const std::wstring& query = L"") {
    return http_test::HttpUrl(L"/file/" + std::to_wstring(kSize) + L"/" + name + query);
  }
  std::wstring Relative(const std::wstring& file) {
    return dir.path().substr(testing_support::ExeDir().size()) + file;
  }
  bool Download(const std::wstring& url, const std::wstring& file, const std::wstring& onProgress,
                const std::wstring& onDone, const std::wstring& md5 = L"") {
    return page.Bool(L"Download", {{L"url", url},
                                   {L"filename", file},
                                   {L"md5", md5},
                                   {L"onProgress", onProgress},
                                   {L"onDone", onDone}});
  }
  void Release() { http_test::Fetch(L"/release/" + name); }
  // Starts a held download of `url` into `file` without callbacks (it still publishes its
  // status), then a second job for the same file that follows it; releases the body and answers
  // the follower's completion.
  json FollowHeldDownload(const std::wstring& url, const std::wstring& file) {
    if (!Download(url, file, L"", L"") || !AwaitServerGet(name)) return json();
    if (!Download(FileUrl(L"?follower=1"), file, L"fp", L"fd") || !page.WaitForCalls(L"fp"))
      return json();
    Release();
    return page.Await(L"fd");
  }
  std::string ServerMd5() { return http_test::ServerMd5(kSize, name); }
};

}  // namespace

TEST_F(DownloadJobs, ProgressThenCompletionWithTheFullPathAndTheMd5Check) {
  const std::wstring url = FileUrl();
  ASSERT_TRUE(Download(url, Relative(L"下载/a.bin"), L"p", L"d", text::Utf8ToWide(ServerMd5())));
  const json done = page.Await(L"d");
  EXPECT_EQ(done.value("step", ""), "complete");
  EXPECT_TRUE(done.value("success", false)) << done.dump();
  EXPECT_EQ(done.value("filename", ""), Utf8(dir / L"下载\\a.bin"));  // resolved once, in full
  EXPECT_EQ(done.value("url", ""), Utf8(url));
  EXPECT_EQ(done.value("processId", 0u), ::GetCurrentProcessId());
  EXPECT_EQ(done.value("totalSize", 0), kSize);
  EXPECT_FALSE(done.value("isCancel", true));
  EXPECT_EQ(http_test::Md5Hex(ReadFileBytes(dir / L"下载\\a.bin")), ServerMd5());

  // Every progress report came before the completion.
  const auto scripts = page.Scripts();
  ASSERT_GE(page.CallsOf(L"p").size(), 1u);
  EXPECT_EQ(scripts.back().rfind(L"if (window[\"d\"])", 0), 0u);
  const json progress = page.Received(L"p");
  EXPECT_EQ(progress.value("step", ""), "downloading");
  EXPECT_TRUE(progress.value("canAbort", false));
  EXPECT_EQ(progress.value("progressMax", ""), "100");
  EXPECT_EQ(progress.value("totalSize", 0), kSize);

  // A file whose MD5 differs is deleted and reported as failed.
  ASSERT_TRUE(Download(FileUrl(L"?v=1"), dir / L"b.bin", L"", L"bad", L"0123"));
  const json bad = page.Await(L"bad");
  EXPECT_FALSE(bad.value("success", true));
  EXPECT_EQ(bad.value("message", ""), Utf8(L"下载失败：MD5校验未通过，请尝试重新下载。"));
  EXPECT_FALSE(win::FileExists(dir / L"b.bin"));
  EXPECT_TRUE(pluginhost::PumpUntil([&] { return page.Text(L"GetAllDownloadUrls") == L"[]"; }));
}

TEST_F(DownloadJobs, AStopWithoutAbortDropsThePartialFileAndTheNextJobWaitsForTheStoppedOne) {
  const std::wstring url = FileUrl(L"?hold=100000");
  const std::wstring file = dir / L"c.bin";
  ASSERT_TRUE(Download(url, file, L"p", L"d"));
  ASSERT_TRUE(page.WaitForCalls(L"p"));
  // A running job keeps going; only its callbacks can be replaced.
  EXPECT_TRUE(
      page.Bool(L"IsDownloading", {{L"url", url}, {L"onProgress", L"p"}, {L"onDone", L"d"}}));
  EXPECT_FALSE(Download(url, dir / L"other.bin", L"", L""));
  EXPECT_FALSE(Download(url, file, L"p", L"d"));
  EXPECT_EQ(json::parse(Utf8(page.Text(L"GetAllDownloadUrls"))), json::array({Utf8(url)}));

  EXPECT_TRUE(page.Bool(L"StopDownload", {{L"url", url}, {L"abort", L"false"}}));
  EXPECT_EQ(page.Text(L"GetAllDownloadUrls"), L"[]");
  // A new job on the url starts on the file only once the stopped one has let it go.
  ASSERT_TRUE(Download(url, file, L"", L"d2"));
  Release();
  const json stopped = page.Await(L"d");
  EXPECT_TRUE(stopped.value("isCancel", false)) << stopped.dump();
  EXPECT_FALSE(stopped.value("success", true));
  EXPECT_EQ(stopped.value("message", ""), Utf8(L"用户取消下载。"));
  const json next = page.Await(L"d2");
  EXPECT_TRUE(next.value("success", false)) << next.dump();
  EXPECT_EQ(http_test::Md5Hex(ReadFileBytes(file)), ServerMd5());
  EXPECT_FALSE(win::FileExists(file + L".tmp"));
  EXPECT_FALSE(win::FileExists(file + L".sdc"));
}

TEST_F(DownloadJobs, AStopWithAbortKeepsThePartialFileForAResumeAlsoWithoutProgressCallback) {
  const std::wstring file = dir / L"e.bin";
  // The server holds the body at 200,000 bytes. A stop is looked at on the job's notifications:
  // the first comes before any byte is read, the next one after the hold. So the stop is made
  // once bytes are in the partial file (the first read done, the first notification past), and
  // the notification after the hold ends the job with the bytes up to the hold kept.
  const std::wstring held = FileUrl(L"?hold=200000");
  ASSERT_TRUE(Download(held, file, L"", L"d"));
  ASSERT_TRUE(pluginhost::PumpUntil([&] {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return ::GetFileAttributesExW((file + L".tmp").c_str(), GetFileExInfoStandard, &data) &&
           data.nFileSizeLow > 0;
  }));
  EXPECT_TRUE(page.Bool(L"StopDownload", {{L"url", held}, {L"abort", L"true"}}));
  Release();
  const json stopped = page.Await(L"d");
  EXPECT_TRUE(stopped.value("isCancel", false)) << stopped.dump();
  const size_t partial = ReadFileBytes(file + L".tmp").size();
  EXPECT_GE(partial, 200000u);
  EXPECT_LT(partial, size_t(kSize));
  EXPECT_TRUE(win::FileExists(file + L".sdc"));

  ASSERT_TRUE(Download(FileUrl(), file, L"", L"d2", text::Utf8ToWide(ServerMd5())));
  const json resumed = page.Await(L"d2");
  EXPECT_TRUE(resumed.value("success", false)) << resumed.dump();
  const json log = http_test::FileLog(name);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().value("range", ""), "bytes=" + std::to_string(partial) + "-") << log.dump();
  EXPECT_FALSE(win::FileExists(file + L".tmp"));
}

TEST_F(DownloadJobs, AJobForTheSameFileFollowsTheBlockOfTheJobThatDownloadsIt) {
  const std::wstring file = dir / L"f.bin";
  const json done = FollowHeldDownload(FileUrl(L"?hold=100000"), file);
  EXPECT_TRUE(done.value("success", false)) << done.dump();
  EXPECT_EQ(done.value("url", ""), Utf8(FileUrl(L"?hold=100000")));  // the downloading job's
  const json progress = page.Received(L"fp");
  EXPECT_EQ(progress.value("step", ""), "downloading");
  EXPECT_FALSE(progress.value("canAbort", true));
  int gets = 0;
  for (const auto& entry : http_test::FileLog(name)) gets += entry.value("method", "") == "GET";
  EXPECT_EQ(gets, 1);
  EXPECT_EQ(http_test::Md5Hex(ReadFileBytes(file)), ServerMd5());
}

TEST_F(DownloadJobs, AStatusTooLongForTheBlockStillReachesFollowers) {
  const std::wstring file = dir / L"long.bin";
  // Path and query within what a URL may hold, but its "/" written as "\/" in the status.
  std::wstring segments;
  for (int i = 0; i < 900; ++i) segments += L"/a";
  const std::wstring url = FileUrl(segments + L"?hold=100000&pad=" + std::wstring(1500, L'/'));
  const json done = FollowHeldDownload(url, file);
  EXPECT_TRUE(done.value("success", false)) << done.dump();
  EXPECT_EQ(done.value("url", "x"), "");  // published without its names
}

TEST(DownloadChild, DISABLED_Owner) {
  JobPage page;
  ASSERT_TRUE(page.Bool(L"Download", {{L"url", testing_support::EnvVar(L"CORVANE_DL_URL")},
                                      {L"filename", testing_support::EnvVar(L"CORVANE_DL_FILE")},
                                      {L"onDone", L"d"}}));
  pluginhost::PumpUntil([&] { return !page.CallsOf(L"d").empty(); });
  EXPECT_TRUE(page.Received(L"d").value("success", false));
}

TEST_F(DownloadJobs, AnotherProcessFollowsTheDownloadThroughTheSharedBlockToItsEnd) {
  const std::wstring file = dir / L"g.bin";
  win::UniqueHandle owner(testing_support::StartTestInChild(
      "DownloadChild.DISABLED_Owner",
      {{{L"CORVANE_DL_URL", FileUrl(L"?hold=100000")}, {L"CORVANE_DL_FILE", file}}}));
  ASSERT_TRUE(owner);
  ASSERT_TRUE(AwaitServerGet(name));
  ASSERT_TRUE(Download(FileUrl(), file, L"fp", L"fd"));
  ASSERT_TRUE(page.WaitForCalls(L"fp"));
  Release();
  const json done = page.Await(L"fd");
  EXPECT_TRUE(done.value("success", false)) << done.dump();
  EXPECT_EQ(done.value("processId", 0u), ::GetProcessId(owner.get()));  // a real process id
  EXPECT_FALSE(page.Received(L"fp").value("canAbort", true));
  ASSERT_EQ(::WaitForSingleObject(owner.get(), 20000), WAIT_OBJECT_0);
  DWORD code = 1;
  EXPECT_TRUE(::GetExitCodeProcess(owner.get(), &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(http_test::Md5Hex(ReadFileBytes(file)), ServerMd5());
}

TEST_F(DownloadJobs, AFollowerReportsWhatItCannotFollowAndPassesOnlyCheckedJson) {
  const std::wstring file = dir / L"x.bin";
  auto block = win::NewShareMemoryFile(text::SharedBlockName(text::kDownloadBlockPrefix, file),
                                       win::kShareMemRead | win::kShareMemWrite, 10240);
  const auto publish = [&](const std::wstring& text) {
    std::memcpy(block->Memory(), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  };
  // A process that has ended.
  std::wstring command = L"\"" + testing_support::ExeDir() + L"nimpub_helper.exe\" exit 0";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &si, &pi));
  ::WaitForSingleObject(pi.hProcess, 10000);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);

  struct Case {
    std::wstring status;
    const wchar_t* message;
  };
  const Case cases[] = {
      {L"{\"step\":\"downloading\",\"processId\":" + std::to_wstring(pi.dwProcessId) + L"}",
       L"[x.bin]尚未下载完成，但下载进程已结束。"},
      {L"{\"step\":\"downloading\",\"processId\":0}",
       L"[x.bin]已经再下载，但无法获取到下载进程的进程句柄。"},
      {L"alert(1)//", L"[x.bin]已经再下载，但无法获取到下载进程的进程句柄。"},
  };
  int job = 0;
  for (const Case& c : cases) {
    publish(c.status);
    const std::wstring onDone = L"d" + std::to_wstring(++job);
    ASSERT_TRUE(Download(FileUrl(L"?case=" + onDone), file, L"", onDone));
    const json done = page.Await(onDone);
    EXPECT_FALSE(done.value("success", true)) << Utf8(c.status);
    EXPECT_EQ(done.value("message", ""), Utf8(c.message));
  }
  // What another process published reaches the page as re-written JSON, never as raw script.
  publish(L"{\"step\":\"complete\", \"processId\":" + std::to_wstring(::GetCurrentProcessId()) +
          L", \"message\":\"'); alert(1); ('\"}");
  ASSERT_TRUE(Download(FileUrl(L"?case=json"), file, L"", L"dj"));
  ASSERT_TRUE(page.WaitForCalls(L"dj"));
  EXPECT_EQ(page.CallsOf(L"dj")[0], L"{\"step\":\"complete\",\"processId\":" +
                                        std::to_wstring(::GetCurrentProcessId()) +
                                        L",\"message\":\"'); alert(1); ('\"}");
  EXPECT_FALSE(win::FileExists(file));
}
