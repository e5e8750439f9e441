#include "native/OwnEntryPoints.h"

#include <windows.h>

#include "Win/ModulePath.h"

namespace native {
namespace {

// What a failed call of the host left: the error text goes to the response as the plug-in's
// own error answer.
void AnswerError(IWebResponse* response, HRESULT hr) {
  web::Bstr text(web::TakeErrorText(hr));
  response->Error(text.get());
}

}  // namespace

WebBool OwnLoadResource(IWebContext*, IWebRequest* request, IWebResponse* response,
                        WebBool* freeModule) {
  if (freeModule) *freeModule = 0;
  if (!request || !response) return 0;
  web::Bstr subPath;
  HRESULT hr = request->GetSubPath(subPath.put());
  if (FAILED(hr)) {
    AnswerError(response, hr);
    return 0;
  }
  // No class is registered here: every sub-path is unknown.
  TWebVarRec arg{};
  arg.VType = vtWideString;
  arg.VWideString = subPath.get();
  web::Bstr format(L"[%s] not found!");
  hr = response->UpdateFmt(404, format.get(), &arg, 0);
  if (FAILED(hr)) AnswerError(response, hr);
  return 0;
}

WebBool OwnResourceRequire(IWebContext*, IWebRequest*, IWebResponse* response) {
  if (!response) return 0;
  static const int kInThisModule = 0;
  const HMODULE self = win::ModuleOfAddress(&kInThisModule);
  if (!self) return 0;
  if (!FindResourceW(self, L"NativeRequire", L"js")) {
    web::Bstr text(L"resource [NativeRequire.js] not found!");
    const HRESULT hr = response->Update(404, text.get());
    if (FAILED(hr)) AnswerError(response, hr);
  }
  return 0;
}

}  // namespace native
