/*
 * Drains the calling thread's queue once, or repeatedly with short waits until a condition holds
 * or time runs out.
 */
#include "Win/MessagePump.h"

#include <algorithm>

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

// Each wait lasts at most 10 ms, so a condition met without any message is noticed too.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs) {
  const ULONGLONG end = ::GetTickCount64() + limitMs;
  while (!done()) {
    if (const std::optional<WPARAM> quit = PumpPendingMessages()) {
      ::PostQuitMessage(int(*quit));
      return done();
    }
    // Checked before the time limit because a message just dispatched may have met the condition.
    if (done()) break;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= end) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(std::min<ULONGLONG>(end - now, 10)),
                                QS_ALLINPUT);
  }
  return true;
}

}  // namespace win
