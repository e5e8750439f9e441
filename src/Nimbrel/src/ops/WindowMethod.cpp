/*
 * Turns page commands into window messages and direct calls on one stored window handle.
 * TargetWindowOf finds the window to act on, and its result reaches the methods only through
 * SetHandle. System commands and drags are posted, so they run after the caller has returned,
 * while moving and raising happen at once.
 */
#include "WindowMethod.h"

#include <cwctype>

#include "Json/JsonIntf.h"

namespace nimbrel::ops {
namespace {

// Class names are read into a buffer of this many characters.
constexpr int kClassNameChars = 255;

// The zeroed buffer stays empty when the class cannot be read, so a failed call matches no real
// class name.
bool HasClass(HWND window, const wchar_t* className) {
  wchar_t buffer[kClassNameChars + 1] = {};
  ::GetClassNameW(window, buffer, kClassNameChars);
  return wcscmp(buffer, className) == 0;
}

struct HitCommand {
  const wchar_t* name;
  WPARAM hit;
};
// Names must be in lower case here, because Command lowers its text before comparing.
constexpr HitCommand kDrags[] = {
    {L"caption", HTCAPTION},
    {L"hittopleft", HTTOPLEFT},
    {L"hitleft", HTLEFT},
    {L"hitbottomleft", HTBOTTOMLEFT},
    {L"hittop", HTTOP},
    {L"hitbottom", HTBOTTOM},
    {L"hittopright", HTTOPRIGHT},
    {L"hitright", HTRIGHT},
    {L"hitbottomright", HTBOTTOMRIGHT},
};

}  // namespace

HWND TargetWindowOf(HWND hostWindow) {
  HWND window = hostWindow;
  while (window) {
    // For a child inside a form owned by the "TApplication" window, the walk goes from child to
    // form and stops there. A null start gives null.
    HWND parent = ::GetParent(window);  // the parent, or the owner of a pop-up window
    if (!parent || HasClass(parent, L"TApplication")) break;
    window = parent;
  }
  return window;
}

bool TWindowMethod::Command(const std::wstring& command) {
  std::wstring c = command;
  for (wchar_t& ch : c) ch = wchar_t(std::towlower(ch));
  // 0 means no system command matched; the SC_ values are all non-zero.
  WPARAM sys = 0;
  if (c == L"min")
    sys = SC_MINIMIZE;
  else if (c == L"max")
    sys = SC_MAXIMIZE;
  else if (c == L"restore")
    sys = SC_RESTORE;
  else if (c == L"close")
    sys = SC_CLOSE;
  if (sys) {
    ::PostMessageW(window_, WM_SYSCOMMAND, sys, 0);
    return true;
  }
  for (const HitCommand& drag : kDrags) {
    if (c != drag.name) continue;
    // A maximised window is not dragged. Otherwise the mouse capture is released first, since the
    // window that got the mouse press may hold it and would keep the system's move or size loop
    // from following the mouse.
    if (::IsZoomed(window_)) return false;
    ::ReleaseCapture();
    ::PostMessageW(window_, WM_NCLBUTTONDOWN, drag.hit, 0);
    return true;
  }
  return false;
}

std::wstring TWindowMethod::Box() {
  // Zeroed, so the box reports zeros if the rectangle cannot be read.
  RECT r{};
  ::GetWindowRect(window_, &r);
  json::IJsonObjectPtr box = json::NewJsonObject();
  box->SetInteger(L"top", r.top);
  box->SetInteger(L"bottom", r.bottom);
  box->SetInteger(L"left", r.left);
  box->SetInteger(L"right", r.right);
  box->SetInteger(L"width", r.right - r.left);
  box->SetInteger(L"height", r.bottom - r.top);
  return box->ToString();
}

bool TWindowMethod::Move(int x, int y, int width, int height) {
  RECT r{};
  ::GetWindowRect(window_, &r);
  // For a window of 800 by 600, a width of 0 and a height of 500 give 800 by 500 with a repaint; 0
  // and 0 only move it.
  const int w = width == 0 ? r.right - r.left : width;
  const int h = height == 0 ? r.bottom - r.top : height;
  const bool resized = w != r.right - r.left || h != r.bottom - r.top;
  return ::MoveWindow(window_, x, y, w, h, resized) != FALSE;
}

bool TWindowMethod::BringToTop() { return ::BringWindowToTop(window_) != FALSE; }
bool TWindowMethod::IsZoomed() { return ::IsZoomed(window_) != FALSE; }
bool TWindowMethod::IsIconic() { return ::IsIconic(window_) != FALSE; }

}  // namespace nimbrel::ops
