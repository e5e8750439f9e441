#pragma once
// Real mouse input for tests on the virtual desktop: moves and left-button presses go through
// SendInput, as a user's mouse does (capture, the window under the cursor and the system's
// button state all take part), not straight to a window. The desktop's mouse is shared by every
// program on it: tests that press a button take turns (ctest RESOURCE_LOCK "desktop") and let go
// of the button whatever happens (LeftButtonHeld).
#include <windows.h>

#include <functional>

namespace testing_support {

// Moves the cursor to the screen point; false when it did not get there.
bool MouseTo(POINT screen);
void LeftButton(bool down);

// Handles this thread's messages until `done` holds or `limitMs` pass; false on the limit.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 10000);

// The left button pressed for the object's life (released at its end unless Release ran).
class LeftButtonHeld {
 public:
  LeftButtonHeld() { LeftButton(true); }
  ~LeftButtonHeld() { Release(); }
  LeftButtonHeld(const LeftButtonHeld&) = delete;
  LeftButtonHeld& operator=(const LeftButtonHeld&) = delete;
  void Release() {
    if (held_) LeftButton(false);
    held_ = false;
  }

 private:
  bool held_ = true;
};

}  // namespace testing_support
