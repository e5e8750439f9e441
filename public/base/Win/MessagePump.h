#pragma once
// One pass of a thread's message processing outside the thread's message loop: every pending
// message is translated and dispatched, until the queue is empty or WM_QUIT is taken. The
// caller decides what a taken WM_QUIT means (end its loop, put it back for the loop that owns
// the thread). Any thread; it works on the calling thread's queue.
#include <windows.h>

#include <functional>
#include <optional>

namespace win {

// The exit code of the WM_QUIT taken from the queue, or nullopt when the queue ran empty.
std::optional<WPARAM> PumpPendingMessages();

// Processes the thread's messages until done() answers true (true) or limitMs have passed
// (false). A WM_QUIT taken meanwhile is put back for the loop that owns the thread, and the
// wait ends (false unless done() holds then).
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs);

}  // namespace win
