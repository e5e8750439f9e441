// A bare plug-in of the `native` scheme for the client tests and the benchmark: it answers each
// method with one typed value straight from its entry point, without registry or hand-off.
#include <windows.h>

#include <string>

#include "Web/WebNativeCall.h"

namespace {

void Answer(IWebResponse* response, const std::wstring& method) {
  IWebPostData* body = nullptr;
  if (FAILED(response->GetBody(&body)) || !body) return;
  web::Bstr text(L"a b\u4e2d");
  web::Bstr json(L"{\"a\":[1,2]}");
  if (method == L"Text") body->SetS(text.get());
  if (method == L"Boolean") body->SetB(1);
  if (method == L"Integer") body->SetI(-42);
  if (method == L"Float") body->SetD(2.5);
  if (method == L"DateTime") body->SetDT(45356.5);  // 2024-03-05 12:00:00
  if (method == L"Json") body->SetJSON(json.get());
  body->Release();
  response->OK(nullptr);  // "Empty" and any other method: no value
}

}  // namespace

extern "C" {

WebBool STDMETHODCALLTYPE NativeLoadResource(IWebContext*, IWebRequest* Request,
                                             IWebResponse* Response, WebBool* FreeModule) {
  *FreeModule = 0;
  web::Bstr method;
  if (FAILED(Request->GetMethod(method.put()))) return 0;
  Answer(Response, method.str());
  return 1;
}

}  // extern "C"
