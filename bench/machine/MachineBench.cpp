// The machine page methods through the plug-in's exports (a test host drives them, this thread
// working as the main thread), each as a ratio to plain work of the same kind measured in the
// same run, runs alternating (A B A B ...): the median of the ratios of the pairs, with the
// lowest and highest pair.
//  - Download: a 64 MiB file from the local fixture server as a worker job (side files, progress
//    callbacks into the page, the completion) against the HTTP client's DownloadFile alone with
//    the same settings. Ratio = DownloadFile's time / the job's time (1 means as fast).
//  - CopyDir: a folder of 2,000 small files against a FindFirstFile/CopyFileW loop.
//    Ratio = the loop's time / CopyDir's time.
// Server: the fixture on HTTP_FIXTURE_PORT when that is set, else one started here.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "Http/HttpClientIntf.h"
#include "Text/Utf.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"
#include "Win/FolderEntries.h"
#include "Win/Handle.h"
#include "pluginhost/MethodsPage.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kBodySize = 64ll << 20;
constexpr int kDownloadRuns = 7;  // of each kind
constexpr int kCopyRuns = 7;
constexpr int kSmallFiles = 2000;
constexpr size_t kSmallFileBytes = 2048;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Runs "fixture_server.py <command> <ports file>" with the Linux python3, which Wine starts
// directly; its handle does not tell when it ends.
bool RunFixtureScript(const wchar_t* command, const std::string& portsFile) {
  std::wstring line = L"Z:\\usr\\bin\\python3 " + text::Utf8ToWide(HTTP_FIXTURE_SCRIPT) + L" " +
                      command + L" " + text::Utf8ToWide(portsFile);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
    return false;
  }
  win::UniqueHandle process(pi.hProcess), thread(pi.hThread);
  return true;
}

