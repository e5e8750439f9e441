// The floor of the client's start: what any GUI program of its shape pays before it shows
// something. It imports the system libraries that the main program and the framework library
// of its build tree import together (so the loader maps and initialises the same ones), creates a
// top-level window and a child window, shows them and ends after their first paint. The start-up
// benchmark checks that the imports still match the client's.
//
// Usage: bench_startup_floor.exe [event name]: the named event is set once both windows have
// painted. Exit code 0 when both painted and every imported function was bound, else 1.
#include <windows.h>

// One function of each system library the client imports (FloorImports.cpp, generated at build
// time from the client's binaries).
extern const void* const kFloorImports[];
extern const unsigned kFloorImportCount;

namespace {

// The client's main window has this size by default.
constexpr int kWidth = 1000, kHeight = 700;

bool gTopPainted = false, gChildPainted = false;

LRESULT CALLBACK FloorProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    ::PatBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
             ps.rcPaint.bottom - ps.rcPaint.top, WHITENESS);
    ::EndPaint(hwnd, &ps);
    (::GetParent(hwnd) ? gChildPainted : gTopPainted) = true;
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
  bool bound = true;
  for (unsigned i = 0; i < kFloorImportCount; ++i) bound = bound && kFloorImports[i] != nullptr;

  WNDCLASSW wc{};
  wc.lpfnWndProc = &FloorProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"StartupFloor";
  if (!::RegisterClassW(&wc)) return 1;
  HWND top = ::CreateWindowExW(0, wc.lpszClassName, L"floor", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                               CW_USEDEFAULT, kWidth, kHeight, nullptr, nullptr, instance, nullptr);
  HWND child = top ? ::CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0,
                                       kWidth / 2, kHeight / 2, top, nullptr, instance, nullptr)
                   : nullptr;
  if (!child) return 1;
  ::ShowWindow(top, SW_SHOWNORMAL);
  ::UpdateWindow(top);

  MSG msg;
  while (!(gTopPainted && gChildPainted) && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  if (commandLine && *commandLine) {
    if (HANDLE painted = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, commandLine)) {
      ::SetEvent(painted);
      ::CloseHandle(painted);
    }
  }
  ::DestroyWindow(top);
  return bound && gTopPainted && gChildPainted ? 0 : 1;
}
