// Download throughput of the HTTP client against bare WinHTTP read loops, on one 64 MiB body:
//   client_get_vs_bare_read_loop          Get into a stream against a loop that only reads
//   download_file_vs_bare_loop_to_file    DownloadFile against a loop that writes the file
//   resumable_download_vs_bare_loop_to_file   the same with resuming on
// Each figure is the median of alternating runs (common/AlternatingRuns.h). Every run is checked:
// the bytes received, the server's log (one whole GET, no range, so nothing was skipped or
// resumed), the size and MD5 of the file written, and for the client its notifications (no
// "up to date", the last count the whole body). Each run starts from nothing: the files of the
// run before are flushed to disk and deleted outside the clock, so no run pays for the
// write-back of another's file or finds a side file to short-cut with.
//
// `--breakdown` measures the pieces of a download against the bare loop into a file instead:
// the writer thread hand-off, flushing and recording the state at the checkpoint interval,
// and other buffer sizes.
//
// Server: when the environment variable HTTP_FIXTURE_PORT names the HTTP port of a running
// fixture server (tests/public/base/Http/fixture_server.py), that one is used; otherwise the
// benchmark starts the fixture itself (Wine runs the Linux python3 directly) and stops it at the
// end.
#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Http/ChunkWriter.h"
#include "Http/DownloadFiles.h"
#include "Http/HttpClientIntf.h"
#include "Http/WinHttpHandle.h"
#include "Text/Utf.h"
#include "Win/ComObject.h"
#include "Win/Handle.h"
#include "common/AlternatingRuns.h"
#include "crypto/Md5.h"
#include "support/FixtureServer.h"

