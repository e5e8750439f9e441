/*
 * Computes the geometry of a self-drawn window frame and turns a title-bar drag into a system
 * move. The functions keep no state: the forms pass in their controls, bounds and drag start. The
 * drag advances by posted messages, so each waiting step returns to the message loop before the
 * next one.
 */
#include "windows/FrameChrome.h"

#include <algorithm>

#include "forms/Application.h"

namespace windows {

void LayoutCaptionButtons(forms::TPanel& head, const CaptionButtons& b,
                          std::uint32_t hideActionButton, bool maximized) {
  // The switch below only hides, so buttons hidden by an earlier layout must be shown again first.
  for (auto* button : {&b.close, &b.resize, &b.max, &b.min}) button->SetVisible(true);
  RECT area;
  ::GetClientRect(head.Handle(), &area);
  // With a client width of 800, close starts at 774, restore and maximise at 751 and minimise at
  // 728, and the title is 720 wide.
  const int closeLeft = area.right - 8 - kButtonSize;
  const int maxLeft = closeLeft - 5 - kButtonSize;
  const int minLeft = maxLeft - 5 - kButtonSize;
  b.close.SetBounds(closeLeft, 3, kButtonSize, kButtonSize);
  b.resize.SetBounds(maxLeft, 3, kButtonSize, kButtonSize);
  b.max.SetBounds(maxLeft, 3, kButtonSize, kButtonSize);
  b.min.SetBounds(minLeft, 3, kButtonSize, kButtonSize);
  switch (hideActionButton) {
    case 1:
      for (auto* button : {&b.close, &b.resize, &b.max, &b.min}) button->SetVisible(false);
      break;
    case 2: b.min.SetVisible(false); break;
    case 3:
      b.max.SetVisible(false);
      b.resize.SetVisible(false);
      // Minimise moves into the vacated slot, so no gap is left beside close.
      b.min.SetBounds(maxLeft, 3, kButtonSize, kButtonSize);
      break;
    case 4: b.close.SetVisible(false); break;
    case 5:
      b.max.SetVisible(false);
      b.resize.SetVisible(false);
      b.min.SetVisible(false);
      break;
    default: break;
  }
  // Sets 1, 3 and 5 have hidden both buttons, and neither may come back here.
  if (b.max.Visible() || b.resize.Visible()) {
    b.resize.SetVisible(maximized);
    b.max.SetVisible(!maximized);
  }
  b.title.SetBounds(4, 0, std::max(0, minLeft - 8), kHeadHeight);
}

LRESULT ResizeEdgeAt(const RECT& r, POINT pt) {
  // Right and bottom are exclusive bounds: with r.right = 800 the right edge starts at x = 795.
  const bool left = pt.x < r.left + kResizeEdge, right = pt.x >= r.right - kResizeEdge;
  const bool top = pt.y < r.top + kResizeEdge, bottom = pt.y >= r.bottom - kResizeEdge;
  if (top && left) return HTTOPLEFT;
  if (top && right) return HTTOPRIGHT;
  if (bottom && left) return HTBOTTOMLEFT;
  if (bottom && right) return HTBOTTOMRIGHT;
  if (right) return HTRIGHT;
  if (bottom) return HTBOTTOM;
  if (left) return HTLEFT;
  if (top) return HTTOP;
  return HTNOWHERE;
}

void DragLoopStep(HWND window, UINT stepMessage, POINT start, HWND moved) {
  if ((::GetAsyncKeyState(VK_LBUTTON) & 0x8000) == 0) return;
  POINT pt;
  ::GetCursorPos(&pt);
  if (pt.x == start.x && pt.y == start.y) {
    forms::Application().ProcessMessages();
    // The window may have been closed and its form freed by a message handled just now.
    if (!::IsWindow(window)) return;
    ::Sleep(1);
    ::PostMessageW(window, stepMessage, WPARAM(pt.x), LPARAM(pt.y));
    return;
  }
  ::ReleaseCapture();
  ::SendMessageW(moved, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}

}  // namespace windows
