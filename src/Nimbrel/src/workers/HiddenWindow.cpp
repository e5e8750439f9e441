#include "HiddenWindow.h"

#include "Win/BoundaryGuard.h"
#include "Win/ModulePath.h"

namespace nimbrel::workers {
namespace {

constexpr wchar_t kClassName[] = L"NimbrelHiddenWindow";

HINSTANCE ThisModule() {
  return win::ModuleOfAddress(reinterpret_cast<const void*>(&CreateHiddenWindow));
}

// Window procedure of every hidden window: a boundary, since the system's message dispatch
// calls it.
LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* handler =
      reinterpret_cast<HiddenWindowHandler*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (handler) {
    bool handled = false;
    const LRESULT result = win::Guarded("Nimbrel hidden window", LRESULT(0), [&] {
      return handler->HandleMessage(window, message, wParam, lParam, handled);
    });
    if (handled) return result;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterClassOnce() {
  WNDCLASSW existing;
  if (::GetClassInfoW(ThisModule(), kClassName, &existing)) return true;
  WNDCLASSW wc{};
  wc.lpfnWndProc = &HiddenWindowProc;
  wc.hInstance = ThisModule();
  wc.lpszClassName = kClassName;
  return ::RegisterClassW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

HWND CreateHiddenWindow(HiddenWindowHandler* handler) {
  if (!RegisterClassOnce()) return nullptr;
  HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, ThisModule(), nullptr);
  if (window) ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handler));
  return window;
}

void DestroyHiddenWindow(HWND window) {
  if (!window || !::IsWindow(window)) return;
  ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  ::DestroyWindow(window);
}

void UnregisterHiddenWindowClass() { ::UnregisterClassW(kClassName, ThisModule()); }

}  // namespace nimbrel::workers
