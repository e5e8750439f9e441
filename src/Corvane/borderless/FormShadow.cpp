#include "borderless/FormShadow.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "Win/BoundaryGuard.h"
#include "Win/Handle.h"
#include "Win/MemberWindowProc.h"
#include "Win/WindowClasses.h"

namespace borderless {
namespace {

constexpr wchar_t kShadowClass[] = L"TFormShadow";
// Layered, tool window (no taskbar button), never activated.
constexpr DWORD kShadowExStyle = WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
constexpr UINT kShadowClassStyle = CS_OWNDC | CS_DBLCLKS;
// The hooked form's window keeps the shadow and its own procedure in two properties; the
// procedure stays while another hook sits above ours, so the chain holds after we leave.
constexpr wchar_t kSelfProp[] = L"Corvane.FormShadow";
constexpr wchar_t kNextProp[] = L"Corvane.FormShadowNext";

constexpr UINT kActivationMs = 200;
constexpr UINT kRefreshMs = 200;
constexpr UINT kWatchdogMs = 5000;
// Placement flags of the second SetWindowPos: no size, no move, no Z order, no activation.
constexpr UINT kKeepPlace = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
// Back behind the form, and shown or hidden there, without moving or sizing.
constexpr UINT kStayBehind = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;
constexpr UINT kShowBehind = kStayBehind | SWP_SHOWWINDOW;
constexpr UINT kHideBehind = kStayBehind | SWP_HIDEWINDOW;
// Placement that shows: no size, no move, no Z order, no activation and show.
constexpr UINT kShowInPlace = kKeepPlace | SWP_SHOWWINDOW;
// Position-record flags from this bit up mean more than a plain move.
constexpr UINT kMoreThanMove = 0x80;
// A blend image smaller than this is not worth showing.
constexpr int kMinShownBlend = 6;

// A memory DC and a top-down 32-bit DIB section holding an image, for the layered window.
class ImageDc {
 public:
  ImageDc(HDC screen, const Bitmap32& image) : dc_(::CreateCompatibleDC(screen)) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = image.width;
    bi.bmiHeader.biHeight = -image.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.reset(::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dc_ || !bitmap_ || !bits) return;
    std::memcpy(bits, image.bgra.data(), image.bgra.size());
    selected_.emplace(dc_.get(), bitmap_.get());
  }
  HDC get() const { return selected_ && *selected_ ? dc_.get() : nullptr; }

 private:
  // Released in the reverse order: the bitmap leaves the context before either goes.
  win::UniqueMemoryDc dc_;
  win::UniqueBitmap bitmap_;
  std::optional<win::SelectedObject> selected_;
};

RECT WindowBounds(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return r;
}

}  // namespace

TFormShadow::TFormShadow() {
  WNDCLASSEXW wc{};
  wc.style = kShadowClassStyle;
  wc.lpfnWndProc = &win::MemberWindowProc<&TFormShadow::ShadowMessage, "TFormShadow.WndProc">;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kShadowClass;
  win::WindowClasses::Instance().Register(wc);
  MakeWindow();
}

void TFormShadow::MakeWindow() {
  hwnd_ = ::CreateWindowExW(kShadowExStyle, kShadowClass, L"", WS_POPUP, -1000, 0, 0, 0, nullptr,
                            nullptr, win::ThisModuleInstance(), nullptr);
  if (hwnd_) ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

bool TFormShadow::HaveWindow() {
  if (hwnd_) return true;
  // The window went with the owner it shared with the form: a new one, with the shadow's image.
  MakeWindow();
  if (hwnd_) AdjustBlendMasks();
  return hwnd_ != nullptr;
}

TFormShadow::~TFormShadow() {
  FUpdateShadowTimer.SetEnabled(false);
  Unhook();
  if (hwnd_) {
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
}

LRESULT TFormShadow::ShadowMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: ShowShadow(true); return 0;
    case kWmResetShadow: ResetShadow(); return 0;
    case WM_NCDESTROY:
      // Destroyed by the system with its owner, not by the shadow (which lets go first).
      hwnd_ = nullptr;
      return ::DefWindowProcW(hwnd, msg, wp, lp);
    default: return ::DefWindowProcW(hwnd, msg, wp, lp);
  }
}

LRESULT CALLBACK TFormShadow::HookProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto saved = reinterpret_cast<WNDPROC>(::GetPropW(hwnd, kNextProp));
  auto* self = static_cast<TFormShadow*>(::GetPropW(hwnd, kSelfProp));
  if (!self) {
    return saved ? ::CallWindowProcW(saved, hwnd, msg, wp, lp)
                 : ::DefWindowProcW(hwnd, msg, wp, lp);
  }
  return win::Guarded("TFormShadow.HookedWndProc", LRESULT(0),
                      [&] { return self->HookedWndProc(hwnd, saved, msg, wp, lp); });
}

