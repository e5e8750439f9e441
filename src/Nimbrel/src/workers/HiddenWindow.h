#pragma once
// Hidden top-level windows of the plug-in, each with a handler object: the workers' report
// windows, the purge timer's window and the factory's message window. Being top-level windows of
// the main thread, they receive posted reports in the main thread's message loop and broadcast
// messages such as WM_DEVICECHANGE. The window creator's window is message-only.
#include <windows.h>

namespace nimbrel::workers {

// Called for every message of a hidden window; answers the message's result, or leaves
// `handled` false for the default handling.
class HiddenWindowHandler {
 public:
  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                bool& handled) = 0;

 protected:
  ~HiddenWindowHandler() = default;
};

// Creates a hidden window on the calling thread whose messages go to `handler` (which must
// outlive the window). nullptr when the system refuses.
HWND CreateHiddenWindow(HiddenWindowHandler* handler);
// The same as a message-only window, for a window that only its own code sends to: it gets no
// broadcasts, and the system makes no display window for it (under Wine each top-level window
// costs a window on the display, which slowed the first plug-in call of a page).
HWND CreateMessageOnlyWindow(HiddenWindowHandler* handler);
// Forgets the handler first, so that messages during destruction reach no half-gone object.
// Only on the thread that created the window.
void DestroyHiddenWindow(HWND window);

}  // namespace nimbrel::workers
