#pragma once
// An icon in the notification area with a hint, a pop-up menu, click handlers and balloon
// messages. The last balloon shown is kept for inspection. Main thread only.
#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

#include "forms/PopupMenu.h"

namespace forms {

class TTrayIcon {
 public:
  TTrayIcon();
  ~TTrayIcon();
  TTrayIcon(const TTrayIcon&) = delete;
  TTrayIcon& operator=(const TTrayIcon&) = delete;

  void SetVisible(bool visible);
  bool Visible() const { return visible_; }
  void SetIcon(HICON icon);
  HICON Icon() const { return icon_; }
  void SetHint(const std::wstring& hint);
  const std::wstring& Hint() const { return hint_; }
  TPopupMenu* PopupMenu = nullptr;

  // `flags`: NIIF_INFO, NIIF_WARNING, ...
  void ShowBalloonHint(const std::wstring& title, const std::wstring& text, DWORD flags);
  const std::wstring& BalloonTitle() const { return balloonTitle_; }
  const std::wstring& BalloonText() const { return balloonText_; }
  int BalloonCount() const { return balloonCount_; }

  std::function<void()> OnClick;
  std::function<void()> OnDblClick;

  HWND Handle() const { return hwnd_; }
  static constexpr UINT kCallbackMessage = WM_APP + 0x3F01;

 private:
  // The window procedure's member (win::MemberWindowProc).
  LRESULT WindowMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  NOTIFYICONDATAW Data(UINT flags) const;

  HWND hwnd_ = nullptr;
  bool visible_ = false;
  HICON icon_ = nullptr;
  std::wstring hint_;
  std::wstring balloonTitle_;
  std::wstring balloonText_;
  int balloonCount_ = 0;
};

}  // namespace forms