void TFormShadow::Hook(HWND form) {
  if (!form || !::IsWindow(form) || ::GetPropW(form, kSelfProp)) return;
  FForm = form;
  if (!::GetPropW(form, kNextProp)) {
    const auto own = reinterpret_cast<HANDLE>(::GetWindowLongPtrW(form, GWLP_WNDPROC));
    ::SetPropW(form, kNextProp, own);
    ::SetWindowLongPtrW(form, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TFormShadow::HookProc));
  }
  ::SetPropW(form, kSelfProp, this);
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  FFormTransColor =
      ::GetLayeredWindowAttributes(form, &key, &alpha, &flags) && (flags & LWA_COLORKEY)
          ? key
          : CLR_INVALID;
}

void TFormShadow::Unhook() {
  FUpdateShadowTimer.SetEnabled(false);
  const HWND form = std::exchange(FForm, nullptr);
  if (!form || !::IsWindow(form)) return;
  ::RemovePropW(form, kSelfProp);
  const auto ours = reinterpret_cast<LONG_PTR>(&TFormShadow::HookProc);
  if (::GetWindowLongPtrW(form, GWLP_WNDPROC) == ours) {
    const HANDLE saved = ::RemovePropW(form, kNextProp);
    ::SetWindowLongPtrW(form, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(saved));
  }
}

void TFormShadow::SetParentForm(HWND form) {
  Unhook();
  ShowShadow(false);
  Hook(form);
  FNeedRebuildBlend = true;
  Refresh(0);
}

void TFormShadow::SetActive(bool on) {
  FPreActive = on;
  if (on) {
    FUpdateShadowTimer.SetEnabled(false);
    FUpdateShadowTimer.SetInterval(kActivationMs);
    FUpdateShadowTimer.OnTimer = [this] { ActivationTimer(); };
    FUpdateShadowTimer.SetEnabled(true);
    return;
  }
  FActive = false;
  FUpdateShadowTimer.SetEnabled(false);
  ShowShadow(false);
}

void TFormShadow::RebuildForForm() {
  FNeedRebuildBlend = true;
  if (FForm && FActive) {
    const RECT r = WindowBounds(FForm);
    BuildBlend(r.right - r.left, r.bottom - r.top);
  }
}

void TFormShadow::SetShadowColor(COLORREF color) {
  FShadowColor = color;
  FBuferBmp = Bitmap32();  // the template is coloured: made again
  RebuildForForm();
}

void TFormShadow::SetShadowOffset(int pixels) {
  FShadowOffset = pixels;
  RebuildForForm();  // the clear part under the form moves with it
  Refresh(0);
}

void TFormShadow::ResetShadow() {
  FNeedRebuildBlend = true;
  Refresh(0);
}

bool TFormShadow::FormShowing() const { return FForm && ::IsWindowVisible(FForm); }

bool TFormShadow::FormNormal() const { return FForm && !::IsIconic(FForm) && !::IsZoomed(FForm); }

void TFormShadow::FollowOwner() {
  // The shadow shares its form's owner: a form owned by another (a page's window over its
  // opener) is lifted with its owner's group of windows, and an unowned shadow would stay
  // below the owner, hidden exactly where the form overlaps it.
  const HWND owner = ::GetWindow(FForm, GW_OWNER);
  if (::GetWindow(hwnd_, GW_OWNER) != owner)
    ::SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
}

void TFormShadow::KeepBehindForm() {
  if (!FForm || !::IsWindow(FForm) || !HaveWindow()) return;
  FollowOwner();
  if (::GetWindow(FForm, GW_HWNDNEXT) != hwnd_)
    ::SetWindowPos(hwnd_, FForm, 0, 0, 0, 0, kStayBehind);
}

void TFormShadow::ShowShadow(bool show) {
  if (!HaveWindow()) return;
  if (FForm && ::IsWindow(FForm)) {
    FollowOwner();
    ::SetWindowPos(hwnd_, FForm, 0, 0, 0, 0, show ? kShowBehind : kHideBehind);
  } else if (!show) {
    ::ShowWindow(hwnd_, SW_HIDE);
  }
}

void TFormShadow::FollowShowing() { ShowShadow(FormShowing() && FormNormal()); }

