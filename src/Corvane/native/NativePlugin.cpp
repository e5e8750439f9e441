/*
 * Manages the lifetime of one plug-in module and finds its entry points. LoadPlugin does its
 * module work on the main thread, first dropping whatever was held, and Unload frees only handles
 * that this object loaded itself. The session is separate: it is created on demand under its own
 * lock.
 */
#include "native/NativePlugin.h"

#include "native/MainThreadWnd.h"
#include "Win/BoundaryGuard.h"
#include "Win/ModulePath.h"
#include "Win/SystemMessage.h"

namespace native {
namespace {

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) ==
         CSTR_EQUAL;
}

template <typename F>
F Export(HMODULE module, const char* name) {
  // Null when the module doesn't export the name; LoadPlugin still succeeds then, so callers must
  // test the entry points.
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

TNativePlugin::~TNativePlugin() {
  // Releases this reference while the module's code is still mapped.
  FSession.Reset();
  // A destructor must not throw: a failed hand-off leaves the module loaded (and says so).
  win::GuardedVoid("TNativePlugin.Unload", [&] { Unload(); });
}

void TNativePlugin::Unload() {
  if (FHandle && owned_) {
    HMODULE module = FHandle;
    RunOnMainThread([module] { FreeLibrary(module); });
  }
  FHandle = nullptr;
  owned_ = false;
  FLoadResource = nullptr;
  FResourceRequire = nullptr;
}

bool TNativePlugin::LoadPlugin(const std::wstring& path) {
  FPath = path;
  RunOnMainThread([&] {
    static const int kInThisModule = 0;
    const HMODULE self = win::ModuleOfAddress(&kInThisModule);
    // A module already in the process is borrowed: `owned_` stays false after Unload, so its
    // handle is never freed here.
    if (SamePath(path, win::ModulePath(self))) {
      Unload();
      FHandle = self;
      return;
    }
    if (SamePath(path, win::ModulePath(nullptr))) {
      Unload();
      FHandle = GetModuleHandleW(nullptr);
      return;
    }
    Unload();
    FHandle = LoadLibraryW(path.c_str());
    if (!FHandle) {
      // Read right after the failed load, before another system call can change the error code.
      FLastError = win::SystemMessage(GetLastError());
      return;
    }
    owned_ = true;
  });
  if (!FHandle) return false;
  FLoadResource = Export<TNativeLoadResource>(FHandle, "NativeLoadResource");
  FResourceRequire = Export<TNativeResourceRequire>(FHandle, "NativeResourceRequire");
  return true;
}

ComPtr<TWebSession> TNativePlugin::Session() {
  std::lock_guard guard(sessionLock_);
  if (!FSession) FSession = win::MakeComObject<TWebSession>();
  return FSession;
}

}  // namespace native
