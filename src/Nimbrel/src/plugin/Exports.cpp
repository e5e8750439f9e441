// The plug-in's two entry points. The host calls them on its engine's I/O thread, one request at
// a time; the handler itself runs on the main thread through the context's Invoke while the I/O
// thread waits. Both are boundaries: nothing escapes, every failure becomes an answer.
#include <string>

#include "ClientScript.h"
#include "MainInvoke.h"
#include "NativeLog.h"
#include "PluginLifetime.h"
#include "Text/Utf.h"
#include "WebCallRegistry.h"
#include "Win/Ansi.h"
#include "Win/BoundaryGuard.h"
#include "Win/ModulePath.h"

namespace nimbrel::plugin {
namespace {

// Method names are looked up as single-byte text of at most this many characters.
constexpr size_t kMethodNameChars = 255;

constexpr wchar_t kClientResourceName[] = L"NativeRequire";
constexpr wchar_t kClientResourceType[] = L"js";

// One request's hand-over to the main thread (on the I/O thread's stack while it waits).
struct TRequestInvokeRec {
  WebObject* object;
  const MethodRow* method;
  IWebContext* context;
  IWebRequest* request;
  IWebResponse* response;
  std::wstring methodText;
};

// The invoke step, on the thread the host chose. A handler's exception becomes the answer
// "[<method>]<message>"; nothing passes on to the host.
void InvokeHandler(void* data) {
  auto& rec = *static_cast<TRequestInvokeRec*>(data);
  try {
    WireMainThread();
    HandlerCall call(*rec.method, rec.methodText, rec.context, rec.request, rec.response);
    rec.method->handler(*rec.object, call);
  } catch (...) {
    AnswerError(rec.response, L"[" + rec.methodText + L"]" + CurrentExceptionText());
  }
}

// The client script resource as text, or false when the module has none.
bool LoadClientScript(HMODULE module, std::wstring& script) {
  HRSRC found = ::FindResourceW(module, kClientResourceName, kClientResourceType);
  HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  const char* bytes = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
  if (!bytes) return false;
  std::string_view data(bytes, ::SizeofResource(module, found));
  if (data.substr(0, 3) == "\xEF\xBB\xBF") {
    script = text::Utf8ToWide(data.substr(3));
  } else {
    script = win::AnsiToWide(data);
  }
  return true;
}

WebBool LoadResource(IWebContext* context, IWebRequest* request, IWebResponse* response,
                     WebBool* freeModule) {
  if (freeModule) *freeModule = 0;
  NativeLogBatch log;
  try {
    WirePluginClasses();
    const std::wstring method = GetMethod(request);
    const std::wstring subPath = GetSubPath(request);
    log.AddW(L"NativeLoadResource In = " + method + L" Request.SubPath = " + subPath);
    int position = -1;
    TWebCallInfo* info = FindWebCall(subPath, position);
    if (!info) {
      AnswerStatus(response, 404, L"[" + subPath + L"] not found!");
      return 0;
    }
    std::string ansiMethod = win::WideToAnsi(method);
    if (ansiMethod.size() > kMethodNameChars) ansiMethod.resize(kMethodNameChars);
    const MethodRow* row = info->webClass->FindMethod(ansiMethod);
    if (!row || !row->handler) {
      AnswerStatus(response, 404, L"[" + subPath + L"] not found [" + method + L"] method!");
      return 0;
    }
    log.Add("LMethod = " + std::to_string(reinterpret_cast<uintptr_t>(row->handler)) +
            " iPos = " + std::to_string(position));
    std::unique_ptr<WebObject> perRequest;
    WebObject* object = info->instance.get();
    if (!object) {
      std::unique_ptr<WebObject> made = info->webClass->Create();
      object = made.get();
      if (info->keepInstance) {
        info->instance = std::move(made);
      } else {
        perRequest = std::move(made);
      }
    }
    TRequestInvokeRec rec{object, row, context, request, response, method};
    log.Add(info->async ? "MainInvoke in LInfo.Async = -1" : "MainInvoke in LInfo.Async = 0");
    MainInvoke(context, &InvokeHandler, &rec, !info->async, &log);
    log.Add("MainInvoke Out ");
    try {
      perRequest.reset();
    } catch (...) {
      log.Add("NativeLoadResource ERR: LObject.Free ");
    }
    if (freeModule) *freeModule = 0;
    return 1;
  } catch (...) {
    const std::wstring message = CurrentExceptionText();
    log.AddW(L"NativeLoadResource ERR: " + message);
    AnswerError(response, message);
    if (freeModule) *freeModule = 0;
    return 0;
  }
}

WebBool ResourceRequire(IWebRequest* request, IWebResponse* response) {
  try {
    HMODULE module = win::ModuleOfAddress(reinterpret_cast<const void*>(&LoadClientScript));
    if (!module) return 0;
    std::wstring script;
    if (!LoadClientScript(module, script)) {
      AnswerStatus(response, 404,
                   std::wstring(L"resource [") + kClientResourceName + L".js] not found!");
      return 0;
    }
    script = WithModuleUrl(script, GetUrl(request));
    web::Bstr text(script);
    web::Bstr mime(L"application/javascript");
    auto body = GetBody(response);
    Check(body->SetS(text.get()));
    Check(response->SetMimeType(mime.get()));
    Check(response->OK(nullptr));
    return 1;
  } catch (...) {
    AnswerError(response, CurrentExceptionText());
    return 0;
  }
}

}  // namespace
}  // namespace nimbrel::plugin

extern "C" {

// Every page call except "nrequire". *FreeModule is always cleared: the plug-in stays loaded.
WebBool STDMETHODCALLTYPE NativeLoadResource(IWebContext* Context, IWebRequest* Request,
                                             IWebResponse* Response, WebBool* FreeModule) {
  if (FreeModule) *FreeModule = 0;
  return win::Guarded("NativeLoadResource", WebBool(0), [&] {
    return nimbrel::plugin::LoadResource(Context, Request, Response, FreeModule);
  });
}

// "nrequire": the page-side client script with the first "%url%" replaced by the request's URL.
WebBool STDMETHODCALLTYPE NativeResourceRequire(IWebContext*, IWebRequest* Request,
                                                IWebResponse* Response) {
  return win::Guarded("NativeResourceRequire", WebBool(0),
                      [&] { return nimbrel::plugin::ResourceRequire(Request, Response); });
}

}  // extern "C"
