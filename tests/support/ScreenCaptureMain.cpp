// screen_capture.exe <file.png> [title]: saves a picture of the screen (used by scripts/run.sh on
// a virtual display). With a title, the visible top-level window showing the page of that title is
// first moved to the lower right corner of the screen, apart from the windows it opened over, so
// that the picture shows it on its own background.
#include <windows.h>
#include <objbase.h>

#include <string>
#include <string_view>

#include "ScreenCapture.h"

namespace {

// Time the moved window and the ones it uncovered get to paint again.
constexpr DWORD kRepaintMs = 1500;

struct Search {
  std::wstring title;
  HWND found = nullptr;
};

BOOL CALLBACK HasTitle(HWND hwnd, LPARAM lp) {
  auto& search = *reinterpret_cast<Search*>(lp);
  wchar_t text[256] = {};
  ::GetWindowTextW(hwnd, text, 256);
  if (std::wstring_view(text).substr(0, search.title.size()) != search.title) return TRUE;
  search.found = hwnd;
  return FALSE;
}

// A visible top-level window whose text, or the text of a window inside it, begins with the
// title (the engine's page window holds its page's title and text).
BOOL CALLBACK FindTitled(HWND hwnd, LPARAM lp) {
  auto& search = *reinterpret_cast<Search*>(lp);
  if (!::IsWindowVisible(hwnd)) return TRUE;
  HasTitle(hwnd, lp);
  if (!search.found) ::EnumChildWindows(hwnd, &HasTitle, lp);
  if (!search.found) return TRUE;
  search.found = hwnd;
  return FALSE;
}

void MoveApart(const std::wstring& title) {
  Search search{title};
  ::EnumWindows(&FindTitled, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return;
  RECT r{};
  ::GetWindowRect(search.found, &r);
  const int x = ::GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left) - 10;
  const int y = ::GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top) - 10;
  ::SetWindowPos(search.found, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ::RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  ::Sleep(kRepaintMs);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  if (argc > 2) MoveApart(argv[2]);
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const bool saved = testing_support::CaptureScreenPng(argv[1]);
  ::CoUninitialize();
  return saved ? 0 : 1;
}
