#include "NativeTestScheme.h"

#include <cstring>

#include "CefBrowser.h"
#include "TestSupport.h"
#include "Text/Utf.h"

namespace nimbrel_test {
namespace {

class ContinueTask : public CefTask {
 public:
  explicit ContinueTask(CefRefPtr<CefCallback> cb) : cb_(cb) {}
  void Execute() override { cb_->Continue(); }

 private:
  CefRefPtr<CefCallback> cb_;
  IMPLEMENT_REFCOUNTING(ContinueTask)
};

class NativeTestHandler : public CefResourceHandler {
 public:
  NativeTestHandler(CefRefPtr<NativeTestScheme> scheme, CefRefPtr<CefFrame> frame)
      : scheme_(scheme), frame_(frame) {}
  bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) override {
    answer_ = scheme_->Handle(frame_, request);
    CefPostTask(TID_IO, new ContinueTask(callback));
    return true;
  }
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& length, CefString&) override {
    response->SetStatus(answer_.status == 0 ? 200 : answer_.status);
    response->SetStatusText(answer_.status == 0 ? std::wstring(L"OK") : answer_.statusText);
    response->SetMimeType(answer_.mimeType);
    length = int64(answer_.body.size());
  }
  bool ReadResponse(void* out, int want, int& read, CefRefPtr<CefCallback>) override {
    read = 0;
    if (offset_ >= answer_.body.size()) return false;
    read = int(std::min<size_t>(size_t(want), answer_.body.size() - offset_));
    std::memcpy(out, answer_.body.data() + offset_, size_t(read));
    offset_ += size_t(read);
    return true;
  }
  void Cancel() override {}

 private:
  CefRefPtr<NativeTestScheme> scheme_;
  CefRefPtr<CefFrame> frame_;
  Answer answer_;
  size_t offset_ = 0;
  IMPLEMENT_REFCOUNTING(NativeTestHandler)
};

}  // namespace

std::vector<std::pair<std::wstring, std::set<std::wstring>>> NativeTestScheme::Recorded() {
  std::lock_guard lock(mutex_);
  return recorded_;
}

ComRef<TestContext> NativeTestScheme::LastContext() {
  std::lock_guard lock(mutex_);
  return last_;
}

CefRefPtr<CefResourceHandler> NativeTestScheme::Create(CefRefPtr<CefBrowser>,
                                                       CefRefPtr<CefFrame> frame, const CefString&,
                                                       CefRefPtr<CefRequest>) {
  return new NativeTestHandler(this, frame);
}

PluginExports NativeTestScheme::ModuleExports(const std::wstring& module) {
  std::lock_guard lock(mutex_);
  auto it = modules_.find(module);
  if (it != modules_.end()) return it->second;
  HMODULE handle = ::LoadLibraryExW((testing_support::ExeDir() + module).c_str(), nullptr,
                                    LOAD_WITH_ALTERED_SEARCH_PATH);
  PluginExports exports = handle ? ExportsOf(handle) : PluginExports{};
  modules_[module] = exports;
  return exports;
}

Answer NativeTestScheme::Handle(CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request) {
  const std::wstring url = request->GetURL().ToWString();
  const std::wstring method = request->GetMethod().ToWString();
  // "native://public//<module>.dll[/<sub-path>]"
  const size_t dll = url.find(L".dll");
  const size_t slash = url.rfind(L'/', dll);
  Answer answer;
  if (dll == std::wstring::npos || slash == std::wstring::npos) {
    answer.status = 404;
    answer.statusText = L"Not found!";
    return answer;
  }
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
    answer.status = 200;
    answer.statusText = L"OK";
    return answer;
  }
  auto context = win::MakeComObject<TestContext>(hop_, nullptr);
  context->onScript = [frame](const std::wstring& script) {
    frame->ExecuteJavaScript(script, L"", 0);
  };
  {
    std::lock_guard lock(mutex_);
    last_ = context;
  }
  const PluginExports exports = ModuleExports(module);
  if (!exports.load) {
    answer.status = 500;
    answer.statusText = L"server error: plugin [" + module + L"] load failed";
    return answer;
  }
  auto testRequest = win::MakeComObject<TestRequest>(url, method, subPath, std::move(headers));
  answer = ServeHere(exports, context.Get(), testRequest.Get());
  if (answer.status == 0) {  // completed by the host, as the framework's scheme does
    answer.status = answer.result ? 200 : 500;
    answer.statusText =
        answer.result ? L"OK" : L"server error: plugin [" + module + L"] load resource failed!";
  }
  return answer;
}

}  // namespace nimbrel_test
