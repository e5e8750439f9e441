#include "engine/MessageLoopTimer.h"

#include "Win/BoundaryGuard.h"
#include "engine/CefApp.h"

namespace engine::cef_timer {
namespace {

int gHandlers = 0;
UINT_PTR gTimer = 0;
bool gInWork = false;
LoopWork gWork = &CefDoMessageLoopWork;

}  // namespace

void ClientHandlerCreated() {
  if (++gHandlers == 1 && !gTimer) gTimer = SetTimer(nullptr, 0, 10, &TimerProc);
}

void ClientHandlerDestroyed() {
  if (gHandlers > 0 && --gHandlers == 0 && gTimer) {
    KillTimer(nullptr, gTimer);
    gTimer = 0;
  }
}

int LiveClientHandlers() { return gHandlers; }
bool TimerRunning() { return gTimer != 0; }
void SetLoopWork(LoopWork work) { gWork = work ? work : &CefDoMessageLoopWork; }

void CALLBACK TimerProc(HWND, UINT, UINT_PTR, DWORD) {
  if (gInWork || gHandlers == 0) return;
  gInWork = true;
  struct Clear {
    ~Clear() { gInWork = false; }
  } clear;  // also on failure
  // Nothing may unwind through the system's timer dispatch: any error is logged as
  // "异常 TimerProc CefDoMessageLoopWork ：" + its text and the next tick runs again.
  win::GuardedVoid("异常 TimerProc CefDoMessageLoopWork ：", [] { gWork(); });
}

}  // namespace engine::cef_timer
