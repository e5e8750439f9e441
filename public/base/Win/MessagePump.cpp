#include "Win/MessagePump.h"

namespace win {

std::optional<WPARAM> PumpPendingMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) return msg.wParam;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return std::nullopt;
}

}  // namespace win
