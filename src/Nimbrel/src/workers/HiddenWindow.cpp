#include "HiddenWindow.h"

#include "Win/BoundaryGuard.h"
#include "Win/WindowClasses.h"

namespace nimbrel::workers {
namespace {

constexpr wchar_t kClassName[] = L"NimbrelHiddenWindow";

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

// The class is registered on this module's instance and goes when the module unloads.
HWND MakeWindow(HiddenWindowHandler* handler, HWND parent) {
  return win::CreateHiddenWindow(kClassName, &HiddenWindowProc, WS_POPUP, parent, handler);
}

}  // namespace

HWND CreateHiddenWindow(HiddenWindowHandler* handler) { return MakeWindow(handler, nullptr); }

HWND CreateMessageOnlyWindow(HiddenWindowHandler* handler) {
  return MakeWindow(handler, HWND_MESSAGE);
}

void DestroyHiddenWindow(HWND window) {
  if (!window || !::IsWindow(window)) return;
  ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  ::DestroyWindow(window);
}

}  // namespace nimbrel::workers
