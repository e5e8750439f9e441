#include <gtest/gtest.h>

#include "Http/HttpClientIntf.h"
#include "HttpFixture.h"
#include "Text/Utf.h"
#include "Win/Handle.h"
#include "support/TestSupport.h"

using namespace http_test;
using http::THttpDownloadInfo;
using testing_support::ReadFileBytes;
using testing_support::ScratchDir;
using testing_support::WriteFileBytes;

namespace {

std::wstring FilePath(int64_t size, const std::wstring& name, const std::wstring& query = L"") {
  return L"/file/" + std::to_wstring(size) + L"/" + name + (query.empty() ? L"" : L"?" + query);
}

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

FILETIME LastWrite(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

// The methods and ranges the server saw for a file name.
std::vector<std::string> Requests(const std::wstring& name) {
  std::vector<std::string> out;
  for (const auto& e : FileLog(name)) {
    std::string line = e.value("method", "");
    if (e["range"].is_string()) line += " " + e["range"].get<std::string>();
    out.push_back(line);
  }
  return out;
}

// A state side file as an earlier call would have left it.
void WriteState(const std::wstring& target, int64_t length, const std::string& modified,
                const std::string& etag, int64_t downloaded) {
  WriteFileBytes(target + L".sdc",
                 "[server]\r\nContentLen=" + std::to_string(length) +
                     "\r\nLastModified=" + modified + "\r\nETag=" + etag +
                     "\r\n[download]\r\ndownloadedSize=" + std::to_string(downloaded) + "\r\n");
}

// The fixture's validators of /file/<size>/<name> (version 1).
const char kModified[] = "2020-09-13 12:43:20";
std::string Etag(const std::wstring& name, int64_t size) {
  return "\"" + text::WideToUtf8(name) + "-" + std::to_string(size) + "-1\"";
}

}  // namespace

// A complete download, then a second call that finds the target up to date with one HEAD.
TEST(Download, CompletesThenFindsTargetUpToDate) {
  ScratchDir dir;
  for (auto url : {&HttpUrl, &HttpsUrl}) {
    const std::wstring name = UniqueName(L"up");
    const std::wstring target = dir / (name + L"\\sub\\file.bin");  // folders are created
    auto client = DirectClient();
    client->SetResumeBrokenTransfer(true);
    NotifyRecorder first;
    ASSERT_EQ(
        client->DownloadFile(url(FilePath(300000, name)), target, first.Event(), nullptr, nullptr),
        0)
        << client->LastError();
    EXPECT_EQ(Md5Hex(ReadFileBytes(target)), ServerMd5(300000, name));
    EXPECT_FALSE(Exists(target + L".tmp"));
    EXPECT_FALSE(Exists(target + L".sdc"));
    EXPECT_EQ(first.events.front().State, http::dsBefore);
    const THttpDownloadInfo* done = first.Last(http::dsComplete);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->Count, 300000);
    EXPECT_EQ(done->WorkCount, 300000);
    EXPECT_EQ(done->NoUpdate, 0);
    EXPECT_EQ(done->Result, 0);
    EXPECT_EQ(done->CountStr, L"292.97KB");

    NotifyRecorder second;
    EXPECT_EQ(
        client->DownloadFile(url(FilePath(300000, name)), target, second.Event(), nullptr, nullptr),
        0);
    ASSERT_NE(second.Last(http::dsComplete), nullptr);
    EXPECT_EQ(second.Last(http::dsComplete)->NoUpdate, 1);
    EXPECT_EQ(Requests(name), (std::vector<std::string>{"HEAD", "GET", "HEAD"}));
  }
}

// The first GET breaks off after 100000 bytes: the short file is retried once, from there on.
TEST(Download, ResumesAfterDroppedConnection) {
  ScratchDir dir;
  const std::wstring name = UniqueName(L"drop");
  const std::wstring target = dir / L"drop.bin";
  auto client = DirectClient();
  client->SetResumeBrokenTransfer(true);
  ASSERT_EQ(client->DownloadFile(HttpUrl(FilePath(400000, name, L"cut=100000")), target, {},
                                 nullptr, nullptr),
            0)
      << client->LastError();
  EXPECT_EQ(Md5Hex(ReadFileBytes(target)), ServerMd5(400000, name));
  EXPECT_EQ(Requests(name), (std::vector<std::string>{"HEAD", "GET", "HEAD", "GET bytes=100000-"}));
}

