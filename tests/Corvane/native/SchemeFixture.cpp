/*
 * Runs a request through the scheme's resource handler on the calling thread and copies status,
 * headers and body into an Answer. The engine library has to be loaded before the request object
 * is created, so Serve loads it first and returns an untouched Answer, with status 0, if that
 * fails. The URL helpers build addresses to pass to Serve.
 */
#include "SchemeFixture.h"

#include "Win/Ansi.h"
#include "platform/engine/PageDriver.h"
#include "native/WebNativeScheme.h"
#include "support/TestSupport.h"

namespace scheme_test {

bool LoadEngineLibrary() { return engine_test::LoadStandinLibrary(); }

Answer Serve(const std::wstring& url, const std::wstring& method,
             const std::multimap<std::wstring, std::wstring>& headers) {
  if (!LoadEngineLibrary()) return {};
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(url);
  request->SetMethod(method);
  CefRequest::HeaderMap map;
  for (auto& [k, v] : headers) map.emplace(k, v);
  request->SetHeaderMap(map);
  CefRefPtr<CefResourceHandler> handler =
      native::CreateNativeSchemeHandler(nullptr, nullptr, request);
  Answer answer;
  // A missing handler or a refused request gives the same status 0 as a failed load.
  if (!handler || !handler->ProcessRequest(request, nullptr)) return answer;
  CefRefPtr<CefResponse> response = CefResponse::Create();
  int64 length = -1;
  CefString redirect;
  handler->GetResponseHeaders(response, length, redirect);
  answer.status = response->GetStatus();
  answer.statusText = response->GetStatusText().ToWString();
  answer.mime = response->GetMimeType().ToWString();
  CefResponse::HeaderMap responseHeaders;
  response->GetHeaderMap(responseHeaders);
  for (auto& [k, v] : responseHeaders) answer.headers.emplace(k.ToWString(), v.ToWString());
  char buf[65536];
  // A length of -1 skips the loop; a read without bytes ends it early instead of spinning.
  while (int64(answer.body.size()) < length) {
    int n = 0;
    handler->ReadResponse(buf, sizeof buf, n, nullptr);
    if (n <= 0) break;
    answer.body.append(buf, n);
  }
  return answer;
}

std::wstring DriveUrl(const std::wstring& path) {
  std::wstring rest = path.substr(2);  // after "X:"
  for (auto& c : rest)
    if (c == L'\\') c = L'/';
  return L"native://" + path.substr(0, 1) + L"/" + rest;
}

std::wstring PluginPath() { return testing_support::ExeDir() + L"native_test_plugin.dll"; }
std::wstring PluginUrl(const std::wstring& subPath) {
  return L"native://public//native_test_plugin.dll/" + subPath;
}
std::string Narrow(const std::wstring& w) { return win::WideToAnsi(w); }

}  // namespace scheme_test
