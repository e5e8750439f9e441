#pragma once
// Child controls of forms: panels, labels and flat buttons. Each is a child window of a class of
// its own; panels and forms lay out their aligned children when they are resized.
// Main thread only.
#include <windows.h>

#include <functional>
#include <string>

namespace forms {

enum class TAlign { alNone, alTop, alClient };

class TControl {
 public:
  TControl(HWND parent, const wchar_t* className);
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  HWND Handle() const { return hwnd_; }
  void SetBounds(int left, int top, int width, int height);
  RECT BoundsRect() const;  // in the parent's client coordinates
  int Width() const;
  int Height() const;
  void SetVisible(bool visible);
  bool Visible() const;
  void SetAlign(TAlign align);
  TAlign Align() const { return align_; }
  void SetText(const std::wstring& text);
  const std::wstring& Text() const { return text_; }
  void SetColor(COLORREF color);
  void Repaint();

  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  // Left button pressed and released, and the mouse moving, at (x, y) of the control's client
  // area; `keys` holds the MK_ flags of the move (MK_LBUTTON while the left button is down).
  // The press of a double click comes to OnMouseDown after OnDblClick (and makes no OnClick).
  std::function<void(int x, int y)> OnMouseDown;
  std::function<void(int x, int y)> OnMouseUp;
  std::function<void(int x, int y, UINT keys)> OnMouseMove;
  // The cursor over the control; null: the arrow.
  HCURSOR Cursor = nullptr;

 protected:
  virtual void Paint(HDC dc, const RECT& client);
  // Answer to WM_NCHITTEST; HTCLIENT unless overridden.
  virtual LRESULT HitTest() { return HTCLIENT; }

 private:
  // The window procedure's member (win::MemberWindowProc; the control comes with WM_NCCREATE).
  LRESULT WindowMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  HWND hwnd_ = nullptr;
  TAlign align_ = TAlign::alNone;
  std::wstring text_;
  COLORREF color_;
  bool pressed_ = false;
};

// A coloured area that holds other controls. A transparent panel lets the window below it
// (the form) answer the hit test, so a borderless form can offer its own resize edges.
class TPanel : public TControl {
 public:
  explicit TPanel(HWND parent);
  bool HitTransparent = false;
  bool Bevel = true;

 protected:
  void Paint(HDC dc, const RECT& client) override;
  LRESULT HitTest() override { return HitTransparent ? HTTRANSPARENT : HTCLIENT; }
};

class TLabel : public TControl {
 public:
  explicit TLabel(HWND parent);

 protected:
  void Paint(HDC dc, const RECT& client) override;
};

// A button drawn flat: its caption in a thin frame; OnClick on release over it.
class TFlatButton : public TControl {
 public:
  explicit TFlatButton(HWND parent);

 protected:
  void Paint(HDC dc, const RECT& client) override;
};

// Lays out the aligned children of a window (top-aligned ones stacked from the top, then the
// client-aligned ones fill the rest). Forms and panels call it when resized.
void RealignChildren(HWND parent);

}  // namespace forms
