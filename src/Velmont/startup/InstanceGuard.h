#pragma once
// One instance of the program per application ID. The first instance holds a mutex named by
// the ID (taken with CreateMutexW: whoever creates it first is the first instance, with no gap
// between looking and taking) and answers the instance message, registered under the ID, on
// its application window; a second instance broadcasts that message and ends.
// Instance message (wParam, lParam):
//   1, a window: bring that window forward, then end this process (the hand-back to a second
//      instance);
//   2, the sender's application window: log, post (1, main form) back to the sender, bring the
//      application forward;
//   3, a window: post WM_INSTANCE_REPLY (3, the main context's window) to that window;
//   4: run "isNeedHelp();" in the first page that called an action, bring the main form forward.
// Main thread only.
#include <windows.h>

#include <string>

#include "Win/Handle.h"

namespace velmont::context {
class TVeskContext;
}

namespace velmont::startup {

constexpr UINT WM_INSTANCE_REPLY = 3025;

class TInstanceGuard {
 public:
  // Registers the instance message for the ID and installs the answering procedure on the
  // application window.
  TInstanceGuard(const std::wstring& appId, HWND applicationWindow, context::TVeskContext& context);
  ~TInstanceGuard();
  TInstanceGuard(const TInstanceGuard&) = delete;
  TInstanceGuard& operator=(const TInstanceGuard&) = delete;

  // Takes the instance mutex: true for the first instance. A second instance broadcasts
  // (2, its application window) to the running one and answers false.
  bool TakeInstance();
  // Closes the mutex early (the hand-over road).
  void ReleaseMutex() { mutex_.reset(); }

 private:
  static LRESULT CALLBACK InstanceMessageProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
  LRESULT OnInstanceMessage(WPARAM wp, LPARAM lp);

  std::wstring appId_;
  HWND appWindow_;
  context::TVeskContext& context_;
  UINT message_ = 0;
  WNDPROC previous_ = nullptr;
  win::UniqueHandle mutex_;
};

}  // namespace velmont::startup
