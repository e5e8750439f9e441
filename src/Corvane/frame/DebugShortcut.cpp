#include "frame/DebugShortcut.h"

#include <map>
#include <mutex>
#include <string_view>

#include "Win/BoundaryGuard.h"
#include "Win/Handle.h"
#include "shell/FrameMessages.h"

namespace frame {
namespace {

// Per window thread, which takes its own messages (the frames of a thread are made and freed on
// it). A map, not thread-local storage: the library may be unloaded before its threads end.
struct Watch {
  int watchers = 0;
  win::UniqueHook hook;
};
std::mutex gWatchLock;
std::map<DWORD, Watch> gWatches;

bool IsDebugShortcut(const MSG& msg) {
  // F10 arrives as a system key: both kinds of key-down count.
  return (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.wParam == VK_F10 &&
         ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_SHIFT) < 0;
}

// The frame window that holds `window` (or is it), or nullptr.
HWND FrameAround(HWND window) {
  for (HWND w = window; w; w = ::GetParent(w)) {
    wchar_t name[32] = {};
    ::GetClassNameW(w, name, 32);
    if (std::wstring_view(name) == shell::kFrameWindowClass) return w;
  }
  return nullptr;
}

LRESULT CALLBACK GetMessageHook(int code, WPARAM removal, LPARAM lp) {
  win::GuardedVoid("TMyBrowser.DebugShortcut", [&] {
    if (code != HC_ACTION || removal != PM_REMOVE) return;
    MSG& msg = *reinterpret_cast<MSG*>(lp);
    if (!IsDebugShortcut(msg)) return;
    if (HWND frame = FrameAround(msg.hwnd)) {
      // Posted: the window opens outside the loop that is taking this message.
      ::PostMessageW(frame, shell::kWmDebugShortcut, 0, 0);
      msg.message = WM_NULL;  // the page does not see the key
    }
  });
  return ::CallNextHookEx(nullptr, code, removal, lp);
}

}  // namespace

void WatchDebugShortcut() {
  const DWORD thread = ::GetCurrentThreadId();
  std::lock_guard lock(gWatchLock);
  Watch& watch = gWatches[thread];
  if (watch.watchers++ == 0)
    watch.hook.reset(::SetWindowsHookExW(WH_GETMESSAGE, &GetMessageHook, nullptr, thread));
}

void UnwatchDebugShortcut() {
  std::lock_guard lock(gWatchLock);
  const auto it = gWatches.find(::GetCurrentThreadId());
  if (it != gWatches.end() && --it->second.watchers <= 0) gWatches.erase(it);
}

}  // namespace frame
