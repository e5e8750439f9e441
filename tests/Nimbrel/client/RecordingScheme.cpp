/*
 * Sorts requests by their method: "nrequire" is served by the real Nimbrel.dll through ServeHere,
 * and every other method is noted in recorded_ with its header names and answered 200 with an
 * empty body. Factory gives the engine the responder that runs Handle, and Recorded returns a copy
 * taken under the mutex that guards the writes.
 */
#include "RecordingScheme.h"

#include "Text/Utf.h"
#include "support/TestSupport.h"

namespace pluginhost {

CefRefPtr<CefSchemeHandlerFactory> RecordingScheme::Factory() {
  return new engine_test::TestSchemeFactory(engine_test::TestSchemeFactory::RequestResponder(
      [this](CefRefPtr<CefFrame>, CefRefPtr<CefRequest> request) { return Handle(request); }));
}

std::vector<std::pair<std::wstring, std::set<std::wstring>>> RecordingScheme::Recorded() {
  std::lock_guard lock(mutex_);
  return recorded_;
}

engine_test::Answer RecordingScheme::Handle(CefRefPtr<CefRequest> request) {
  const std::wstring url = request->GetURL().ToWString();
  const std::wstring method = request->GetMethod().ToWString();
  if (text::WideEqualsNoCase(method, L"nrequire")) {
    {
      std::lock_guard lock(mutex_);
      // Loaded at the first "nrequire" and kept; while the require entry is empty, the next call
      // tries again. The block ends the lock before the plug-in runs.
      if (!plugin_.require) {
        plugin_ = ExportsOf(::LoadLibraryExW((testing_support::ExeDir() + L"Nimbrel.dll").c_str(),
                                             nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
      }
    }
    auto context = win::MakeComObject<TestContext>(hop_, nullptr);
    auto testRequest = win::MakeComObject<TestRequest>(
        url, method, L"", std::vector<std::pair<std::wstring, std::wstring>>{});
    const Answer a = ServeHere(plugin_, context.Get(), testRequest.Get());
    return {a.status, text::WideToUtf8(a.mimeType), a.body, text::WideToUtf8(a.statusText)};
  }
  CefRequest::HeaderMap map;
  request->GetHeaderMap(map);
  // A set, so a repeated header counts once and arrival order is lost.
  std::set<std::wstring> names;
  for (auto& [key, value] : map) names.insert(key.ToWString());
  std::lock_guard lock(mutex_);
  recorded_.emplace_back(method, names);
  return {200, "", "", "OK"};
}

}  // namespace pluginhost
