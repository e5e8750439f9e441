#pragma once
// The engine's message-loop timer: a 10 ms timer without a window (its ticks come through the
// main thread's message queue) that runs while at least one browser client handler is alive.
// Main thread only.
#include <windows.h>

namespace engine::cef_timer {

// Browser client handlers count themselves; the first starts the timer, the last stops it.
void ClientHandlerCreated();
void ClientHandlerDestroyed();
int LiveClientHandlers();
bool TimerRunning();

// The timer procedure: does nothing while a previous tick is still inside the loop work or no
// client handler is alive; otherwise runs the engine's message-loop work once.
void CALLBACK TimerProc(HWND, UINT, UINT_PTR, DWORD);

// The work a tick runs (the engine's CefDoMessageLoopWork unless a test sets another).
using LoopWork = void (*)();
void SetLoopWork(LoopWork work);

}  // namespace engine::cef_timer
