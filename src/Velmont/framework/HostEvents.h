#pragma once
// The program's event handlers as the framework receives them (a method pointer: code, then
// the receiver). The framework calls them from its message dispatch: each call goes through the
// boundary guard, so an error of the program is logged and never unwinds into the framework.
#include "Win/BoundaryGuard.h"
#include "corvane/HostHandler.h"

namespace velmont::framework {

template <typename T, void (T::*Method)(HWND, void*, int, const char*, IAppContext*)>
struct HostThunk {
  static void __stdcall Call(void* self, HWND sender, void* user, int type, const char* name,
                             IAppContext* context) {
    win::GuardedVoid("OnWebEvent",
                     [&] { (static_cast<T*>(self)->*Method)(sender, user, type, name, context); });
  }
};

template <typename T, void (T::*Method)(HWND, void*, int, const char*, IAppContext*)>
corvane::TProcWebBrowserEventEx MakeHostHandler(T* receiver) {
  corvane::WebBrowserEventCode code = &HostThunk<T, Method>::Call;
  return {reinterpret_cast<void*>(code), receiver};
}

}  // namespace velmont::framework
