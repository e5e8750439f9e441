/*
 * Installs a scratch copy of the built sample application, starts its program there and observes
 * it from outside through its windows and log files. A page lookup goes from the process ID to the
 * top-level windows, then to their descendants of the engine's browser class, whose window text
 * serves as the page text. Nothing is cached between queries, so a test polls by calling them
 * inside the waiting helper, which gives up after two minutes.
 */
#include "SampleFixture.h"

#include <gtest/gtest.h>

#include "Win/FileSystem.h"

namespace velmont_e2e {
namespace {

struct EnumState {
  DWORD processId;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectTop(HWND hwnd, LPARAM lp) {
  auto* state = reinterpret_cast<EnumState*>(lp);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  if (pid == state->processId) state->windows.push_back(hwnd);
  // Windows of other processes are passed over with TRUE as well; FALSE would stop the enumeration
  // before later windows are seen.
  return TRUE;
}

std::vector<HWND> TopWindows(DWORD processId) {
  EnumState state{processId, {}};
  ::EnumWindows(&CollectTop, reinterpret_cast<LPARAM>(&state));
  return state.windows;
}

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
  return TRUE;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[128] = {};
  ::GetClassNameW(hwnd, name, 128);
  return name;
}

std::wstring TextOf(HWND hwnd) {
  const int n = ::GetWindowTextLengthW(hwnd);
  // The extra character holds the terminator that GetWindowTextW writes. The resize then keeps
  // only what was copied: a length of 5 gives a buffer of 6 and a text of 5, and a failed call
  // gives an empty text.
  std::wstring text(std::size_t(n) + 1, L'\0');
  text.resize(std::size_t(::GetWindowTextW(hwnd, text.data(), n + 1)));
  return text;
}

}  // namespace

SampleInstall::SampleInstall(const std::string& enviParams) {
  win::CopyFolderTree(testing_support::ExeDir() + L"..\\sample-app\\", dir_.path());
  EXPECT_TRUE(win::FileExists(dir_ / L"Velmont.exe")) << "the sample application is not built";
  Write(L"Config\\EnviParams.cfg", enviParams);
}

void SampleInstall::Write(const std::wstring& name, const std::string& bytes) const {
  EXPECT_TRUE(testing_support::WriteFileBytes(dir_ / name, bytes));
}

win::UniqueHandle SampleInstall::Start(const std::wstring& args) const {
  std::wstring cmd = L"\"" + (dir_ / L"Velmont.exe") + L"\"";
  if (!args.empty()) cmd += L" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer rather than
  // a constant one. The install folder becomes the current directory.
  if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        dir_.path().c_str(), &si, &pi)) {
    return {};
  }
  ::CloseHandle(pi.hThread);
  return win::UniqueHandle(pi.hProcess);
}

std::string SampleInstall::DayLogs() const {
  std::string all;
  WIN32_FIND_DATAW data;
  win::UniqueFind find(::FindFirstFileW((dir_ / L"Temp\\*.log").c_str(), &data));
  // No log file yet gives an empty text, so a test can poll this from the moment the program
  // starts.
  if (!find) return all;
  do {
    all += testing_support::ReadFileBytes(dir_ / (L"Temp\\" + std::wstring(data.cFileName)));
  } while (::FindNextFileW(find.get(), &data));
  return all;
}

std::vector<HWND> VisibleWindows(DWORD processId) {
  std::vector<HWND> visible;
  for (HWND w : TopWindows(processId)) {
    if (::IsWindowVisible(w)) visible.push_back(w);
  }
  return visible;
}

HWND WindowOfClass(DWORD processId, const wchar_t* className) {
  for (HWND w : TopWindows(processId)) {
    if (ClassOf(w) == className) return w;
  }
  return nullptr;
}

std::vector<PageView> PageViews(DWORD processId) {
  std::vector<PageView> views;
  for (HWND top : TopWindows(processId)) {
    std::vector<HWND> children;
    ::EnumChildWindows(top, &CollectChild, reinterpret_cast<LPARAM>(&children));
    for (HWND child : children) {
      if (ClassOf(child) == L"CorvaneEngineBrowserWindow") views.push_back({top, TextOf(child)});
    }
  }
  return views;
}

PageView FindPage(DWORD processId, const std::wstring& needle) {
  for (const PageView& view : PageViews(processId)) {
    if (view.text.find(needle) != std::wstring::npos) return view;
  }
  return {nullptr, L""};
}

bool WaitUntil(const std::function<bool()>& done) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
    // 32 ms.
    if (::GetTickCount() - start > 120000) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  }
  return true;
}

DWORD WaitForExit(HANDLE process) {
  ::WaitForSingleObject(process, 120000);
  // A process still running after the wait reports this same code; presetting it gives the same
  // answer when the query itself fails.
  DWORD code = STILL_ACTIVE;
  ::GetExitCodeProcess(process, &code);
  return code;
}

}  // namespace velmont_e2e
