/*
 * Keeps a windowless system timer in step with the enabled flag and interval, and maps its id to
 * the object, since TimerProc receives only the id.
 */
#include "forms/Timer.h"

#include <map>

#include "Win/BoundaryGuard.h"
#include "forms/Application.h"

namespace forms {
namespace {

std::map<UINT_PTR, TTimer*>& Timers() { return Application().TimerList(); }

}  // namespace

TTimer::~TTimer() {
  enabled_ = false;
  Update();
}

void TTimer::SetInterval(UINT ms) {
  interval_ = ms;
  Update();
}

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Update();
}

void TTimer::Update() {
  // The old timer goes first, so setting even the same interval starts the period anew.
  if (id_) {
    ::KillTimer(nullptr, id_);
    Timers().erase(id_);
    id_ = 0;
  }
  if (enabled_ && interval_ > 0) {
    id_ = ::SetTimer(nullptr, 0, interval_, &TTimer::TimerProc);
    if (id_) Timers()[id_] = this;
  }
}

void CALLBACK TTimer::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  win::GuardedVoid(kHandlerBoundary, [&] {
    auto it = Timers().find(id);
    // KillTimer leaves a WM_TIMER already posted in the queue, so an id may arrive after its entry
    // has gone.
    if (it == Timers().end()) return;
    TTimer* timer = it->second;
    if (timer->OnTimer) timer->OnTimer();
  });
}

}  // namespace forms
