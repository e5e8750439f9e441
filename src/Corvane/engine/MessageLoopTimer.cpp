#include "engine/MessageLoopTimer.h"

#include <exception>
#include <string>

#include "CefApp.h"
#include "Win/DayLog.h"
#include "Win/Ansi.h"

namespace cef_timer {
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
  try {
    g_work();
  } catch (const std::exception& e) {
    WriteLogMsgW(L"异常 TimerProc CefDoMessageLoopWork ：" + win::AnsiToWide(e.what()));
  } catch (...) {
    // Nothing may unwind through the system's timer dispatch.
    WriteLogMsgW(L"异常 TimerProc CefDoMessageLoopWork");
  }
}

}  // namespace cef_timer
