/*
 * Lets the engine fetch plug-in URLs without a server. Factory hands the engine a responder that
 * runs Handle, which cuts the module name and sub-path out of the URL, gets the module's entry
 * points from ModuleExports and runs them through ServeHere with a context and request made for
 * that call. The plug-in's wide-string answer is then converted to the engine's UTF-8 form. The
 * exports, the records and the last context are shared by the engine's calls and the test, so they
 * are read and written under mutex_.
 */
#include "NativeTestScheme.h"

#include "CefBrowser.h"
#include "TestSupport.h"
#include "Text/Utf.h"

namespace nimbrel_test {
namespace {

engine_test::Answer Status(int status, const std::wstring& text) {
  engine_test::Answer a{status, "", "", text::WideToUtf8(text)};
  return a;
}

}  // namespace

CefRefPtr<CefSchemeHandlerFactory> NativeTestScheme::Factory() {
  return new engine_test::TestSchemeFactory(engine_test::TestSchemeFactory::RequestResponder(
      [this](CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request) {
        return Handle(frame, request);
      }));
}

std::vector<std::pair<std::wstring, std::set<std::wstring>>> NativeTestScheme::Recorded() {
  std::lock_guard lock(mutex_);
  return recorded_;
}

ComRef<TestContext> NativeTestScheme::LastContext() {
  std::lock_guard lock(mutex_);
  return last_;
}

PluginExports NativeTestScheme::ModuleExports(const std::wstring& module) {
  std::lock_guard lock(mutex_);
  auto it = modules_.find(module);
  // A failed load is cached too, as empty exports, so a module that was missing once stays missing
  // for this object. The lock spans the load, so concurrent requests load a module once.
  if (it != modules_.end()) return it->second;
  HMODULE handle = ::LoadLibraryExW((testing_support::ExeDir() + module).c_str(), nullptr,
                                    LOAD_WITH_ALTERED_SEARCH_PATH);
  PluginExports exports = handle ? ExportsOf(handle) : PluginExports{};
  modules_[module] = exports;
  return exports;
}

engine_test::Answer NativeTestScheme::Handle(CefRefPtr<CefFrame> frame,
                                             CefRefPtr<CefRequest> request) {
  const std::wstring url = request->GetURL().ToWString();
  const std::wstring method = request->GetMethod().ToWString();
  // "native://public//<module>.dll[/<sub-path>]"
  const size_t dll = url.find(L".dll");
  const size_t slash = url.rfind(L'/', dll);
  if (dll == std::wstring::npos || slash == std::wstring::npos) return Status(404, L"Not found!");
  const std::wstring module = url.substr(slash + 1, dll + 4 - slash - 1);
  const std::wstring subPath = dll + 5 <= url.size() ? url.substr(dll + 5) : L"";

  CefRequest::HeaderMap map;
  request->GetHeaderMap(map);
  std::vector<std::pair<std::wstring, std::wstring>> headers;
  std::set<std::wstring> names;
  for (auto& [key, value] : map) {
    headers.emplace_back(key.ToWString(), value.ToWString());
    names.insert(key.ToWString());
  }
  if (recordOnly && subPath == L"methods") {
    std::lock_guard lock(mutex_);
    recorded_.emplace_back(method, names);
    return Status(200, L"OK");
  }
  auto context = win::MakeComObject<TestContext>(hop_, nullptr);
  context->onScript = [frame](const std::wstring& script) {
    frame->ExecuteJavaScript(script, L"", 0);
  };
  {
    // Published before the plug-in runs, so a test can reach the context during the call. The
    // block must end before ModuleExports, which locks the same non-recursive mutex.
    std::lock_guard lock(mutex_);
    last_ = context;
  }
  const PluginExports exports = ModuleExports(module);
  if (!exports.load) return Status(500, L"server error: plugin [" + module + L"] load failed");
  auto testRequest = win::MakeComObject<TestRequest>(url, method, subPath, std::move(headers));
  const Answer a = ServeHere(exports, context.Get(), testRequest.Get());
  if (a.status == 0) {  // completed by the host, as the framework's scheme does
    return a.result ? Status(200, L"OK")
                    : Status(500, L"server error: plugin [" + module + L"] load resource failed!");
  }
  engine_test::Answer answer = Status(a.status, a.statusText);
  answer.mime = text::WideToUtf8(a.mimeType);
  answer.body = a.body;
  return answer;
}

}  // namespace nimbrel_test
