/*
 * Gives each control a child window of its own and turns that window's messages into painting and
 * callbacks. The constructor creates the window and enters the control into a list kept for its
 * parent window in the application object; the destructor takes it out again. RealignChildren
 * reads that list to place the aligned controls, and runs again when the parent is resized or a
 * control's visibility or alignment changes.
 */
#include "forms/Controls.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include <windowsx.h>

#include "Win/BoundaryGuard.h"
#include "Win/Handle.h"
#include "Win/MemberWindowProc.h"
#include "Win/WindowClasses.h"
#include "forms/Application.h"

namespace forms {
namespace {

std::map<HWND, std::vector<TControl*>>& ChildLists() { return Application().ControlLists(); }

// CS_DBLCLKS makes the system send WM_LBUTTONDBLCLK; the two redraw flags repaint the whole
// control on a size change, which frames and centred text need.
void RegisterClassOnce(const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  win::WindowClasses::Instance().Register(wc);
}

}  // namespace

// CreateWindowExW already sends messages to WindowMessage while hwnd_ is still null, so that
// method works with the handle it is passed. The control joins its parent's list last; the order
// of creation becomes the stacking order of top-aligned controls.
TControl::TControl(HWND parent, const wchar_t* className) : color_(::GetSysColor(COLOR_BTNFACE)) {
  RegisterClassOnce(className,
                    &win::MemberWindowProc<&TControl::WindowMessage, kHandlerBoundary, true>);
  hwnd_ = ::CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                            parent, nullptr, win::ThisModuleInstance(), this);
  ChildLists()[parent].push_back(this);
}

TControl::~TControl() {
  for (auto it = ChildLists().begin(); it != ChildLists().end();) {
    std::erase(it->second, this);
    it = it->second.empty() ? ChildLists().erase(it) : std::next(it);
  }
  // The list of this control's own children goes too; it holds plain pointers, so the child
  // objects are not freed with it.
  ChildLists().erase(hwnd_);
  if (hwnd_) {
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
}

LRESULT TControl::WindowMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCHITTEST: return HitTest();
    // Reports the background as erased: Paint fills the whole client area, and erasing it first
    // would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      RECT rc;
      ::GetClientRect(hwnd, &rc);
      // A painting error must not skip EndPaint (the window would be painted forever).
      win::GuardedVoid(kHandlerBoundary, [&] { Paint(dc, rc); });
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SIZE: RealignChildren(hwnd); break;
    case WM_LBUTTONDOWN:
      pressed_ = true;
      if (OnMouseDown) OnMouseDown(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      return 0;
    // Leaves pressed_ alone, so the sequence down, up, double click, up gives OnClick for the
    // first release and none for the second.
    case WM_LBUTTONDBLCLK:
      // A second press within the double-click time is a press too: after the double click it
      // goes to the mouse-down event, or a drag that begins with it would never start.
      if (OnDblClick) {
        OnDblClick();
        if (!::IsWindow(hwnd)) return 0;  // the double click freed the control
      }
      if (OnMouseDown) OnMouseDown(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      return 0;
    case WM_LBUTTONUP: {
      const bool wasPressed = std::exchange(pressed_, false);
      RECT rc;
      ::GetClientRect(hwnd, &rc);
      const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (OnMouseUp) OnMouseUp(pt.x, pt.y);
      if (wasPressed && ::PtInRect(&rc, pt) && OnClick) OnClick();
      return 0;
    }
    case WM_MOUSEMOVE:
      if (OnMouseMove) OnMouseMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), UINT(wp));
      return 0;
    case WM_SETCURSOR:
      if (Cursor && LOWORD(lp) == HTCLIENT) {
        ::SetCursor(Cursor);
        return TRUE;
      }
      break;
    default: break;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  ::SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT TControl::BoundsRect() const {
  // MapWindowPoints takes the rectangle as two points, its corners, and moves them from the screen
  // to the parent's client area.
  RECT r{};
  ::GetWindowRect(hwnd_, &r);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

int TControl::Width() const {
  const RECT r = BoundsRect();
  return r.right - r.left;
}

int TControl::Height() const {
  const RECT r = BoundsRect();
  return r.bottom - r.top;
}

void TControl::SetVisible(bool visible) {
  ::ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
  RealignChildren(::GetParent(hwnd_));
}

// Reads the control's own style bit. IsWindowVisible would also ask for visible parents, so a
// layout made before the form is shown would skip its controls.
bool TControl::Visible() const { return (::GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }

void TControl::SetAlign(TAlign align) {
  align_ = align;
  RealignChildren(::GetParent(hwnd_));
}

void TControl::SetText(const std::wstring& text) {
  text_ = text;
  Repaint();
}

void TControl::SetColor(COLORREF color) {
  color_ = color;
  Repaint();
}

void TControl::Repaint() { ::InvalidateRect(hwnd_, nullptr, TRUE); }

void TControl::Paint(HDC dc, const RECT& client) {
  const win::UniqueBrush brush(::CreateSolidBrush(color_));
  ::FillRect(dc, &client, brush.get());
}

TPanel::TPanel(HWND parent) : TControl(parent, L"TPanel") {}

void TPanel::Paint(HDC dc, const RECT& client) {
  TControl::Paint(dc, client);
  if (Bevel) {
    RECT r = client;
    ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  }
}

TLabel::TLabel(HWND parent) : TControl(parent, L"TLabel") {}

void TLabel::Paint(HDC dc, const RECT& client) {
  TControl::Paint(dc, client);
  RECT r = client;
  ::SetBkMode(dc, TRANSPARENT);
  ::DrawTextW(dc, Text().c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
}

TFlatButton::TFlatButton(HWND parent) : TControl(parent, L"TFlatButton") {}

void TFlatButton::Paint(HDC dc, const RECT& client) {
  TControl::Paint(dc, client);
  RECT r = client;
  ::FrameRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
  ::SetBkMode(dc, TRANSPARENT);
  ::DrawTextW(dc, Text().c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

// Two passes, so client-aligned controls get what the top-aligned ones leave, whatever the order
// of creation. In a client area 300 by 200, top controls 30 and 20 high land at y 0 and 30, and a
// client control gets y 50 and height 150. Several client controls get the same rectangle.
void RealignChildren(HWND parent) {
  auto it = ChildLists().find(parent);
  if (it == ChildLists().end()) return;
  RECT area{};
  ::GetClientRect(parent, &area);
  for (TControl* c : it->second) {
    if (c->Align() != TAlign::alTop || !c->Visible()) continue;
    const int h = c->Height();
    c->SetBounds(area.left, area.top, area.right - area.left, h);
    area.top += h;
  }
  for (TControl* c : it->second) {
    if (c->Align() != TAlign::alClient || !c->Visible()) continue;
    // Top controls may use more than there is: 50 out of 40 would leave -10, which becomes 0.
    c->SetBounds(area.left, area.top, area.right - area.left,
                 std::max<LONG>(0, area.bottom - area.top));
  }
}

}  // namespace forms
