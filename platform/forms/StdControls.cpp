#include "forms/StdControls.h"

#include <commctrl.h>

#include <map>

#include "Win/BoundaryGuard.h"
#include "Win/WindowClasses.h"
#include "forms/Application.h"

namespace forms {
namespace {

// The subclass id of this layer on a parent window and on its controls.
constexpr UINT_PTR kSubclassId = 0x53435254;  // "SCRT"

// The controls by window, so that a parent's notification finds its control.
std::map<HWND, TStdControl*>& Controls() {
  static std::map<HWND, TStdControl*> controls;
  return controls;
}

struct ClassAndStyle {
  const wchar_t* cls;
  DWORD style;
  DWORD exStyle;
};

ClassAndStyle Look(TStdControlKind kind) {
  switch (kind) {
    case TStdControlKind::Button: return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0};
    case TStdControlKind::CheckBox: return {L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0};
    case TStdControlKind::Edit: return {L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
    case TStdControlKind::Memo:
      return {L"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP,
              WS_EX_CLIENTEDGE};
    case TStdControlKind::Label: return {L"STATIC", SS_LEFT | SS_NOTIFY, 0};
  }
  return {L"STATIC", 0, 0};
}

}  // namespace

TStdControl::TStdControl(TStdControlKind kind, HWND parent) : kind_(kind) {
  const ClassAndStyle look = Look(kind);
  hwnd_ = ::CreateWindowExW(
      look.exStyle, look.cls, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | look.style, 0, 0, 75,
      25, parent ? parent : HWND_MESSAGE, nullptr, win::ThisModuleInstance(), nullptr);
  if (!hwnd_) return;
  ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
  Controls()[hwnd_] = this;
  ::SetWindowSubclass(hwnd_, &TStdControl::ControlProc, kSubclassId,
                      reinterpret_cast<DWORD_PTR>(this));
  if (parent) WatchParent(parent);
}

TStdControl::~TStdControl() {
  if (!hwnd_) return;
  Controls().erase(hwnd_);
  ::RemoveWindowSubclass(hwnd_, &TStdControl::ControlProc, kSubclassId);
  ::DestroyWindow(hwnd_);
}

void TStdControl::SetParent(HWND parent) {
  if (!hwnd_ || !parent) return;
  ::SetParent(hwnd_, parent);
  WatchParent(parent);
}

void TStdControl::WatchParent(HWND parent) {
  // Idempotent: a parent with several controls is subclassed once.
  ::SetWindowSubclass(parent, &TStdControl::ParentProc, kSubclassId, 0);
}

bool TStdControl::Checked() const {
  return hwnd_ && ::SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TStdControl::SetChecked(bool checked) {
  if (hwnd_) ::SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TStdControl::Notified(WORD code) {
  const bool click = (kind_ == TStdControlKind::Button || kind_ == TStdControlKind::CheckBox ||
                      kind_ == TStdControlKind::Label) &&
                     code == BN_CLICKED;  // STN_CLICKED has the same value
  const bool change =
      (kind_ == TStdControlKind::Edit || kind_ == TStdControlKind::Memo) && code == EN_CHANGE;
  if (click && OnClick) OnClick();
  if (change && OnChange) OnChange();
}

LRESULT CALLBACK TStdControl::ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                         DWORD_PTR) {
  return win::Guarded(kHandlerBoundary, LRESULT{0}, [&] {
    if (msg == WM_COMMAND && lp) {
      auto found = Controls().find(reinterpret_cast<HWND>(lp));
      if (found != Controls().end()) found->second->Notified(HIWORD(wp));
    } else if (msg == WM_NCDESTROY) {
      ::RemoveWindowSubclass(hwnd, &TStdControl::ParentProc, kSubclassId);
    }
    return ::DefSubclassProc(hwnd, msg, wp, lp);
  });
}

// The control's own messages: only its end, after which the object keeps no handle.
LRESULT CALLBACK TStdControl::ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                          DWORD_PTR data) {
  return win::Guarded(kHandlerBoundary, LRESULT{0}, [&] {
    if (msg == WM_NCDESTROY) {
      auto* self = reinterpret_cast<TStdControl*>(data);
      ::RemoveWindowSubclass(hwnd, &TStdControl::ControlProc, kSubclassId);
      Controls().erase(hwnd);
      self->hwnd_ = nullptr;
    }
    return ::DefSubclassProc(hwnd, msg, wp, lp);
  });
}

}  // namespace forms
