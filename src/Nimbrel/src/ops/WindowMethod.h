#pragma once
// Commands of pages to their own host window (move, size, minimise, maximise, restore, close,
// caption and border drags). Acts on the last window handle that a handler set. Main thread,
// which owns the host windows.
#include <windows.h>

#include <string>

namespace nimbrel::ops {

// The window that a page's commands act on: its host window raised to the top-level ancestor,
// stopping below the application window (class "TApplication") or at a window without parent.
HWND TargetWindowOf(HWND hostWindow);

class TWindowMethod {
 public:
  HWND Handle() const { return window_; }
  void SetHandle(HWND window) { window_ = window; }

  // "min", "max", "restore", "close" (always posted, true); "caption" and the "hit..." border
  // drags (false while maximised); any other text false. Compared after lower-casing.
  bool Command(const std::wstring& command);
  // {"top","bottom","left","right","width","height"} of the window rectangle (screen).
  std::wstring Box();
  // A width or height of 0 keeps the current one; repainted only when the size changes.
  bool Move(int x, int y, int width, int height);
  bool BringToTop();
  bool IsZoomed();
  bool IsIconic();

 private:
  HWND window_ = nullptr;
};

}  // namespace nimbrel::ops