// The handler stops the transfer in the middle; the next call continues from the bytes on disk.
TEST(Download, AbortThenResume) {
  ScratchDir dir;
  const std::wstring name = UniqueName(L"abort");
  const std::wstring target = dir / L"abort.bin";
  // The body pauses after 200000 bytes, so a progress notification falls in the middle.
  const std::wstring url = HttpUrl(FilePath(600000, name, L"pause=200000"));
  auto client = DirectClient();
  client->SetResumeBrokenTransfer(true);
  client->SetDownloadBufferSize(65536);
  NotifyRecorder stopper;
  stopper.abortWhen = [](const THttpDownloadInfo& i) {
    return i.State == http::dsExecuting && i.WorkCount > 0;
  };
  ASSERT_EQ(client->DownloadFile(url, target, stopper.Event(), nullptr, nullptr), 1);
  ASSERT_NE(stopper.Last(http::dsComplete), nullptr);
  EXPECT_EQ(stopper.Last(http::dsComplete)->Result, 1);
  EXPECT_FALSE(Exists(target));
  const int64_t partial = client->GetDownloadFileSize(target);
  ASSERT_GT(partial, 0);
  ASSERT_LT(partial, 600000);

  NotifyRecorder rest;
  ASSERT_EQ(client->DownloadFile(url, target, rest.Event(), nullptr, nullptr), 0)
      << client->LastError();
  EXPECT_EQ(Md5Hex(ReadFileBytes(target)), ServerMd5(600000, name));
  EXPECT_EQ(Requests(name).back(), "GET bytes=" + std::to_string(partial) + "-");
  ASSERT_GE(rest.events.size(), 2u);
  EXPECT_EQ(rest.events[1].State, http::dsExecuting);
  EXPECT_EQ(rest.events[1].WorkCount, partial);
}

// While the body still flows, the state side file already records a durable size (every
// 4 MiB, at most twice a second: here during the body's pause, with most of it still to come),
// so a process that is killed mid-transfer can resume; it never records more than was
// written. Read at the last progress report, when the checkpoint under way has ended and the
// state file is still there.
TEST(Download, RecordsDurableProgressDuringTheTransfer) {
  ScratchDir dir;
  const std::wstring name = UniqueName(L"durable");
  const std::wstring target = dir / L"durable.bin";
  constexpr int64_t kSize = 24 << 20, kPause = 6 << 20;
  auto client = DirectClient();
  client->SetResumeBrokenTransfer(true);
  int64_t recorded = -1, onDisk = -1;
  NotifyRecorder recorder;
  recorder.abortWhen = [&](const THttpDownloadInfo& i) {
    if (i.State == http::dsExecuting && i.WorkCount == kSize) {
      wchar_t text[32] = {};
      ::GetPrivateProfileStringW(L"download", L"downloadedSize", L"-1", text, 32,
                                 (target + L".sdc").c_str());
      recorded = _wtoi64(text);
      onDisk = client->GetDownloadFileSize(target);
    }
    return false;
  };
  ASSERT_EQ(
      client->DownloadFile(HttpUrl(FilePath(kSize, name, L"pause=" + std::to_wstring(kPause))),
                           target, recorder.Event(), nullptr, nullptr),
      0)
      << client->LastError();
  EXPECT_GE(recorded, 4 << 20);
  EXPECT_LE(recorded, onDisk);
  EXPECT_FALSE(Exists(target + L".sdc"));  // gone once the download is complete
}

// A partial data side file is continued only when the server's file is provably the same one.
TEST(Download, PartialFileIsNotResumedIntoAnotherFile) {
  const int64_t size = 200000;
  struct Case {
    const wchar_t* query;
    int64_t recordedLength;
    const char* recordedTime;
    const char* recordedEtag;  // nullptr: the server's own
  } cases[] = {
      {L"nolm=1", size, "1899-12-30 00:00:00", ""},  // no validator from the server
      {L"", size + 1, kModified, nullptr},           // another length
      {L"", size, kModified, "\"stale\""},           // another ETag
      {L"norange=1", size, kModified, nullptr},      // the range is answered with the whole file
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    const std::wstring name = UniqueName(L"stale");
    const std::wstring target = dir / (name + L".bin");
    WriteFileBytes(target + L".tmp", std::string(50000, 'x'));
    WriteState(target, c.recordedLength, c.recordedTime,
               c.recordedEtag ? c.recordedEtag : Etag(name, size), 50000);
    auto client = DirectClient();
    client->SetResumeBrokenTransfer(true);
    ASSERT_EQ(
        client->DownloadFile(HttpUrl(FilePath(size, name, c.query)), target, {}, nullptr, nullptr),
        0)
        << client->LastError();
    EXPECT_EQ(Md5Hex(ReadFileBytes(target)), ServerMd5(size, name)) << text::WideToUtf8(c.query);
  }
}

