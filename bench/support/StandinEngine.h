#pragma once
// The stand-in engine for the Windows benchmarks: its library from the build's "bin\standin"
// folder beside the bench folder, started and shut down with the benchmark, and the message
// pump the benchmarks wait in. Main thread.
#include <windows.h>

#include <cstdio>
#include <string>

#include "engine/CefApp.h"
#include "engine/CefLibrary.h"

namespace bench {

// The benchmark program's folder, with a trailing backslash.
inline std::wstring ExeFolder() {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring dir(exe);
  dir.resize(dir.rfind(L'\\') + 1);
  return dir;
}

// Runs the engine's and the thread's messages until done() holds.
template <class F>
void Pump(F done) {
  while (!done()) {
    CefDoMessageLoopWork();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// Loads and starts the engine for the benchmark's life; Started() is false (and the reason
// printed) when that failed.
class StandinEngine {
 public:
  explicit StandinEngine(const char* benchName) {
    try {
      cef_library::Load(ExeFolder() + L"..\\bin\\standin\\libcef.dll");
    } catch (const cef_library::LoadError& e) {
      std::printf("%s: engine library not loaded: %s\n", benchName, e.what());
      return;
    }
    loaded_ = true;
    CefSettings settings;
    started_ = CefInitialize(CefMainArgs{GetModuleHandleW(nullptr)}, settings, nullptr);
    if (!started_) std::printf("%s: the engine did not start\n", benchName);
  }
  ~StandinEngine() {
    if (started_) CefShutdown();
    if (loaded_) cef_library::Unload();
  }
  StandinEngine(const StandinEngine&) = delete;
  StandinEngine& operator=(const StandinEngine&) = delete;
  bool Started() const { return started_; }

 private:
  bool loaded_ = false;
  bool started_ = false;
};

}  // namespace bench
