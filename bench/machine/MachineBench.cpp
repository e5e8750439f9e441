// The machine page methods through the plug-in's exports (a test host drives them, this thread
// working as the main thread), each as a ratio to plain work of the same kind measured in the
// same run, in alternating runs (common/AlternatingRuns.h: the median of the pairs' ratios,
// with the lowest and highest, each run checked):
//  - Download: a 64 MiB file from the local fixture server as a worker job (side files, progress
//    callbacks into the page at most 5 a second, the completion) against the HTTP client's
//    DownloadFile alone with the same settings. Speed ratio = DownloadFile's time / the job's
//    time (1 means as fast).
//  - CopyDir: a folder of 2,000 small files against a FindFirstFile/CopyFileW loop.
//    Speed ratio = the loop's time / CopyDir's time.
// Server: the fixture on HTTP_FIXTURE_PORT when that is set, else one started here.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>
#include <thread>
#include <vector>

#include "Http/HttpClientIntf.h"
#include "Text/Utf.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"
#include "Win/FolderEntries.h"
#include "Win/Handle.h"
#include "common/AlternatingRuns.h"
#include "pluginhost/MethodsPage.h"

namespace {

constexpr int64_t kBodySize = 64ll << 20;
// A download takes about a second, and its speed varies from run to run with the load of the
// machine (the fixture server, the client and the Wine server share its cores, and one pair's
// ratio may lie anywhere from 0.5 to 2): 31 pairs end within about a minute and a half, and
// their median ignores fifteen disturbed ones.
constexpr int kDownloadPairs = 31;
constexpr int kCopyPairs = 7;
// The job reports progress to the page at most this often a second (its first report and its
// last, at 100 %, may fall inside the same interval).
constexpr double kMaxProgressPerSecond = 5;
constexpr int kSmallFiles = 2000;
constexpr size_t kSmallFileBytes = 2048;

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

using Plugin = pluginhost::MethodsPage;

std::wstring LastScript(Plugin& plugin) {
  const auto scripts = plugin.Scripts();
  return scripts.empty() ? L"" : scripts.back();
}

// Handles messages until `event` is set.
void PumpUntilSignalled(HANDLE event) {
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (::MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0)
      return;
  }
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
  // No page time limit here: a 64 MiB transfer may take longer than a test's guard. The page's
  // callbacks are made while this thread handles the job's messages, so the page is looked at
  // only after some were handled: looking at it while the job runs would take time from it.
  for (;;) {
    bool handled = false;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
      handled = true;
    }
    if (handled) {
      const auto scripts = plugin.Scripts();
      if (scripts.size() > before && scripts.back().rfind(done, 0) == 0)
        return scripts.back().find(L"\"success\":true") != std::wstring::npos;
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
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

  // DownloadFile alone runs on a thread of its own while this thread handles messages, as the
  // job's worker thread runs it while the main thread handles the job's reports.
  bool plainOk = false;
  const bench::Side plain{
      [&] { DeleteDownload(file); },
      [&] {
        return bench::TimeIt([&] {
          win::UniqueHandle ended(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
          std::thread thread([&] {
            plainOk = client->DownloadFile(url, file, {}, nullptr, nullptr) == 0;
            ::SetEvent(ended.get());
          });
          PumpUntilSignalled(ended.get());
          thread.join();
        });
      },
      [&]() -> std::string {
        if (!plainOk) return "DownloadFile failed: " + text::WideToUtf8(client->LastError());
        return FileSize(file) == kBodySize ? "" : "DownloadFile: wrong size";
      }};
  bool finished = false;
  size_t scriptsBefore = 0, progressCalls = 0, allProgressCalls = 0;
  double jobSeconds = 0;
  const bench::Side job{[&] {
                          DeleteDownload(file);
                          scriptsBefore = plugin.Scripts().size();
                        },
                        [&] {
                          jobSeconds =
                              bench::TimeIt([&] { finished = DownloadJob(plugin, url, file); });
                          return jobSeconds;
                        },
                        [&]() -> std::string {
                          if (!finished || FileSize(file) != kBodySize) {
                            return "the job failed (size " + std::to_string(FileSize(file)) +
                                   "): " + text::WideToUtf8(LastScript(plugin));
                          }
                          // The worker leaves the list of downloads just after its completion
                          // reached the page; a new job for the url before that would only take
                          // over its callbacks.
                          if (!pluginhost::PumpUntil([&] {
                                return plugin.Call(L"GetAllDownloadUrls").body == "[]";
                              })) {
                            return "the job stayed listed";
                          }
                          progressCalls = 0;
                          const auto scripts = plugin.Scripts();
                          for (size_t i = scriptsBefore; i < scripts.size(); ++i)
                            progressCalls += scripts[i].find(L"progress(") != std::wstring::npos;
                          allProgressCalls += progressCalls;
                          if (double(progressCalls) > kMaxProgressPerSecond * jobSeconds + 2)
                            return std::to_string(progressCalls) + " progress callbacks in " +
                                   std::to_string(jobSeconds) + " s";
                          return progressCalls > 0 ? "" : "no progress callback";
                        }};
  const bool ok = bench::Report(
      "download_job_vs_DownloadFile", bench::RunAlternating(kDownloadPairs, job, plain),
      bench::kSpeed, ">= 0.90",
      "64 MiB from the local fixture server, the file's size; the job's completion reached the "
      "page with success, at least one and at most 5 progress callbacks a second, the job left "
      "the list of downloads");
  DeleteDownload(file);
  if (ok) std::printf("  %zu progress callbacks in all jobs\n", allProgressCalls);
  return ok;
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
  const std::wstring plainTarget = folder + L"plain", copyTarget = folder + L"copied";
  bool plainOk = false;
  std::string answer;
  const bench::Side loop{
      [&] { win::DeleteFolderTree(plainTarget); },
      [&] { return bench::TimeIt([&] { plainOk = CopyLoop(source, plainTarget); }); },
      [&]() -> std::string {
        return plainOk && CountFiles(plainTarget) == kSmallFiles
                   ? ""
                   : "the CopyFileW loop did not copy every file";
      }};
  const bench::Side copyDir{[&] { win::DeleteFolderTree(copyTarget); },
                            [&] {
                              return bench::TimeIt([&] {
                                answer = plugin
                                             .Call(L"CopyDir", {{L"srcDir", source},
                                                                {L"desDir", copyTarget},
                                                                {L"ignoreIfExists", L"false"}})
                                             .body;
                              });
                            },
                            [&]() -> std::string {
                              return answer == "true" && CountFiles(copyTarget) == kSmallFiles
                                         ? ""
                                         : "CopyDir did not copy every file";
                            }};
  return bench::Report("copydir_vs_copyfile_loop", bench::RunAlternating(kCopyPairs, copyDir, loop),
                       bench::kSpeed, "",
                       "2,000 files of 2 KiB; CopyDir answered true and both targets hold every "
                       "file");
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
  // Files go to memory where the machine has it (/dev/shm), so that other jobs' disk writes do
  // not disturb the figures; both sides of each figure write there alike.
  const std::wstring base = win::FileExists(L"Z:\\dev\\shm") ? L"Z:\\dev\\shm\\" : temp;
  const std::wstring folder =
      base + L"machine_bench_" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
  win::CreateFolderTree(folder);
  Plugin plugin;
  const bool ok = BenchDownload(plugin, port, folder) && BenchCopyDir(plugin, folder);
  win::DeleteFolderTree(folder);
  if (!portsFile.empty()) RunFixtureScript(L"stop", portsFile);
  return ok ? 0 : 1;
}
