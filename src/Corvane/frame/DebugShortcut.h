#pragma once
// The frames' shortcut Ctrl+Shift+F10 for the debug window. The key goes to the window that has
// the focus, which is usually the page's own window inside the frame and knows nothing of the
// shortcut: a message hook of the frame's window thread sees every key message taken from the
// thread's queue, whichever loop takes it, and hands the shortcut to the frame around the focused
// window.
#include <windows.h>

namespace frame {

// The hook posts shell::kWmDebugShortcut to the frame's window.
// The hook of a thread lives from its first frame to its last one (counted). The thread that
// makes and frees the frame.
void WatchDebugShortcut();
void UnwatchDebugShortcut();

}  // namespace frame
