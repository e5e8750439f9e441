#pragma once
// The stand-in's plain text view of a page: its title and the text its scripts write
// (document.write, console.log), painted into the browser window so a person sees what the
// page says. The view's text is also the window's text, so another process can read it.
// Thread: UI.
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

namespace standin {

// The source a page's document.write travels under on the console channel.
inline constexpr wchar_t kDocumentWriteSource[] = L"document.write";

class TextView {
 public:
  // A new document: the view starts empty.
  void Clear(HWND window);
  void SetTitle(HWND window, const std::wstring& title);
  // Appends text; "\n" starts a new line.
  void Append(HWND window, const std::wstring& text);
  void Paint(HWND window, HDC dc);

 private:
  void Changed(HWND window);

  std::mutex m_;
  std::wstring title_;
  std::vector<std::wstring> lines_;
};

}  // namespace standin
