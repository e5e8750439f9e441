/*
 * Shows a notification area icon whose mouse messages arrive at a hidden window. The members hold
 * the wanted state and Data builds the shell's structure from them; while the icon is hidden the
 * setters only store, and SetVisible later sends the stored icon and hint together. WindowMessage
 * turns the shell's callback into a click handler or the pop-up menu.
 */
#include "forms/TrayIcon.h"

#include <shellapi.h>

#include <algorithm>

#include "Win/BoundaryGuard.h"
#include "Win/MemberWindowProc.h"
#include "Win/WindowClasses.h"
#include "forms/Application.h"

namespace forms {
namespace {
constexpr wchar_t kClass[] = L"TTrayIconWindow";
}

TTrayIcon::TTrayIcon()
    : hwnd_(win::CreateHiddenWindow(
          kClass, &win::MemberWindowProc<&TTrayIcon::WindowMessage, kHandlerBoundary>, WS_POPUP,
          nullptr, this)) {}

TTrayIcon::~TTrayIcon() {
  // The shell knows the icon by its window, so it is removed while that window still exists.
  SetVisible(false);
  if (hwnd_) {
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
}

NOTIFYICONDATAW TTrayIcon::Data(UINT flags) const {
  NOTIFYICONDATAW d{};
  d.cbSize = sizeof(d);
  d.hWnd = hwnd_;
  // With hWnd this identifies the icon, so adding, changing and deleting must all use the same
  // value.
  d.uID = 1;
  d.uFlags = flags;
  d.uCallbackMessage = kCallbackMessage;
  d.hIcon = icon_;
  // One place is left for the terminator, which the zeroed structure supplies; a longer hint is
  // cut.
  const size_t n = std::min(hint_.size(), std::size(d.szTip) - 1);
  std::copy_n(hint_.c_str(), n, d.szTip);
  return d;
}

void TTrayIcon::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  NOTIFYICONDATAW d = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
  ::Shell_NotifyIconW(visible ? NIM_ADD : NIM_DELETE, &d);
}

void TTrayIcon::SetIcon(HICON icon) {
  icon_ = icon;
  if (!visible_) return;
  NOTIFYICONDATAW d = Data(NIF_ICON);
  ::Shell_NotifyIconW(NIM_MODIFY, &d);
}

void TTrayIcon::SetHint(const std::wstring& hint) {
  hint_ = hint;
  if (!visible_) return;
  NOTIFYICONDATAW d = Data(NIF_TIP);
  ::Shell_NotifyIconW(NIM_MODIFY, &d);
}

void TTrayIcon::ShowBalloonHint(const std::wstring& title, const std::wstring& text, DWORD flags) {
  // Recorded and counted even while the icon is hidden and no balloon is shown.
  balloonTitle_ = title;
  balloonText_ = text;
  ++balloonCount_;
  if (!visible_) return;
  NOTIFYICONDATAW d = Data(NIF_INFO);
  std::copy_n(title.c_str(), std::min(title.size(), std::size(d.szInfoTitle) - 1), d.szInfoTitle);
  std::copy_n(text.c_str(), std::min(text.size(), std::size(d.szInfo) - 1), d.szInfo);
  d.dwInfoFlags = flags;
  ::Shell_NotifyIconW(NIM_MODIFY, &d);
}

LRESULT TTrayIcon::WindowMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != kCallbackMessage) return ::DefWindowProcW(hwnd, msg, wp, lp);
  switch (LOWORD(lp)) {
    case WM_LBUTTONUP:
      if (OnClick) OnClick();
      return 0;
    // Windows reports a double click as up, double click, up, so OnClick runs both before and
    // after OnDblClick.
    case WM_LBUTTONDBLCLK:
      if (OnDblClick) OnDblClick();
      return 0;
    case WM_RBUTTONUP:
      if (PopupMenu) {
        POINT pt;
        ::GetCursorPos(&pt);
        PopupMenu->Popup(hwnd, pt.x, pt.y);
      }
      return 0;
    default: return 0;
  }
}

}  // namespace forms
