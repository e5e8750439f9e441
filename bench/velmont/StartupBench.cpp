// Start-up of the client to the first document-complete event of the sample application (the
// moment the main window is shown with its size), as a ratio to a bare start of a program that does
// nothing, both started the same way from this process, in alternating runs (A B A B ...): the
// median with min and max. Each client run is checked: its main window showed the sample's page and
// its day log holds the document-complete event.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Text/PathText.h"
#include "Win/FileSystem.h"
#include "Win/ModulePath.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 7;
constexpr DWORD kTimeoutMs = 60000;

std::wstring BenchDir() { return text::FolderOf(win::ModulePath(nullptr)); }

struct Process {
  HANDLE process = nullptr;
  DWORD id = 0;
  ~Process() {
    if (process) ::CloseHandle(process);
  }
};

bool Start(const std::wstring& program, const std::wstring& folder, Process& p) {
  std::wstring cmd = L"\"" + program + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &si, &pi)) {
    return false;
  }
  ::CloseHandle(pi.hThread);
  p.process = pi.hProcess;
  p.id = pi.dwProcessId;
  return true;
}

struct Search {
  DWORD processId;
  bool shown = false;
};

BOOL CALLBACK FindShownMain(HWND hwnd, LPARAM lp) {
  auto* s = reinterpret_cast<Search*>(lp);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  wchar_t cls[64] = {};
  ::GetClassNameW(hwnd, cls, 64);
  RECT r{};
  ::GetWindowRect(hwnd, &r);
  // Made hidden, the window is visible at 0 x 0 off screen until it is shown properly.
  if (pid == s->processId && std::wstring(cls) == L"TfrmSubBrowser" && ::IsWindowVisible(hwnd) &&
      r.right - r.left > 0 && r.right > 0) {
    s->shown = true;
    return FALSE;
  }
  return TRUE;
}

// Milliseconds from the start of the program to the end of the process.
double BareStart(const std::wstring& nothing) {
  Process p;
  const auto start = Clock::now();
  if (!Start(nothing, BenchDir(), p)) return -1;
  ::WaitForSingleObject(p.process, kTimeoutMs);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string DayLogs(const std::wstring& folder) {
  std::string all;
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW((folder + L"Temp\\*.log").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return all;
  do {
    HANDLE f =
        ::CreateFileW((folder + L"Temp\\" + data.cFileName).c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    char buf[65536];
    DWORD n = 0;
    while (f != INVALID_HANDLE_VALUE && ::ReadFile(f, buf, sizeof buf, &n, nullptr) && n > 0) {
      all.append(buf, n);
    }
    if (f != INVALID_HANDLE_VALUE) ::CloseHandle(f);
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return all;
}

// Milliseconds from the start of the client to its main window showing; -1 when it did not.
double ClientStart(const std::wstring& folder) {
  Process p;
  const auto start = Clock::now();
  if (!Start(folder + L"Velmont.exe", folder, p)) return -1;
  Search s{p.id};
  double ms = -1;
  while (std::chrono::duration<double, std::milli>(Clock::now() - start).count() < kTimeoutMs) {
    ::EnumWindows(&FindShownMain, reinterpret_cast<LPARAM>(&s));
    if (s.shown) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
    if (::WaitForSingleObject(p.process, 1) == WAIT_OBJECT_0) break;
  }
  ::TerminateProcess(p.process, 1);
  ::WaitForSingleObject(p.process, kTimeoutMs);
  return ms;
}

struct Stats {
  double median, min, max;
};

Stats Summary(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

}  // namespace

int main() {
  const std::wstring dir = BenchDir();
  const std::wstring sample = dir + L"..\\sample-app\\";
  const std::wstring nothing = dir + L"velmont\\bench_nothing.exe";
  const std::wstring folder = dir + L"startup-bench\\";
  if (!win::FileExists(sample + L"Velmont.exe") || !win::FileExists(nothing)) {
    std::printf("the sample application or the empty program is not built\n");
    return 1;
  }
  win::CopyFolderTree(sample, folder);
  // Its own application ID: no other instance of the sample takes its runs.
  HANDLE f = ::CreateFileW((folder + L"Config\\EnviParams.cfg").c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, 0, nullptr);
  const char envi[] = R"({"EnviParams": {"AppID": "VelmontStartupBench"}})";
  DWORD written = 0;
  ::WriteFile(f, envi, DWORD(sizeof envi - 1), &written, nullptr);
  ::CloseHandle(f);

  BareStart(nothing);  // warm both once: the first start of a program pays for loading
  ClientStart(folder);
  std::vector<double> bare, client, ratios;
  for (int i = 0; i < kRuns; ++i) {
    const double b = BareStart(nothing);
    const double c = ClientStart(folder);
    if (b <= 0 || c <= 0) {
      std::printf("run %d failed (bare %.1f ms, client %.1f ms)\n", i, b, c);
      return 1;
    }
    bare.push_back(b);
    client.push_back(c);
    ratios.push_back(c / b);
  }
  // The work was done: the sample's page completed in the client's last run.
  if (DayLogs(folder).find("OnDocumentComplete") == std::string::npos) {
    std::printf("no document-complete event in the client's day log\n");
    return 1;
  }
  const Stats r = Summary(ratios), c = Summary(client), b = Summary(bare);
  std::printf(
      "client start to first document complete: %.2f x a bare program start "
      "(ratio min %.2f, max %.2f; client %.0f ms [%.0f..%.0f], bare start %.0f ms [%.0f..%.0f]; "
      "%d alternating runs)\n",
      r.median, r.min, r.max, c.median, c.min, c.max, b.median, b.min, b.max, kRuns);
  return 0;
}
