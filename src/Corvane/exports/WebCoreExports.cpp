// Exports of the web core: web-core forms, page functions, URL requests and the plug-in
// entry points of the framework's own module.
#include "LibraryMain.h"
#include "bridge/CallBack.h"
#include "cache/UrlRequest.h"
#include "corvane/CorvaneApi.h"
#include "native/OwnEntryPoints.h"
#include "webcore/WebCoreForms.h"

extern "C" {
// A bare web-core form for an outside host; the caller window, URL and options are not used.
HWND __stdcall GetWebCoreFormEx(HWND, void* userContext, corvane::DBool bUseIE, const char*,
                                corvane::TProcWebBrowserEventEx handler, IControlParamsInf*) {
  return corvane::GuardedExport("GetWebCoreFormEx", HWND(nullptr), [&] {
    return webcore::GetWebCoreFormEx(bUseIE != 0, userContext, handler);
  });
}
// The host's main thread; its messages keep flowing while the GET runs.
int __stdcall UrlRequest(const char* url, int timeoutMs, std::string* result) {
  return corvane::GuardedExport("UrlRequest", 0,
                                [&] { return cache::UrlRequest(url, timeoutMs, result); });
}
// Any thread: the host's notification thread calls it.
int __stdcall CallRegisterFun(const char* name, IJsCallerInf* args) {
  return corvane::GuardedExport("CallRegisterFun", 0,
                                [&] { return bridge::CallRegisterFun(name ? name : "", args); });
}
// Any thread: the host's worker threads call it.
corvane::DBool __stdcall CallRegisterFunSim(const char* name, IJsCallerInf* args) {
  return corvane::GuardedExport("CallRegisterFunSim", corvane::DBool(0), [&] {
    return corvane::DBool(webcore::CallRegisterFunSim(name ? name : "", args) ? 1 : 0);
  });
}
// The library's own plug-in entry points (a `native` URL naming the library's file).
corvane::DBool __stdcall NativeLoadResource(IWebContext* context, IWebRequest* request,
                                            IWebResponse* response, corvane::DBool* freeModule) {
  return corvane::GuardedExport("NativeLoadResource", corvane::DBool(0), [&] {
    return native::OwnLoadResource(context, request, response, freeModule);
  });
}
corvane::DBool __stdcall NativeResourceRequire(IWebContext* context, IWebRequest* request,
                                               IWebResponse* response) {
  return corvane::GuardedExport("NativeResourceRequire", corvane::DBool(0), [&] {
    return native::OwnResourceRequire(context, request, response);
  });
}
}