namespace {

constexpr int64_t kBodySize = 64ll << 20;
constexpr int kPairs = 9;
constexpr DWORD kBareBuffer = 131072;  // the client's default read size
const wchar_t kName[] = L"bench.bin";

// A response stream that counts and drops what it is given.
class CountingStream final : public win::ComObject<IStream> {
 public:
  int64_t total = 0;
  HRESULT STDMETHODCALLTYPE Read(void*, ULONG, ULONG* read) override {
    if (read) *read = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG size, ULONG* written) override {
    total += size;
    if (written) *written = size;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER* pos) override {
    if (pos) pos->QuadPart = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override {
    total = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                   ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }
};

// What a bare loop does with each chunk it reads (nullptr: nothing).
using ChunkSink = std::function<bool(const char* data, DWORD size)>;

// The baseline: open, send, and read the body into one buffer until it ends, handing each chunk
// to `sink`. Returns the bytes read, -1 on an error.
int64_t BareReadLoop(int port, const std::wstring& path, const ChunkSink& sink = nullptr,
                     DWORD bufferSize = kBareBuffer) {
  http::UniqueInternet session(::WinHttpOpen(L"bench", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                             WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  http::UniqueInternet connect(
      ::WinHttpConnect(session.get(), L"127.0.0.1", INTERNET_PORT(port), 0));
  http::UniqueInternet request(::WinHttpOpenRequest(connect.get(), L"GET", path.c_str(), nullptr,
                                                    WINHTTP_NO_REFERER,
                                                    WINHTTP_DEFAULT_ACCEPT_TYPES, 0));
  if (!::WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !::WinHttpReceiveResponse(request.get(), nullptr))
    return -1;
  std::vector<char> buffer(bufferSize);
  int64_t total = 0;
  for (;;) {
    DWORD read = 0;
    if (!::WinHttpReadData(request.get(), buffer.data(), DWORD(buffer.size()), &read)) return -1;
    if (read == 0) return total;
    if (sink && !sink(buffer.data(), read)) return -1;
    total += read;
  }
}

// The bare loop that writes what it reads to a file.
int64_t BareLoopToFile(int port, const std::wstring& path, const std::wstring& file,
                       DWORD bufferSize = kBareBuffer) {
  win::UniqueFile out(::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) return -1;
  return BareReadLoop(
      port, path,
      [&](const char* data, DWORD size) {
        DWORD written = 0;
        return ::WriteFile(out.get(), data, size, &written, nullptr) && written == size;
      },
      bufferSize);
}

std::string Md5OfFile(const std::wstring& path) {
  win::UniqueFile in(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!in) return "(missing)";
  crypto::Md5Context md5;
  std::vector<char> buffer(1 << 20);
  DWORD read = 0;
  while (::ReadFile(in.get(), buffer.data(), DWORD(buffer.size()), &read, nullptr) && read > 0)
    md5.Update(buffer.data(), read);
  return crypto::MD5DigestToHex(md5.Final());
}

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Makes what a run wrote durable and removes it, outside the clock, so the next run neither
// waits for its write-back nor finds it.
void FlushAndDelete(const std::wstring& path) {
  {
    win::UniqueFile f(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (f) ::FlushFileBuffers(f.get());
  }
  ::DeleteFileW(path.c_str());
}

// The requests the server logged for the body's name, as "GET", "HEAD" or "GET+range".
std::vector<std::string> ServerLog(int port) {
  std::string log;
  BareReadLoop(port, std::wstring(L"/log/") + kName, [&](const char* data, DWORD size) {
    log.append(data, size);
    return true;
  });
  std::vector<std::string> entries;
  for (size_t at = log.find("\"method\": \""); at != std::string::npos;
       at = log.find("\"method\": \"", at + 1)) {
    const size_t start = at + 11;
    std::string entry = log.substr(start, log.find('"', start) - start);
    const size_t range = log.find("\"range\": ", start);
    if (range != std::string::npos && log.compare(range + 9, 4, "null") != 0) entry += "+range";
    entries.push_back(entry);
  }
  return entries;
}

// Checks of one run, in the order they are made; "" when every one holds.
class RunChecks {
 public:
  RunChecks(int port, std::string md5) : port_(port), md5_(std::move(md5)) {}
  // Before the run: remembers how far the server's log went.
  void Mark() { logged_ = ServerLog(port_).size(); }
  // The server saw exactly `requests` since Mark.
  std::string Requests(const std::vector<std::string>& requests) const {
    const std::vector<std::string> log = ServerLog(port_);
    const std::vector<std::string> seen(log.begin() + std::min(logged_, log.size()), log.end());
    if (seen == requests) return {};
    std::string text = "the server saw";
    for (const auto& r : seen) text += " " + r;
    return text + (seen.empty() ? " nothing" : "") + " where one whole transfer was expected";
  }
  // The bytes counted by the run and the file's size and MD5.
  std::string File(const std::wstring& path, int64_t counted) const {
    if (counted != kBodySize) return "received " + std::to_string(counted) + " bytes";
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return "no file";
    const int64_t size = (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (size != kBodySize) return "the file holds " + std::to_string(size) + " bytes";
    const std::string md5 = Md5OfFile(path);
    return md5 == md5_ ? std::string() : "MD5 " + md5 + " instead of " + md5_;
  }

 private:
  int port_;
  std::string md5_;
  size_t logged_ = 0;
};

// What the client's notifications told about a download.
struct Progress {
  int64_t lastCount = -1;
  bool noUpdate = false;
  int32_t result = -1;
  static void __stdcall Notify(void* data, const http::THttpDownloadInfo* info, BYTE*) {
    auto* self = static_cast<Progress*>(data);
    if (info->NoUpdate) self->noUpdate = true;
    if (info->State == http::dsExecuting) self->lastCount = info->WorkCount;
    if (info->State == http::dsComplete) self->result = info->Result;
  }
};

struct Context {
  int port;
  std::wstring path, url, target;
  std::string md5;
};

// The download figures, each against the bare loop into a file.
bool DownloadFigures(const Context& x) {
  const auto client = http::NewHttpClient();
  client->SetAccessType(http::THttpAccessType::hatDirectToInternet);
  RunChecks checks(x.port, x.md5);
  bool ok = true;

  // Get into a stream against the bare loop that only reads.
  const http::ComRef<CountingStream> sink = win::MakeComObject<CountingStream>();
  int64_t bareRead = 0;
  const bench::Side get{[&] { checks.Mark(); },
                        [&] {
                          return bench::TimeIt([&] {
                            if (!client->GetStream(x.url, nullptr, nullptr, sink.Get()))
                              sink.Get()->total = -1;
                          });
                        },
                        [&]() -> std::string {
                          if (sink.Get()->total != kBodySize)
                            return "the stream got " + std::to_string(sink.Get()->total) + " bytes";
                          return checks.Requests({"GET"});
                        }};
  const bench::Side bareGet{
      [&] { checks.Mark(); },
      [&] { return bench::TimeIt([&] { bareRead = BareReadLoop(x.port, x.path); }); },
      [&]() -> std::string {
        if (bareRead != kBodySize) return "the loop read " + std::to_string(bareRead) + " bytes";
        return checks.Requests({"GET"});
      }};
  ok &= bench::Report("client_get_vs_bare_read_loop", bench::RunAlternating(kPairs, get, bareGet),
                      bench::kSpeed, ">= 0.90", "bytes received, one whole GET");

  // The bare loop into the same file, the baseline of both downloads.
  int64_t bareWritten = 0;
  const bench::Side bareToFile{
      [&] {
        client->DeleteDownloadFile(x.target);
        checks.Mark();
      },
      [&] {
        return bench::TimeIt([&] { bareWritten = BareLoopToFile(x.port, x.path, x.target); });
      },
      [&]() -> std::string {
        std::string problem = checks.File(x.target, bareWritten);
        if (problem.empty()) problem = checks.Requests({"GET"});
        FlushAndDelete(x.target);
        return problem;
      }};

  for (const bool resume : {false, true}) {
    Progress progress;
    int32_t result = -1;
    const bench::Side download{
        [&] {
          client->DeleteDownloadFile(x.target);
          client->SetResumeBrokenTransfer(resume);
          progress = Progress{};
          checks.Mark();
        },
        [&] {
          return bench::TimeIt([&] {
            result = client->DownloadFile(x.url, x.target, {&Progress::Notify, &progress}, nullptr,
                                          nullptr);
          });
        },
        [&]() -> std::string {
          std::string problem;
          if (result != 0 || progress.result != 0) {
            problem = "DownloadFile answered " + std::to_string(result) + ": " +
                      text::WideToUtf8(client->LastError());
          } else if (progress.noUpdate) {
            problem = "the client reported the file up to date";
          } else if (Exists(client->GetTempDownloadFile(x.target)) ||
                     Exists(client->GetDownloadConfigFile(x.target))) {
            problem = "side files were left";
          }
          if (problem.empty()) problem = checks.File(x.target, progress.lastCount);
          if (problem.empty())
            problem = checks.Requests(resume ? std::vector<std::string>{"HEAD", "GET"}
                                             : std::vector<std::string>{"GET"});
          FlushAndDelete(x.target);
          return problem;
        }};
    ok &= bench::Report(
        resume ? "resumable_download_vs_bare_loop_to_file" : "download_file_vs_bare_loop_to_file",
        bench::RunAlternating(kPairs, download, bareToFile), bench::kSpeed, ">= 0.90",
        "bytes notified, file size, MD5, one whole GET");
  }
  client->DeleteDownloadFile(x.target);
  return ok;
}

// Where the time of a download goes: pieces of its work added to the bare loop into a file.
bool Breakdown(const Context& x) {
  RunChecks checks(x.port, x.md5);
  int64_t counted = 0;
  const auto side = [&](std::function<int64_t()> transfer) {
    return bench::Side{[&] {
                         ::DeleteFileW(x.target.c_str());
                         checks.Mark();
                       },
                       [&, transfer] { return bench::TimeIt([&] { counted = transfer(); }); },
                       [&]() -> std::string {
                         std::string problem = checks.File(x.target, counted);
                         if (problem.empty()) problem = checks.Requests({"GET"});
                         FlushAndDelete(x.target);
                         return problem;
                       }};
  };
  const bench::Side bare = side([&] { return BareLoopToFile(x.port, x.path, x.target); });

  // The writes handed to the client's writer thread; flushing and recording the state every
  // `flushEvery` bytes when not 0.
  const std::wstring state = x.target + L".sdc";
  const auto handedOff = [&](int64_t flushEvery) {
    return [&, flushEvery]() -> int64_t {
      win::UniqueFile out(::CreateFileW(x.target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
      http::DownloadState record(state);
      int64_t total = -1;
      {
        http::ChunkWriter writer(out.get(), kBareBuffer, 0, http::FlushPolicy{flushEvery},
                                 [&](int64_t durable) { record.WriteDownloadedSize(durable); });
        // The loop's own buffer is copied into the writer's: the hand-off without the read
        // into the writer's buffer that the client does.
        total = BareReadLoop(x.port, x.path, [&](const char* data, DWORD size) {
          std::vector<char>& buffer = writer.Acquire();
          std::memcpy(buffer.data(), data, size);
          return writer.Submit(size);
        });
        if (!writer.Drain()) total = -1;
      }
      ::DeleteFileW(state.c_str());
      return total;
    };
  };
  // Flushing and recording on the reading thread at the same interval.
  const auto inlineFlush = [&]() -> int64_t {
    win::UniqueFile out(::CreateFileW(x.target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    http::DownloadState record(state);
    int64_t written = 0, flushed = 0;
    const int64_t total = BareReadLoop(x.port, x.path, [&](const char* data, DWORD size) {
      DWORD n = 0;
      if (!::WriteFile(out.get(), data, size, &n, nullptr) || n != size) return false;
      written += size;
      if (written - flushed >= (4 << 20)) {
        ::FlushFileBuffers(out.get());
        record.WriteDownloadedSize(written);
        flushed = written;
      }
      return true;
    });
    ::DeleteFileW(state.c_str());
    return total;
  };

  bool ok = true;
  const char* checked = "bytes, file size, MD5, one whole GET";
  ok &= bench::Report("breakdown_writer_thread_vs_bare_loop_to_file",
                      bench::RunAlternating(kPairs, side(handedOff(0)), bare), bench::kSpeed, "",
                      checked);
  ok &= bench::Report("breakdown_writer_thread_flush_4mib_vs_bare_loop_to_file",
                      bench::RunAlternating(kPairs, side(handedOff(4 << 20)), bare), bench::kSpeed,
                      "", checked);
  ok &= bench::Report("breakdown_inline_flush_4mib_vs_bare_loop_to_file",
                      bench::RunAlternating(kPairs, side(inlineFlush), bare), bench::kSpeed, "",
                      checked);
  for (const DWORD size : {DWORD(32768), DWORD(1 << 20)}) {
    ok &= bench::Report(
        "breakdown_buffer_" + std::to_string(size / 1024) + "kib_vs_bare_loop_to_file",
        bench::RunAlternating(
            kPairs, side([&, size] { return BareLoopToFile(x.port, x.path, x.target, size); }),
            bare),
        bench::kSpeed, "", checked);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const bool breakdown = argc > 1 && std::strcmp(argv[1], "--breakdown") == 0;
  char env[32] = {};
  int port = ::GetEnvironmentVariableA("HTTP_FIXTURE_PORT", env, sizeof(env)) ? std::atoi(env) : 0;
  std::unique_ptr<bench::FixtureServer> server;
  if (port == 0) {
    server = std::make_unique<bench::FixtureServer>();
    port = server->Port("http");
  }
  if (port == 0) {
    std::printf("http_download_bench: the fixture server did not start\n");
    return 1;
  }

  Context x;
  x.port = port;
  x.path = L"/file/" + std::to_wstring(kBodySize) + L"/" + kName;
  x.url = L"http://127.0.0.1:" + std::to_wstring(port) + x.path;
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  x.target =
      std::wstring(temp) + L"http_bench_" + std::to_wstring(::GetCurrentProcessId()) + L".bin";
  BareReadLoop(port, L"/md5/" + std::to_wstring(kBodySize) + L"/" + kName,
               [&](const char* data, DWORD size) {
                 x.md5.append(data, size);
                 return true;
               });

  const bool ok = x.md5.size() == 32 && (breakdown ? Breakdown(x) : DownloadFigures(x));
  if (x.md5.size() != 32) std::printf("http_download_bench: no MD5 from the server\n");
  return ok ? 0 : 1;
}