// The state file records fewer bytes than the data side file holds: only those are trusted.
TEST(Download, ResumesFromRecordedSize) {
  ScratchDir dir;
  const std::wstring name = UniqueName(L"rec");
  const std::wstring target = dir / L"rec.bin";
  const std::wstring url = HttpUrl(FilePath(300000, name));
  ASSERT_EQ(DirectClient()->DownloadFile(url, target, {}, nullptr, nullptr), 0);
  const std::string whole = ReadFileBytes(target);
  ::DeleteFileW(target.c_str());
  WriteFileBytes(target + L".tmp", whole.substr(0, 1000));
  WriteState(target, 300000, kModified, Etag(name, 300000), 800);
  auto client = DirectClient();
  client->SetResumeBrokenTransfer(true);
  ASSERT_EQ(client->DownloadFile(url, target, {}, nullptr, nullptr), 0) << client->LastError();
  EXPECT_EQ(Requests(name).back(), "GET bytes=800-");
  EXPECT_EQ(Md5Hex(ReadFileBytes(target)), ServerMd5(300000, name));
}

// A data side file that an earlier call completed replaces the target with the server's time
// stamp, so the call after it finds the target up to date and sends no GET.
TEST(Download, CompleteSideFileGetsServerTime) {
  ScratchDir dir;
  const std::wstring name = UniqueName(L"done");
  const std::wstring target = dir / L"done.bin";
  const std::wstring url = HttpUrl(FilePath(100000, name));
  auto client = DirectClient();
  client->SetResumeBrokenTransfer(true);
  ASSERT_EQ(client->DownloadFile(url, target, {}, nullptr, nullptr), 0) << client->LastError();
  const FILETIME serverTime = LastWrite(target);

  // As if the last call had written every byte but ended before the replace.
  ASSERT_TRUE(::MoveFileW(target.c_str(), (target + L".tmp").c_str()));
  {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    win::UniqueFile tmp(::CreateFileW((target + L".tmp").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(tmp);
    ::SetFileTime(tmp.get(), nullptr, nullptr, &now);
  }
  WriteState(target, 100000, kModified, Etag(name, 100000), 100000);

  NotifyRecorder complete;
  ASSERT_EQ(client->DownloadFile(url, target, complete.Event(), nullptr, nullptr), 0)
      << client->LastError();
  EXPECT_EQ(complete.Last(http::dsComplete)->NoUpdate, 1);
  const FILETIME stamped = LastWrite(target);
  EXPECT_EQ(::CompareFileTime(&serverTime, &stamped), 0);
  EXPECT_FALSE(Exists(target + L".tmp"));
  EXPECT_FALSE(Exists(target + L".sdc"));

  ASSERT_EQ(client->DownloadFile(url, target, {}, nullptr, nullptr), 0);
  EXPECT_EQ(Requests(name), (std::vector<std::string>{"HEAD", "GET", "HEAD", "HEAD"}));
  EXPECT_EQ(Md5Hex(ReadFileBytes(target)), ServerMd5(100000, name));
}

// An up-to-date target is never replaced by a stale data side file.
TEST(Download, UpToDateTargetIgnoresStaleSideFile) {
  ScratchDir dir;
  const std::wstring name = UniqueName(L"fresh");
  const std::wstring target = dir / L"fresh.bin";
  const std::wstring url = HttpUrl(FilePath(100000, name));
  auto client = DirectClient();
  ASSERT_EQ(client->DownloadFile(url, target, {}, nullptr, nullptr), 0);
  WriteFileBytes(target + L".tmp", "stale");
  for (bool resume : {true, false}) {
    client->SetResumeBrokenTransfer(resume);
    NotifyRecorder recorder;
    ASSERT_EQ(client->DownloadFile(url, target, recorder.Event(), nullptr, nullptr), 0);
    EXPECT_EQ(recorder.Last(http::dsComplete)->NoUpdate, 1);
    EXPECT_EQ(Md5Hex(ReadFileBytes(target)), ServerMd5(100000, name));
  }
}

// Without resuming, the old target stays until a complete new file replaces it.
TEST(Download, FailedOrStoppedDownloadKeepsOldTarget) {
  struct Case {
    const wchar_t* query;
    bool stop;
    int32_t result;
    const wchar_t* error;
  } cases[] = {
      {L"cutall=1000", false, -1, L"下载文件小于服务器上记录的大小，请重试!"},
      {L"", true, 1, L""},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    const std::wstring name = UniqueName(L"keep");
    const std::wstring target = dir / (name + L".bin");
    WriteFileBytes(target, "old good file");
    auto client = DirectClient();
    NotifyRecorder recorder;
    if (c.stop)
      recorder.abortWhen = [](const THttpDownloadInfo& i) { return i.State == http::dsExecuting; };
    EXPECT_EQ(client->DownloadFile(HttpUrl(FilePath(50000, name, c.query)), target,
                                   recorder.Event(), nullptr, nullptr),
              c.result);
    EXPECT_EQ(ReadFileBytes(target), "old good file");
    if (*c.error) {
      EXPECT_EQ(client->LastError(), c.error);
    }
  }
  // ...and a complete download replaces it.
  const std::wstring name = UniqueName(L"keep");
  const std::wstring target = dir / L"replaced.bin";
  WriteFileBytes(target, "old good file");
  ASSERT_EQ(
      DirectClient()->DownloadFile(HttpUrl(FilePath(50000, name)), target, {}, nullptr, nullptr),
      0);
  EXPECT_EQ(Md5Hex(ReadFileBytes(target)), ServerMd5(50000, name));
}

// Failures are reported through LastError also without a handler; sizes are 64-bit.
TEST(Download, ErrorsWithoutHandler) {
  ScratchDir dir;
  struct Case {
    std::wstring path;
    int64_t maxSize;
    const wchar_t* error;
  } cases[] = {
      // 5 GiB announced: as 32 bits it would wrap to 1 GiB and pass the 2000 MiB limit.
      {FilePath(1000, UniqueName(L"big"), L"headlen=5368709120"), 2097152000,
       L"超过下载文件大小限制！"},
      {FilePath(2000, UniqueName(L"max")), 1000, L"超过下载文件大小限制！"},
      {L"/status/404", 2097152000, L"获取下载包信息失败:[404]Not Found"},
  };
  for (const Case& c : cases) {
    auto client = DirectClient();
    client->SetResumeBrokenTransfer(true);
    client->SetMaxDownloadSize(c.maxSize);
    EXPECT_EQ(client->DownloadFile(HttpUrl(c.path), dir / L"x.bin", {}, nullptr, nullptr), -1);
    EXPECT_EQ(client->LastError(), c.error) << text::WideToUtf8(c.path);
  }
  auto client = DirectClient();
  EXPECT_EQ(client->DownloadFile(HttpUrl(L"/status/404"), dir / L"y.bin", {}, nullptr, nullptr),
            -1);
  EXPECT_EQ(client->LastError(), L"[404]Not Found");
  EXPECT_EQ(client->DownloadFile(HttpUrl(L"/x"), L"", {}, nullptr, nullptr), -1);
  EXPECT_EQ(client->LastError(), L"下载保存路径为空！");
}

// Without Content-Length the download completes whatever its size.
TEST(Download, ChunkedBodyWithoutLength) {
  ScratchDir dir;
  const std::wstring name = UniqueName(L"chunked");
  const std::wstring target = dir / L"chunked.bin";
  NotifyRecorder recorder;
  ASSERT_EQ(DirectClient()->DownloadFile(HttpUrl(FilePath(150000, name, L"chunked=1")), target,
                                         recorder.Event(), nullptr, nullptr),
            0);
  EXPECT_EQ(Md5Hex(ReadFileBytes(target)), ServerMd5(150000, name));
  EXPECT_EQ(recorder.Last(http::dsComplete)->Count, 0);
  EXPECT_EQ(recorder.Last(http::dsComplete)->WorkCount, 150000);
}

namespace {

// A resume handler that takes over: another path on the same server, a start offset of its
// own and the resume flag.
struct TakeOver {
  std::wstring path;
  uint64_t start;
  uint64_t length;
  std::wstring seenFile;
  static void __stdcall Call(void* data, http::IHttpClient*, std::wstring* url, std::wstring* file,
                             void**, const wchar_t* method, http::IHttpHeader**,
                             uint64_t* startSize, uint64_t* length, BYTE* resume, BYTE* handled) {
    auto* self = static_cast<TakeOver*>(data);
    self->seenFile = *file + L"|" + method;
    *url = self->path;
    *startSize = self->start;
    *length = self->length;
    *resume = 1;
    *handled = 1;
  }
};

}  // namespace

TEST(Download, ResumeHandlerDecides) {
  ScratchDir dir;
  const std::wstring name = UniqueName(L"handled");
  const std::wstring target = dir / L"handled.bin";
  ASSERT_EQ(
      DirectClient()->DownloadFile(HttpUrl(FilePath(100000, name)), target, {}, nullptr, nullptr),
      0);
  const std::string whole = ReadFileBytes(target);
  ::DeleteFileW(target.c_str());
  WriteFileBytes(target + L".tmp", std::string(30000, 'x'));  // trusted as the handler says

  TakeOver handler{FilePath(100000, name), 30000, 100000, L""};
  auto client = DirectClient();
  client->SetResumeBrokenTransfer(true);
  client->SetOnResumeBrokenTransfer({&TakeOver::Call, &handler});
  // The URL names another file: the handler points the request at the right one.
  ASSERT_EQ(client->DownloadFile(HttpUrl(FilePath(5, UniqueName(L"other"))), target, {}, nullptr,
                                 nullptr),
            0)
      << client->LastError();
  EXPECT_EQ(handler.seenFile, target + L"|GET");
  EXPECT_EQ(Requests(name).back(), "GET bytes=30000-");
  EXPECT_EQ(ReadFileBytes(target), std::string(30000, 'x') + whole.substr(30000));
}
