/*
 * Lets the user resize or move a border-less form by dragging a control on it, with an outline
 * showing the result until the button is released. SetMouseEventControl puts its own mouse
 * handlers on the control and keeps the old ones to call and to give back. A press records the
 * start point and zone, moves recompute the frame from the form's unchanged bounds, and the
 * release copies the frame's rectangle to the form. In the RMHandwork mode the timer polls the
 * mouse instead; otherwise it ends a drag whose moves no longer reach the control.
 */
#include "borderless/ZoomForm.h"

#include "Win/BoundaryGuard.h"
#include "Win/Handle.h"
#include "Win/WindowClasses.h"
#include "forms/Application.h"

namespace borderless {
namespace {

constexpr wchar_t kFrameClass[] = L"TZoomFrame";
// A move request this soon after resizing was switched off is a click's echo, not a drag.
constexpr DWORD kMoveGuardMs = 600;
// The timer's interval, and so also the step in which the frame follows the cursor in the
// RMHandwork mode.
constexpr UINT kWatchMs = 100;
// The frame's white is its transparent colour: only its one-pixel outline shows.
constexpr COLORREF kFrameKey = RGB(255, 255, 255);

HCURSOR CursorOf(Zone zone) {
  switch (zone) {
    case kTopLeft:
    case kBottomRight: return ::LoadCursorW(nullptr, IDC_SIZENWSE);
    case kTopRight:
    case kBottomLeft: return ::LoadCursorW(nullptr, IDC_SIZENESW);
    case kTop:
    case kBottom: return ::LoadCursorW(nullptr, IDC_SIZENS);
    case kLeft:
    case kRight: return ::LoadCursorW(nullptr, IDC_SIZEWE);
    default: return nullptr;
  }
}

Bounds BoundsOf(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

}  // namespace

// The rubber-band frame: a border-less, stay-on-top window whose white is transparent, so that
// only its one-pixel outline shows over the screen.
class TZoomForm::Frame {
 public:
  Frame() {
    WNDCLASSEXW wc{};
    wc.lpfnWndProc = &Frame::Proc;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kFrameClass;
    win::WindowClasses::Instance().Register(wc);
    hwnd_ = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                              kFrameClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              win::ThisModuleInstance(), nullptr);
    // A layered window stays invisible until its attributes are set, even after ShowWindow.
    if (hwnd_) ::SetLayeredWindowAttributes(hwnd_, kFrameKey, 255, LWA_COLORKEY);
  }
  ~Frame() {
    if (hwnd_) ::DestroyWindow(hwnd_);
  }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  // The window's rectangle is also the record of where the form will go, read back through Get.
  // The repaint is needed because the outline runs along the new edges.
  void SetBounds(const Bounds& b) {
    ::SetWindowPos(hwnd_, HWND_TOPMOST, b.left, b.top, b.width, b.height, SWP_NOACTIVATE);
    ::InvalidateRect(hwnd_, nullptr, TRUE);
  }
  Bounds Get() const { return BoundsOf(hwnd_); }
  void Show() { ::ShowWindow(hwnd_, SW_SHOWNOACTIVATE); }
  void Hide() { ::ShowWindow(hwnd_, SW_HIDE); }
  bool Showing() const { return hwnd_ && ::IsWindowVisible(hwnd_); }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return win::Guarded("TZoomForm.Frame", LRESULT(0), [&]() -> LRESULT {
      if (msg == WM_NCHITTEST) return HTTRANSPARENT;
      // WM_PAINT fills the whole client area, so erasing first would only add flicker.
      if (msg == WM_ERASEBKGND) return 1;
      if (msg != WM_PAINT) return ::DefWindowProcW(hwnd, msg, wp, lp);
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      RECT rc;
      ::GetClientRect(hwnd, &rc);
      const win::UniqueBrush white(::CreateSolidBrush(kFrameKey));
      ::FillRect(dc, &rc, white.get());
      ::FrameRect(dc, &rc, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
      ::EndPaint(hwnd, &ps);
      return 0;
    });
  }
  HWND hwnd_ = nullptr;
};

TZoomForm::TZoomForm() : FpreOptTime(::GetTickCount()) {
  FChkEnable.SetInterval(kWatchMs);
  FChkEnable.OnTimer = [this] { TimerTick(); };
}

// The handlers on the control and the timer's callback hold this object's pointer, so both must be
// gone before it is.
TZoomForm::~TZoomForm() {
  FChkEnable.SetEnabled(false);
  Restore();
}

// FControlObj is compared but not dereferenced, so a stale pointer does no harm here. A window
// that reuses the old handle fails the comparison of its user data.
forms::TControl* TZoomForm::Control() const {
  // The control is reached through its window: a control freed meanwhile has none.
  if (!FControlObj || !::IsWindow(controlWnd_) ||
      ::GetWindowLongPtrW(controlWnd_, GWLP_USERDATA) != reinterpret_cast<LONG_PTR>(FControlObj))
    return nullptr;
  return FControlObj;
}

HWND TZoomForm::Form() const { return Control() ? ::GetAncestor(controlWnd_, GA_ROOT) : nullptr; }

void TZoomForm::ReleaseControlCapture() {
  // Capture held by another window is left alone.
  if (controlWnd_ && ::GetCapture() == controlWnd_) ::ReleaseCapture();
}

bool TZoomForm::FrameShowing() const { return Fborder && Fborder->Showing(); }

RECT TZoomForm::FrameBounds() const {
  if (!Fborder) return {};
  const Bounds b = Fborder->Get();
  return {b.left, b.top, b.left + b.width, b.top + b.height};
}

void TZoomForm::Restore() {
  // Must come before controlWnd_ is cleared, as the capture is recognised by that handle.
  ReleaseControlCapture();
  if (forms::TControl* control = Control()) {
    control->OnMouseDown = std::move(FOnMouseDown);
    control->OnMouseUp = std::move(FOnMouseUp);
    control->OnMouseMove = std::move(FOnMouseMove);
    control->Cursor = FOwnCursor;
  }
  FOnMouseDown = nullptr;
  FOnMouseUp = nullptr;
  FOnMouseMove = nullptr;
  FControlObj = nullptr;
  controlWnd_ = nullptr;
}

void TZoomForm::SetMouseEventControl(forms::TControl* control) {
  // Also matters when the same control is set again: its own handlers must be back before they are
  // saved below, or this object's handlers would be saved as the originals and call themselves
  // without end.
  Restore();
  if (!control) return;
  FControlObj = control;
  controlWnd_ = control->Handle();
  // Needs FControlObj and controlWnd_ set, because a newly made frame takes the control's bounds.
  SetZoomEnable(true);
  FOnMouseDown = std::move(control->OnMouseDown);
  FOnMouseUp = std::move(control->OnMouseUp);
  FOnMouseMove = std::move(control->OnMouseMove);
  FOwnCursor = control->Cursor;
  control->OnMouseDown = [this](int x, int y) { MouseDown(x, y); };
  control->OnMouseUp = [this](int x, int y) { MouseUp(x, y); };
  control->OnMouseMove = [this](int x, int y, UINT keys) { MouseMove(x, y, keys); };
}

void TZoomForm::SetZoomEnable(bool enable) {
  FTranSizeEnable = enable;
  ::ReleaseCapture();
  // Starts the waiting time that EnableWindowMove checks; switching on leaves it as it was.
  if (!enable) FpreOptTime = Clock();
  if (Fborder) {
    Fborder->Hide();
  } else {
    Fborder = std::make_unique<Frame>();
    if (Control()) Fborder->SetBounds(BoundsOf(controlWnd_));
    Fborder->Hide();
  }
}

void TZoomForm::MouseDown(int x, int y) {
  // The drag's moves and its release must reach the control also outside it.
  ::SetCapture(controlWnd_);
  FX = x;
  FY = y;
  // The zone is fixed at the press and holds for the whole drag, whatever zone the mouse crosses
  // later.
  FmouoseDir = ZoneAt(FControlObj->Width(), FControlObj->Height(), x, y);
  BeginControl(x, y);
  if (FOnMouseDown) FOnMouseDown(x, y);
}

void TZoomForm::BeginControl(int x, int y) {
  // Equal positions mean that no move has been seen since the last check; TimerTick relies on
  // this.
  FMovingPos = FPreMovingPos = {x, y};
  FIsControling = true;
  ::GetCursorPos(&FScreenPos);
  FChkEnable.SetEnabled(true);
}

void TZoomForm::MouseMove(int x, int y, UINT keys) {
  if (FTranSizeEnable) {
    FMovingPos = {x, y};
    if (FFormMoveAction) {
      // The frame appears once the mouse leaves the grab point, so a plain click on the control
      // shows none and leaves the form where it is.
      if ((x != FOldX || y != FOldY) && !FrameShowing()) {
        Fborder->SetBounds(BoundsOf(Form()));
        Fborder->Show();
      }
      MoveWindow(x, y, false);
      if (FSubOnMouseMove) FSubOnMouseMove(-1, y, keys);
      return;
    }
    FControlObj->Cursor = CursorOf(ZoneAt(FControlObj->Width(), FControlObj->Height(), x, y));
    if (keys & MK_LBUTTON) DrawSizeRect(x, y);
  }
  if (FOnMouseMove) FOnMouseMove(x, y, keys);
}

void TZoomForm::DrawSizeRect(int x, int y) {
  const HWND form = Form();
  if (!form || !Fborder) return;
  // Bounds are worked out from the form, which stays put during the drag, and the press point, not
  // from the previous frame; so rounding or skipped moves cannot add up.
  const auto bounds = DraggedBounds(BoundsOf(form), FmouoseDir, FX, FY, x, y, MinWidth, MinHeight);
  if (!bounds) return;
  Fborder->SetBounds(*bounds);
  Fborder->Show();
}

// Hiding the frame also cancels the drag's result, since SetFormBound changes the form only while
// the frame shows.
void TZoomForm::ClearSizeRect() {
  if (Fborder) Fborder->Hide();
}

void TZoomForm::MoveWindow(int x, int y, bool bForceShow) {
  const HWND form = Form();
  if (!form || !Fborder) return;
  Bounds b = BoundsOf(form);
  // The offset is the whole way from the grab point: grabbed at (40, 10) with the mouse now at
  // (55, 30), a form at (200, 100) gives a frame at (215, 120). Both points must be in the same
  // coordinates: the control's in a captured drag, the screen's when TimerTick calls.
  b.left += x - FOldX;
  b.top += y - FOldY;
  Fborder->SetBounds(b);
  if ((bForceShow || FEnableShowRect) && !Fborder->Showing()) Fborder->Show();
}

void TZoomForm::MouseUp(int x, int y) {
  // Tested before SetFormBound, which clears FFormMoveAction; the release that ends a move is not
  // passed on to the control's own handler.
  if (!FFormMoveAction && FOnMouseUp) FOnMouseUp(x, y);
  SetFormBound(false);
  FIsControling = false;
}

void TZoomForm::SetFormBound(bool) {
  FFormMoveAction = false;
  ReleaseControlCapture();
  const HWND form = Form();
  if (!FTranSizeEnable || !form || !FrameShowing()) return;
  FReSizeing = true;
  Fborder->Hide();
  forms::Application().ProcessMessages();
  // A hidden window keeps its rectangle, so the target can still be read after Hide.
  const Bounds to = Fborder->Get();
  // Redrawing is off while the form moves and resizes, so it does not paint halfway states.
  // Switching it on again paints nothing by itself, hence the explicit redraw of the form and its
  // children.
  if (!(to == BoundsOf(form))) {
    ::SendMessageW(form, WM_SETREDRAW, FALSE, 0);
    ::SetWindowPos(form, nullptr, to.left, to.top, to.width, to.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(form, WM_SETREDRAW, TRUE, 0);
    ::RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
  }
  Fborder->Hide();
  FReSizeing = false;
}

void TZoomForm::EnableWindowMove(forms::TControl* theObj, int x, int y) {
  if (!theObj) {
    FOldX = FX = x;
    FOldY = FY = y;
    if (RunMode == TRunMode::RMHandwork) {
      FTranSizeEnable = true;
      FChkEnable.SetEnabled(true);
    }
    return;
  }
  POINT p{x, y};
  // The following moves arrive in the control's coordinates, so the grab point given relative to
  // theObj is converted to them.
  if (Control()) ::MapWindowPoints(theObj->Handle(), controlWnd_, &p, 1);
  FOldX = p.x;
  FOldY = p.y;
  ::ReleaseCapture();
  // With resizing switched off at tick 10000, a request at 10400 is refused and one at 10600
  // passes, provided resizing is on again. A refused request has still stored the grab point and
  // released the capture.
  if (!FTranSizeEnable || !Control() || Clock() - FpreOptTime < kMoveGuardMs) return;
  FFormMoveAction = true;
  if (Fborder) Fborder->Hide();
  ::SetCapture(controlWnd_);
  BeginControl(p.x, p.y);
}

void TZoomForm::TimerTick() {
  POINT cursor;
  ::GetCursorPos(&cursor);
  if (RunMode == TRunMode::RMHandwork) {
    if (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) {
      if (cursor.x != FOldX || cursor.y != FOldY) MoveWindow(cursor.x, cursor.y, true);
      return;
    }
    FChkEnable.SetEnabled(false);
    // Resizing goes off with the move: the frame hides and the mouse is let go, also by the
    // window that took it when the move's press began (it would keep every click of the thread).
    SetZoomEnable(false);
    const HWND form = Form();
    // The form itself moves only now, by the total offset: grabbed at (500, 300) and released at
    // (530, 290), a form at (100, 100) goes to (130, 90).
    if (form && (cursor.x != FOldX || cursor.y != FOldY)) {
      const Bounds b = BoundsOf(form);
      ::SetWindowPos(form, nullptr, b.left + cursor.x - FOldX, b.top + cursor.y - FOldY, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return;
  }
  // The timer is stopped first and started again only in the cases that go on. While the cursor
  // rests, it runs on as long as FIsControling is set, so after MouseUp the next tick at rest ends
  // it.
  FChkEnable.SetEnabled(false);
  if (cursor.x != FScreenPos.x || cursor.y != FScreenPos.y) {
    FScreenPos = cursor;
    if (FMovingPos.x == FPreMovingPos.x && FMovingPos.y == FPreMovingPos.y) {
      // The mouse moved without the control seeing it: the drag ended outside.
      ClearSizeRect();
      ReleaseControlCapture();
      FIsControling = false;
      FReSizeing = false;
      return;
    }
    FPreMovingPos = FMovingPos;
    FChkEnable.SetEnabled(true);
  } else if (FIsControling) {
    FChkEnable.SetEnabled(true);
  }
}

}  // namespace borderless
