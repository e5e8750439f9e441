#pragma once
// The client panel of a web-core form: white, transparent to the hit test (the form decides
// where its frame is), with a one-pixel frame of light grey while its border width is not 0.
// Main thread.
#include "Win/Handle.h"
#include "forms/Controls.h"

namespace webcore {

class TRootPanel final : public forms::TPanel {
 public:
  explicit TRootPanel(HWND parent) : TPanel(parent) {
    HitTransparent = true;
    Bevel = false;
    SetColor(RGB(255, 255, 255));
  }
  int BorderWidth = 1;

 protected:
  void Paint(HDC dc, const RECT& client) override {
    TPanel::Paint(dc, client);
    if (BorderWidth == 0) return;
    const win::UniqueBrush frame(::CreateSolidBrush(RGB(204, 204, 204)));
    ::FrameRect(dc, &client, frame.get());
  }
};

}  // namespace webcore
