#include "RealInput.h"

#include <algorithm>

namespace testing_support {
namespace {

// SendInput's absolute coordinates span the primary screen: 0 is its first pixel, 65535 its last.
constexpr long kAbsoluteSpan = 65535;
// Tries at placing the cursor exactly (the scaling may round a pixel off).
constexpr int kMoveTries = 4;
constexpr DWORD kCursorWaitMs = 1000;

// The least absolute coordinate that the system's scaling (rounding down) takes to the pixel.
long Normalised(long pixel, int extent) {
  const long last = extent > 1 ? extent - 1 : 1;
  return (pixel * kAbsoluteSpan + last - 1) / last;
}

bool CursorAt(POINT p) {
  POINT now{};
  return ::GetCursorPos(&now) && now.x == p.x && now.y == p.y;
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, DWORD limitMs) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > limitMs) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  return true;
}

bool MouseTo(POINT screen) {
  const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
  long nx = Normalised(screen.x, w), ny = Normalised(screen.y, h);
  for (int i = 0; i < kMoveTries; ++i) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = nx;
    in.mi.dy = ny;
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &in, sizeof in);
    if (PumpUntil([&] { return CursorAt(screen); }, kCursorWaitMs)) return true;
    POINT now{};
    ::GetCursorPos(&now);
    nx += (screen.x - now.x) * kAbsoluteSpan / std::max(w - 1, 1);
    ny += (screen.y - now.y) * kAbsoluteSpan / std::max(h - 1, 1);
  }
  return false;
}

void LeftButton(bool down) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  ::SendInput(1, &in, sizeof in);
}

}  // namespace testing_support
