#pragma once
// The host program's web-event handler as the library receives it from InitMainForm and the
// window builders, and the web events it is called with.
#include <windows.h>

#include "Win/BoundaryGuard.h"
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

// The web events the library raises (the handler's event type).
enum WebEventType : int {
  kEvTitleChange = 1,
  kEvNewWindow = 2,
  kEvDocumentComplete = 3,
  kEvStatusTextChange = 4,
  kEvBeforeNavigate = 5,
  kEvDownloadBegin = 6,
  kEvDownloadComplete = 7,
  kEvWindowClose = 8,
  kEvAsyncCall = 9,
  kEvSyncCall = 10,
  kEvLoadFailed = 11,
  kEvPopupMenuClick = 12,
  kEvLoadError = 13,
};

// The stdcall entry of a C++ handler: the receiver travels in Data. The library calls it from
// its message dispatch, so the call goes through the boundary guard: an error of the host is
// logged and never unwinds into the library.
template <typename T, void (T::*Method)(HWND, void*, int, const char*, IAppContext*)>
void __stdcall EventThunk(void* self, HWND sender, void* user, int type, const char* name,
                          IAppContext* ctx) {
  win::GuardedVoid("OnWebEvent",
                   [&] { (static_cast<T*>(self)->*Method)(sender, user, type, name, ctx); });
}

// Builds the method pointer for a C++ handler.
template <typename T, void (T::*Method)(HWND, void*, int, const char*, IAppContext*)>
TProcWebBrowserEventEx MakeEventHandler(T* receiver) {
  WebBrowserEventCode thunk = &EventThunk<T, Method>;
  return {reinterpret_cast<void*>(thunk), receiver};
}

}  // namespace corvane