// Starts the fixture and answers its HTTP port from the ports file it writes (0: no server).
int StartFixture(const std::string& portsFile) {
  if (!RunFixtureScript(L"start", portsFile)) return 0;
  const std::wstring ports = L"Z:" + text::Utf8ToWide(portsFile);
  for (int i = 0; i < 400 && !win::FileExists(ports); ++i) ::Sleep(50);
  ::Sleep(100);  // renamed into place whole; let the rename settle
  win::UniqueFile file(::CreateFileW(ports.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
  char text[512] = {};
  DWORD read = 0;
  if (!file || !::ReadFile(file.get(), text, sizeof text - 1, &read, nullptr)) return 0;
  const char* at = std::strstr(text, "\"http\": ");
  return at ? std::atoi(at + 8) : 0;
}

int64_t FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return int64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

void DeleteDownload(const std::wstring& file) {
  for (const wchar_t* suffix : {L"", L".tmp", L".sdc"}) ::DeleteFileW((file + suffix).c_str());
}

struct Pairs {
  std::vector<double> ratios;
  void Print(const char* what, const char* baseline) {
    std::sort(ratios.begin(), ratios.end());
    std::printf("%s: ratio %.3f (min %.3f, max %.3f; %zu pairs) against %s\n", what,
                ratios[ratios.size() / 2], ratios.front(), ratios.back(), ratios.size(), baseline);
  }
};

using Plugin = pluginhost::MethodsPage;

std::wstring LastScript(Plugin& plugin) {
  const auto scripts = plugin.Scripts();
  return scripts.empty() ? L"" : scripts.back();
}

// Starts the job and handles messages until its completion reached the page (a call of "done"
// after the ones already made).
bool DownloadJob(Plugin& plugin, const std::wstring& url, const std::wstring& file) {
  const std::wstring done = L"if (window[\"done\"]) done(";
  const size_t before = plugin.Scripts().size();
  const auto answer = plugin.Call(
      L"Download",
      {{L"url", url}, {L"filename", file}, {L"onProgress", L"progress"}, {L"onDone", L"done"}});
  if (answer.body != "true") return false;
  // No page time limit here: a 64 MiB transfer may take longer than a test's guard.
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    const std::wstring last = LastScript(plugin);
    if (plugin.Scripts().size() > before && last.rfind(done, 0) == 0) {
      return last.find(L"\"success\":true") != std::wstring::npos;
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

bool BenchDownload(Plugin& plugin, int port, const std::wstring& folder) {
  const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(port) + L"/file/" +
                           std::to_wstring(kBodySize) + L"/machine_bench.bin";
  const std::wstring file = folder + L"download.bin";
  plugin.Call(L"HttpConfig", {{L"config", L"{\"accessType\":\"direct\"}"}});
  http::ComRef<http::IHttpClient> client;
  http::SharedHttpClient()->Clone(client.GetAddressOf());  // the plug-in's settings
  // The server makes the body on the first request: not part of any measurement.
  DeleteDownload(file);
  client->DownloadFile(url, file, {}, nullptr, nullptr);
  Pairs pairs;
  size_t progressCalls = 0;
  for (int run = 0; run < kDownloadRuns; ++run) {
    DeleteDownload(file);
    auto start = Clock::now();
    if (client->DownloadFile(url, file, {}, nullptr, nullptr) != 0 || FileSize(file) != kBodySize) {
      std::printf("DownloadFile failed: %s\n", text::WideToUtf8(client->LastError()).c_str());
      return false;
    }
    const double plain = Seconds(start);
    DeleteDownload(file);
    const size_t before = plugin.Scripts().size();
    start = Clock::now();
    const bool finished = DownloadJob(plugin, url, file);
    if (!finished || FileSize(file) != kBodySize) {
      std::printf("the download job failed (%d, %lld): %s\n", int(finished),
                  (long long)FileSize(file), text::WideToUtf8(LastScript(plugin)).c_str());

      return false;
    }
    const double job = Seconds(start);
    // The worker leaves the list of downloads just after its completion reached the page; a
    // new job for the url before that would only take over its callbacks.
    if (!pluginhost::PumpUntil([&] { return plugin.Call(L"GetAllDownloadUrls").body == "[]"; })) {
      std::printf("the download job stayed listed\n");
      return false;
    }
    progressCalls += plugin.Scripts().size() - before - 1;
    pairs.ratios.push_back(plain / job);
  }
  DeleteDownload(file);
  pairs.Print("Download (64 MiB, worker job with side files and progress callbacks)",
              "DownloadFile alone");
  std::printf("  %zu progress callbacks in %d jobs\n", progressCalls, kDownloadRuns);
  return true;
}

bool CopyLoop(const std::wstring& from, const std::wstring& to) {
  ::CreateDirectoryW(to.c_str(), nullptr);
  bool all = true;
  const bool listed = win::ForEachEntry(from, [&](const WIN32_FIND_DATAW& data) {
    if (win::IsFolderEntry(data)) return true;
    all = ::CopyFileW((from + L"\\" + data.cFileName).c_str(),
                      (to + L"\\" + data.cFileName).c_str(), FALSE) != FALSE;
    return all;
  });
  return listed && all;
}

int CountFiles(const std::wstring& folder) {
  int n = 0;
  win::ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) { n += !win::IsFolderEntry(data); });
  return n;
}

bool BenchCopyDir(Plugin& plugin, const std::wstring& folder) {
  const std::wstring source = folder + L"source";
  win::CreateFolderTree(source);
  const std::string bytes(kSmallFileBytes, 'x');
  for (int i = 0; i < kSmallFiles; ++i) {
    win::UniqueFile f(::CreateFileW((source + L"\\file" + std::to_wstring(i) + L".txt").c_str(),
                                    GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    ::WriteFile(f.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr);
  }
  Pairs pairs;
  for (int run = 0; run < kCopyRuns; ++run) {
    const std::wstring plainTarget = folder + L"plain" + std::to_wstring(run);
    const std::wstring copyTarget = folder + L"copied" + std::to_wstring(run);
    auto start = Clock::now();
    if (!CopyLoop(source, plainTarget)) return false;
    const double plain = Seconds(start);
    start = Clock::now();
    const auto answer = plugin.Call(
        L"CopyDir", {{L"srcDir", source}, {L"desDir", copyTarget}, {L"ignoreIfExists", L"false"}});
    const double copied = Seconds(start);
    if (answer.body != "true" || CountFiles(copyTarget) != kSmallFiles ||
        CountFiles(plainTarget) != kSmallFiles) {
      std::printf("CopyDir did not copy every file\n");
      return false;
    }
    pairs.ratios.push_back(plain / copied);
    win::DeleteFolderTree(plainTarget);
    win::DeleteFolderTree(copyTarget);
  }
  pairs.Print("CopyDir (2,000 files of 2 KiB)", "a CopyFileW loop");
  return true;
}

}  // namespace

int main() {
  char env[32] = {};
  int port = ::GetEnvironmentVariableA("HTTP_FIXTURE_PORT", env, sizeof env) ? std::atoi(env) : 0;
  std::string portsFile;
  if (port == 0) {
    portsFile = "/tmp/machine_bench_ports_" + std::to_string(::GetCurrentProcessId()) + ".json";
    port = StartFixture(portsFile);
  }
  if (port == 0) {
    std::printf("machine_bench: the fixture server did not start\n");
    return 1;
  }
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring folder =
      std::wstring(temp) + L"machine_bench_" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
  win::CreateFolderTree(folder);
  Plugin plugin;
  const bool ok = BenchDownload(plugin, port, folder) && BenchCopyDir(plugin, folder);
  win::DeleteFolderTree(folder);
  if (!portsFile.empty()) RunFixtureScript(L"stop", portsFile);
  return ok ? 0 : 1;
}
