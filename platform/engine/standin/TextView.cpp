/*
 * Keeps a title and a bounded list of text lines under a mutex and shows them in a window. Each
 * change edits the stored text, releases the lock and goes through Changed, which rebuilds the
 * window text and asks for a repaint; Paint then draws from a copy of the same state.
 */
#include "TextView.h"

#include <algorithm>

#include "Win/Handle.h"

namespace standin {
namespace {

// Lines kept: the newest when a page writes more.
constexpr std::size_t kMaxLines = 500;

}  // namespace

void TextView::Clear(HWND window) {
  {
    std::lock_guard lock(m_);
    title_.clear();
    lines_.clear();
  }
  Changed(window);
}

void TextView::SetTitle(HWND window, const std::wstring& title) {
  {
    std::lock_guard lock(m_);
    title_ = title;
  }
  Changed(window);
}

void TextView::Append(HWND window, const std::wstring& text) {
  {
    std::lock_guard lock(m_);
    // "a\nb" on an empty view gives "a", "b" and an open empty line; a following "c" fills that
    // line.
    if (lines_.empty()) lines_.emplace_back();
    for (wchar_t c : text) {
      if (c == L'\n') {
        lines_.emplace_back();
      } else if (c != L'\r') {
        lines_.back() += c;
      }
    }
    lines_.emplace_back();  // the next write starts a line of its own
    while (lines_.size() > kMaxLines) lines_.erase(lines_.begin());
  }
  Changed(window);
}

// Call without holding `m_`, which is not recursive and is locked again here. With a null window
// the text is kept but not shown.
void TextView::Changed(HWND window) {
  if (!window) return;
  std::wstring all;
  {
    std::lock_guard lock(m_);
    all = title_;
    for (const std::wstring& line : lines_) all += L"\r\n" + line;
  }
  ::SetWindowTextW(window, all.c_str());
  ::InvalidateRect(window, nullptr, TRUE);
}

void TextView::Paint(HWND window, HDC dc) {
  RECT client;
  ::GetClientRect(window, &client);
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  std::wstring title;
  std::vector<std::wstring> lines;
  {
    std::lock_guard lock(m_);
    title = title_;
    lines = lines_;
  }
  ::SetBkMode(dc, TRANSPARENT);
  const win::UniqueFont heading(
      ::CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
  const win::UniqueFont body(
      ::CreateFontW(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
  RECT r = client;
  r.left += 12;
  r.top += 10;
  // Declared after both fonts, so it is destroyed before them.
  const win::SelectedObject selected(dc, heading.get());
  ::SetTextColor(dc, RGB(0x10, 0x30, 0x70));
  ::DrawTextW(dc, title.c_str(), -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  r.top += 32;
  ::SelectObject(dc, body.get());
  ::SetTextColor(dc, RGB(0x20, 0x20, 0x20));
  // Long lines wrap, also inside words (hexadecimal texts, JSON).
  constexpr UINT kWrap = DT_LEFT | DT_TOP | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;
  r.right -= 12;
  for (const std::wstring& line : lines) {
    if (r.top >= client.bottom) break;
    // Measured on a copy, because DT_CALCRECT changes the rectangle. A blank line is measured as a
    // space to get a height; 36 measured pixels advance by 38, and 15 by the minimum of 20.
    RECT measure = r;
    ::DrawTextW(dc, line.empty() ? L" " : line.c_str(), -1, &measure, kWrap | DT_CALCRECT);
    ::DrawTextW(dc, line.c_str(), -1, &r, kWrap);
    r.top += std::max<LONG>(measure.bottom - measure.top, 18) + 2;
  }
}

}  // namespace standin