void TFormShadow::Place(int formLeft, int formTop) {
  if (!FForm || !::IsWindow(FForm) || !HaveWindow()) return;
  const int shift = FShadowOffset - kShadowWidth;
  FollowOwner();
  ::SetWindowPos(hwnd_, FForm, formLeft + shift, formTop + shift, FBlendBmp.width, FBlendBmp.height,
                 SWP_NOACTIVATE);
  ::SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, FShowFlag | kKeepPlace);
}

void TFormShadow::Refresh(UINT extraFlags) {
  if (!FForm || !::IsWindow(FForm)) return;
  // The form's frame is applied again; a hide request is the shadow's own, never the form's.
  ::SetWindowPos(FForm, nullptr, 0, 0, 0, 0,
                 kKeepPlace | SWP_FRAMECHANGED | (extraFlags & SWP_SHOWWINDOW));
  FShowFlag = kShowInPlace;
  const RECT r = WindowBounds(FForm);
  Place(r.left, r.top);
}

void TFormShadow::SetShowdownPos(int x, int y, UINT flags, bool force) {
  FShowFlag = (flags & SWP_HIDEWINDOW) | FShowFlag;
  if (FShowFlag == 0 || force) FShowFlag = kShowInPlace;
  Place(x, y);
  FNeedCheckedWnd = true;
}

void TFormShadow::BuildBlend(int width, int height) {
  // An embedded form (one with a parent window) casts no shadow.
  if (!FActive || !FForm || !::IsWindow(FForm) ||
      ::GetAncestor(FForm, GA_PARENT) != ::GetDesktopWindow())
    return;
  const int w = width + 2 * kShadowWidth, h = height + 2 * kShadowWidth;
  if (FBlendBmp.width != w || FBlendBmp.height != h) FNeedRebuildBlend = true;
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  if (::GetLayeredWindowAttributes(FForm, &key, &alpha, &flags) && (flags & LWA_COLORKEY) &&
      key != FFormTransColor) {
    FFormTransColor = key;
    FNeedRebuildBlend = true;
  }
  if (!FNeedRebuildBlend) return;
  FNeedRebuildBlend = false;
  FpreWidth = width;
  FPreHeight = height;
  if (FBuferBmp.width == 0)
    FBuferBmp = BuildTemplate(FBlurAmount, GetBValue(FShadowColor), GetGValue(FShadowColor),
                              GetRValue(FShadowColor));
  FBlendBmp.Resize(w, h);
  DrawShadowBands(FBlendBmp, FBuferBmp);
  // Where the form lies the shadow is wholly clear, the first row of its band too: the system
  // lifts a window that it shows again (after a show, a move or a layered update) above every
  // window covering a shown part of it, so a shadow with a pixel under its form would rise above
  // the form, out of reach of the placement that put it behind.
  const int formAt = kShadowWidth - FShadowOffset;
  ClearRect(FBlendBmp, formAt, formAt, width, height);
  ++rebuilds_;
  AdjustBlendMasks();
}

void TFormShadow::AdjustBlendMasks() {
  if (FBlendBmp.width == 0 || FBlendBmp.height == 0 || !HaveWindow()) return;
  BYTE constant = 255;
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  if (FForm && ::GetLayeredWindowAttributes(FForm, &key, &alpha, &flags) &&
      (flags & LWA_COLORKEY) && (flags & LWA_ALPHA))
    constant = alpha;
  win::WindowDc screen;
  ImageDc image(screen.get(), FBlendBmp);
  if (!image.get()) return;
  SIZE size{FBlendBmp.width, FBlendBmp.height};
  POINT origin{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, constant, AC_SRC_ALPHA};
  // An update that resizes the window while it shows makes the system show all of it again at
  // once, the part under the form too, and so lift it above the form some milliseconds later:
  // such an update is made hidden, and showing the window again shows only its shadow.
  const RECT now = WindowBounds(hwnd_);
  const bool reshow = ::IsWindowVisible(hwnd_) &&
                      (now.right - now.left != size.cx || now.bottom - now.top != size.cy);
  if (reshow) ShowShadow(false);
  ::UpdateLayeredWindow(hwnd_, screen.get(), nullptr, &size, image.get(), &origin, 0, &blend,
                        ULW_ALPHA);
  if (reshow) ShowShadow(true);
  // An update may lift the layered window above the form: back behind it at once.
  KeepBehindForm();
}

void TFormShadow::ActivationTimer() {
  FUpdateShadowTimer.SetEnabled(false);
  FActive = FPreActive;
  if (FForm && ::IsWindow(FForm) && FormShowing()) {
    if (FActive) {
      Refresh(SWP_SHOWWINDOW);
      const RECT r = WindowBounds(FForm);
      SetShowdownPos(r.left, r.top, 0, true);
    } else {
      ShowShadow(false);
    }
  }
  StartRefreshTimer();
}

