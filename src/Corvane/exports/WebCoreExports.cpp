// Exports of the web core: web-core forms, page functions, URL requests and the plug-in
// entry points of the framework's own module.
#include "LibraryMain.h"
#include "bridge/CallBack.h"
#include "corvane/CorvaneApi.h"
#include "native/OwnEntryPoints.h"

extern "C" {
HWND __stdcall GetWebCoreFormEx(HWND, void*, corvane::DBool, const char*,
                                corvane::TProcWebBrowserEventEx, IControlParamsInf*) {
  return nullptr;
}
int __stdcall UrlRequest(const char*, int, std::string*) { return 0; }
// Any thread: the host's notification thread calls it.
int __stdcall CallRegisterFun(const char* name, IJsCallerInf* args) {
  return corvane::GuardedExport("CallRegisterFun", 0,
                                [&] { return bridge::CallRegisterFun(name ? name : "", args); });
}
corvane::DBool __stdcall CallRegisterFunSim(const char*, IJsCallerInf*) { return 0; }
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
