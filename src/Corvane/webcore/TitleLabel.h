#pragma once
// The title label of a web-core form's title bar: its text in SimSun of 12 pixels, grey.
// Main thread.
#include "Win/Handle.h"
#include "forms/Controls.h"

namespace webcore {

class TTitleLabel final : public forms::TLabel {
 public:
  static constexpr int kFontHeight = 12;
  static constexpr COLORREF kTextColor = RGB(108, 108, 108);

  explicit TTitleLabel(HWND parent) : TLabel(parent) {
    LOGFONTW lf{};
    lf.lfHeight = -kFontHeight;
    lf.lfCharSet = GB2312_CHARSET;
    wcscpy_s(lf.lfFaceName, L"宋体");
    font_.reset(::CreateFontIndirectW(&lf));
  }
  HFONT Font() const { return font_.get(); }

 protected:
  void Paint(HDC dc, const RECT& client) override {
    const HGDIOBJ old = ::SelectObject(dc, font_.get());
    ::SetTextColor(dc, kTextColor);
    TLabel::Paint(dc, client);
    ::SelectObject(dc, old);
  }

 private:
  win::UniqueFont font_;
};

}  // namespace webcore
