// Download throughput of the HTTP client, as ratios to bare WinHTTP read loops measured in the
// same run against the same 64 MiB body: the client's Get into a stream against a loop that only
// reads, and DownloadFile against a loop that writes what it reads to a file.
//
// Server: when the environment variable HTTP_FIXTURE_PORT names the HTTP port of a running
// fixture server (tests/public/base/Http/fixture_server.py), that one is used; otherwise the
// benchmark starts the fixture itself (Wine runs the Linux python3 directly) and stops it at the
// end.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Win/ComObject.h"
#include "Http/HttpClientIntf.h"
#include "Http/WinHttpHandle.h"
#include "Text/Utf.h"

namespace {

constexpr int64_t kBodySize = 64ll << 20;
constexpr int kRounds = 7;

double Now() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return double(f.QuadPart);
  }();
  LARGE_INTEGER t;
  ::QueryPerformanceCounter(&t);
  return double(t.QuadPart) / frequency;
}

std::string ReadAll(const std::wstring& path) {
  std::string bytes;
  if (FILE* f = _wfopen(path.c_str(), L"rb")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) bytes.append(buf, n);
    fclose(f);
  }
  return bytes;
}

// Runs the fixture script with python3, a Linux program that Wine starts directly. Wine's handle
// of such a process does not tell when it ends, so the caller watches the ports file instead.
bool RunFixture(const char* command, const std::string& portsFile) {
  std::wstring line = L"Z:\\usr\\bin\\python3 " + text::Utf8ToWide(HTTP_FIXTURE_SCRIPT) + L" " +
                      text::Utf8ToWide(command) + L" " + text::Utf8ToWide(portsFile);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
    return false;
  win::UniqueHandle process(pi.hProcess), thread(pi.hThread);
  return true;
}

// Waits until the ports file exists (or no longer exists); false after 20 s.
bool WaitForPortsFile(const std::wstring& path, bool exists) {
  for (int i = 0; i < 400; ++i) {
    if ((::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) == exists) return true;
    ::Sleep(50);
  }
  return false;
}

int StartedFixturePort(const std::string& portsFile) {
  const std::wstring windowsPath = L"Z:" + text::Utf8ToWide(portsFile);
  if (!RunFixture("start", portsFile) || !WaitForPortsFile(windowsPath, true)) return 0;
  ::Sleep(100);  // the file is renamed into place whole; let the rename settle
  const std::string text = ReadAll(windowsPath);
  const size_t at = text.find("\"http\": ");
  return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 8);
}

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

// The baseline: open, send, and read the body into one buffer until it ends; with `file`, each
// chunk is also written to it (the same work as a download, without the client).
int64_t BareReadLoop(int port, const std::wstring& path, const std::wstring& file = L"") {
  win::UniqueFile out;
  if (!file.empty())
    out.reset(::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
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
  std::vector<char> buffer(131072);
  int64_t total = 0;
  for (;;) {
    DWORD read = 0;
    if (!::WinHttpReadData(request.get(), buffer.data(), DWORD(buffer.size()), &read)) return -1;
    if (read == 0) return total;
    DWORD written = 0;
    if (out && !::WriteFile(out.get(), buffer.data(), read, &written, nullptr)) return -1;
    total += read;
  }
}

struct Best {
  double seconds = 1e9;
  void Add(double s) { seconds = std::min(seconds, s); }
  double MiBps() const { return double(kBodySize) / double(1 << 20) / seconds; }
};

}  // namespace

int main() {
  char env[32] = {};
  int port = ::GetEnvironmentVariableA("HTTP_FIXTURE_PORT", env, sizeof(env)) ? std::atoi(env) : 0;
  std::string portsFile;
  if (port == 0) {
    portsFile = "/tmp/http_bench_ports_" + std::to_string(::GetCurrentProcessId()) + ".json";
    port = StartedFixturePort(portsFile);
  }
  if (port == 0) {
    std::printf("http_download_bench: the fixture server did not start\n");
    return 1;
  }

  const std::wstring path = L"/file/" + std::to_wstring(kBodySize) + L"/bench.bin";
  const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(port) + path;
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring target =
      std::wstring(temp) + L"http_bench_" + std::to_wstring(::GetCurrentProcessId()) + L".bin";

  auto client = http::NewHttpClient();
  client->SetAccessType(http::THttpAccessType::hatDirectToInternet);
  BareReadLoop(port, path);  // warms the server's generated body
  // Best of several rounds, the transfers interleaved so drifts of the machine hit each alike.
  Best bare, get, bareToFile, download, resumable;
  const http::ComRef<CountingStream> sinkRef = win::MakeComObject<CountingStream>();
  CountingStream* sink = sinkRef.Get();
  bool ok = true;
  auto time = [&](Best& best, auto&& transfer) {
    const double t0 = Now();
    ok = ok && transfer();
    best.Add(Now() - t0);
  };
  for (int round = 0; round < kRounds && ok; ++round) {
    time(bare, [&] { return BareReadLoop(port, path) == kBodySize; });
    time(get, [&] {
      return client->GetStream(url, nullptr, nullptr, sinkRef.Get()) && sink->total == kBodySize;
    });
    time(bareToFile, [&] { return BareReadLoop(port, path, target) == kBodySize; });
    for (bool resume : {false, true}) {
      client->DeleteDownloadFile(target);
      client->SetResumeBrokenTransfer(resume);
      time(resume ? resumable : download,
           [&] { return client->DownloadFile(url, target, {}, nullptr, nullptr) == 0; });
    }
  }
  client->DeleteDownloadFile(target);
  if (!portsFile.empty() && RunFixture("stop", portsFile))
    WaitForPortsFile(L"Z:" + text::Utf8ToWide(portsFile), false);
  if (!ok) {
    std::printf("http_download_bench: a transfer failed: %s\n",
                text::WideToUtf8(client->LastError()).c_str());
    return 1;
  }
  std::printf("bare WinHTTP read loop: %.1f MiB/s (baseline)\n", bare.MiBps());
  std::printf("client Get of 64 MiB into a stream: %.1f MiB/s, ratio %.2f (target >= 0.90)\n",
              get.MiBps(), get.MiBps() / bare.MiBps());
  std::printf("bare WinHTTP read loop into a file: %.1f MiB/s (baseline of the downloads)\n",
              bareToFile.MiBps());
  std::printf("DownloadFile of 64 MiB: %.1f MiB/s, ratio %.2f (target >= 0.90)\n", download.MiBps(),
              download.MiBps() / bareToFile.MiBps());
  std::printf("DownloadFile with resuming on: %.1f MiB/s, ratio %.2f\n", resumable.MiBps(),
              resumable.MiBps() / bareToFile.MiBps());
  return 0;
}
