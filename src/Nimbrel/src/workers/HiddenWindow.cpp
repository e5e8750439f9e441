#include "HiddenWindow.h"

#include "Win/MemberWindowProc.h"
#include "Win/WindowClasses.h"

namespace nimbrel::workers {
namespace {

constexpr wchar_t kClassName[] = L"NimbrelHiddenWindow";

// The class is registered on this module's instance and goes when the module unloads. Every
// hidden window's messages go to its handler.
HWND MakeWindow(HiddenWindowHandler* handler, HWND parent) {
  return win::CreateHiddenWindow(
      kClassName,
      &win::MemberWindowProc<&HiddenWindowHandler::HandleMessage, "Nimbrel hidden window">,
      WS_POPUP, parent, handler);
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