void TFormShadow::StartRefreshTimer() {
  FUpdateShadowTimer.SetEnabled(false);
  FUpdateShadowTimer.SetInterval(kRefreshMs);
  FUpdateShadowTimer.OnTimer = [this] { RefreshTimer(); };
  FUpdateShadowTimer.SetEnabled(true);
}

void TFormShadow::RefreshTimer() {
  FUpdateShadowTimer.SetEnabled(false);
  KeepBehindForm();
  FUpdateShadowTimer.SetInterval(kWatchdogMs);
  FUpdateShadowTimer.OnTimer = [this] { Watchdog(); };
  FUpdateShadowTimer.SetEnabled(true);
}

void TFormShadow::Watchdog() {
  if (FForm && ::IsWindow(FForm) && ::IsWindowVisible(FForm)) {
    KeepBehindForm();
    return;
  }
  ShowShadow(false);
  FUpdateShadowTimer.SetEnabled(false);
  FNeedCheckedWnd = false;
}

void TFormShadow::PositionChanging(const WINDOWPOS& pos) {
  if (!FormNormal()) {
    ShowShadow(false);
    return;
  }
  const RECT r = WindowBounds(FForm);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const bool sized =
      (pos.flags & ~(kMoreThanMove - 1)) != 0 || pos.hwndInsertAfter || pos.cx || pos.cy;
  if (sized) {
    const bool ignore = (pos.cx >= w && pos.cy >= h) || pos.cx < 1 || pos.cy < 1;
    if (!ignore) {
      // Shrinking: the shadow is made for the new size before the form has it.
      BuildBlend(pos.cx, pos.cy);
      FShowFlag = 0;
      const bool moves = !(pos.flags & SWP_NOMOVE);
      Place(moves ? pos.x : r.left, moves ? pos.y : r.top);
      StartRefreshTimer();
    }
  } else if (FBlendBmp.width >= kMinShownBlend && FBlendBmp.height >= kMinShownBlend) {
    ShowShadow(true);
  }
  FNeedCheckedWnd = true;
}

void TFormShadow::PositionChanged(const WINDOWPOS& pos) {
  const RECT r = WindowBounds(FForm);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if ((pos.flags & SWP_NOMOVE) || FBlendBmp.width != w + 2 * kShadowWidth ||
      FBlendBmp.height != h + 2 * kShadowWidth) {
    if ((w != FpreWidth || h != FPreHeight) && FormNormal()) {
      BuildBlend(w, h);
      FShowFlag = (pos.flags & SWP_HIDEWINDOW) ? SWP_HIDEWINDOW : (pos.flags & SWP_SHOWWINDOW);
      Place(r.left, r.top);
      StartRefreshTimer();
    }
  } else {
    SetShowdownPos(pos.x, pos.y, pos.flags, false);
  }
  FShowFlag = 0;
  // The form changed its place in the Z order (raised, or lifted with its owner): the shadow
  // follows it there.
  if (!(pos.flags & SWP_NOZORDER)) KeepBehindForm();
}

LRESULT TFormShadow::HookedWndProc(HWND form, WNDPROC saved, UINT msg, WPARAM wp, LPARAM lp) {
  auto call = [&] {
    return saved ? ::CallWindowProcW(saved, form, msg, wp, lp)
                 : ::DefWindowProcW(form, msg, wp, lp);
  };
  if (msg == WM_NCDESTROY) {
    // The form goes: the shadow hides and lets go of it first.
    ShowShadow(false);
    Unhook();
    return call();
  }
  if (!FActive || form != FForm) return call();
  switch (msg) {
    case WM_DESTROY: ShowShadow(false); return call();
    case WM_SIZE: {
      const LRESULT r = call();
      ShowShadow(FormShowing() && wp == SIZE_RESTORED);
      return r;
    }
    case WM_ACTIVATE:
    case WM_SETCURSOR: {
      const LRESULT r = call();
      FollowShowing();
      return r;
    }
    case WM_SHOWWINDOW: {
      const LRESULT r = call();
      ShowShadow(wp != 0 && FormNormal());
      return r;
    }
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED: {
      const LRESULT r = call();
      const auto& pos = *reinterpret_cast<const WINDOWPOS*>(lp);
      if (!FormShowing()) {
        ShowShadow(false);
      } else if (msg == WM_WINDOWPOSCHANGING) {
        PositionChanging(pos);
      } else {
        PositionChanged(pos);
      }
      return r;
    }
    default: return call();
  }
}

}  // namespace borderless
