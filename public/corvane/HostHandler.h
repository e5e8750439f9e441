#pragma once
// The host program's web-event handler as the library receives it from InitMainForm and the
// window builders.
#include <windows.h>

#include "corvane/ContextIntf.h"

namespace corvane {

// A method pointer of the host's class library: code first, then the receiver. Passed by value
// (8 bytes on the stack); the callee calls Code(Data, args...) with stdcall.
struct MethodPointer {
  void* Code = nullptr;
  void* Data = nullptr;
};

// TProcWebBrowserEventEx: handler(sender window, user context, event type, event name, context).
using WebBrowserEventCode = void(__stdcall*)(void* self, HWND sender, void* userContext,
                                             int eventType, const char* eventName,
                                             IAppContext* context);
using TProcWebBrowserEventEx = MethodPointer;

// The stdcall entry of a C++ handler: the receiver travels in Data.
template <typename T, void (T::*Method)(HWND, void*, int, const char*, IAppContext*)>
void __stdcall EventThunk(void* self, HWND sender, void* user, int type, const char* name,
                          IAppContext* ctx) {
  (static_cast<T*>(self)->*Method)(sender, user, type, name, ctx);
}

// Builds the method pointer for a C++ handler.
template <typename T, void (T::*Method)(HWND, void*, int, const char*, IAppContext*)>
TProcWebBrowserEventEx MakeEventHandler(T* receiver) {
  WebBrowserEventCode thunk = &EventThunk<T, Method>;
  return {reinterpret_cast<void*>(thunk), receiver};
}

}  // namespace corvane
