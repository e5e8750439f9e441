#include "engine/MessageLoopTimer.h"

#include "Win/BoundaryGuard.h"
#include "engine/CefApp.h"

namespace engine::cef_timer {
namespace {

int g_handlers = 0;
UINT_PTR g_timer = 0;
bool g_inWork = false;
LoopWork g_work = &CefDoMessageLoopWork;

}  // namespace

void ClientHandlerCreated() {
  if (++g_handlers == 1 && !g_timer) g_timer = SetTimer(nullptr, 0, 10, &TimerProc);
}

void ClientHandlerDestroyed() {
  if (g_handlers > 0 && --g_handlers == 0 && g_timer) {
    KillTimer(nullptr, g_timer);
    g_timer = 0;
  }
}

int LiveClientHandlers() { return g_handlers; }
bool TimerRunning() { return g_timer != 0; }
void SetLoopWork(LoopWork work) { g_work = work ? work : &CefDoMessageLoopWork; }

void CALLBACK TimerProc(HWND, UINT, UINT_PTR, DWORD) {
  if (g_inWork || g_handlers == 0) return;
  g_inWork = true;
  struct Clear {
    ~Clear() { g_inWork = false; }
  } clear;  // also on failure
  // Nothing may unwind through the system's timer dispatch: any error is logged as
  // "异常 TimerProc CefDoMessageLoopWork ：" + its text and the next tick runs again.
  win::GuardedVoid("异常 TimerProc CefDoMessageLoopWork ：", [] { g_work(); });
}

}  // namespace engine::cef_timer
