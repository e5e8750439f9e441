// A page-method call with an empty answer, from page script through the plug-in's client
// (ajax.js, the framework's `native` scheme, the class registry and handler table, the hand-off
// to the main thread, the day log), as a ratio to a bare synchronous XMLHttpRequest to the same
// scheme answered by a bare test plug-in, both measured in this run in the stand-in engine: the
// median of the ratios of pairs of runs made one after the other (so that a change of the
// machine's load between runs weighs little), with the lowest and highest pair.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Win/Handle.h"
#include "common/AlternatingRuns.h"
#include "engine/CefApp.h"
#include "engine/CefClient.h"
#include "enginepage/PageObjects.h"
#include "engine/CefLibrary.h"
#include "engine/CefStandinControl.h"
#include "native/MainThreadWnd.h"
#include "native/WebNativeScheme.h"
#include "support/StandinEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCallsPerRun = 400;
constexpr int kRuns = 9;  // of each kind, alternating

// The full path of the build's bin folder (beside the bench folder), with a trailing backslash.
std::wstring BinFolder() {
  wchar_t full[MAX_PATH];
  GetFullPathNameW((bench::ExeFolder() + L"..\\bin\\").c_str(), MAX_PATH, full, nullptr);
  return full;
}

// "native://<drive>//<path with slashes>" for a local file.
std::wstring NativeUrl(const std::wstring& path) {
  std::wstring rest = path.substr(2);
  std::replace(rest.begin(), rest.end(), L'\\', L'/');
  return L"native://" + path.substr(0, 1) + L"/" + rest;
}

std::string ReadAll(const std::wstring& path) {
  win::UniqueFile f(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  std::string bytes;
  char buf[65536];
  DWORD n = 0;
  while (f && ReadFile(f.get(), buf, sizeof buf, &n, nullptr) && n > 0) bytes.append(buf, n);
  return bytes;
}

class StaticHandler : public CefResourceHandler {
 public:
  StaticHandler(std::string body, std::string mime)
      : body_(std::move(body)), mime_(std::move(mime)) {}
  bool ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback> callback) override {
    callback->Continue();
    return true;
  }
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& length, CefString&) override {
    response->SetStatus(200);
    response->SetMimeType(mime_);
    length = int64(body_.size());
  }
  bool ReadResponse(void* out, int want, int& read, CefRefPtr<CefCallback>) override {
    read = int(std::min<size_t>(size_t(want), body_.size() - offset_));
    if (read <= 0) return false;
    memcpy(out, body_.data() + offset_, size_t(read));
    offset_ += size_t(read);
    return true;
  }
  void Cancel() override {}

 private:
  std::string body_, mime_;
  size_t offset_ = 0;
  IMPLEMENT_REFCOUNTING(StaticHandler)
};

// The page and "ajax.js" under "page://site/".
class PageFactory : public CefSchemeHandlerFactory {
 public:
  explicit PageFactory(std::string ajax) : ajax_(std::move(ajax)) {}
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                       CefRefPtr<CefRequest> request) override {
    if (request->GetURL().ToString().find("ajax.js") != std::string::npos) {
      return new StaticHandler(ajax_, "application/javascript");
    }
    return new StaticHandler("<html><script src=\"ajax.js\"></script></html>", "text/html");
  }

 private:
  std::string ajax_;
  IMPLEMENT_REFCOUNTING(PageFactory)
};

}  // namespace

int main() {
  bench::StandinEngine engine("nimbrel_bench");
  if (!engine.Started()) return 1;
  native::MakeMainThreadWindow();
  native::RegisterNativeSchemeFactory();
  const std::wstring bin = BinFolder();
  const std::string ajax = ReadAll(bin + L"public\\ajax.js");
  if (ajax.empty()) {
    std::printf("public\\ajax.js not found beside the tests\n");
    return 1;
  }
  CefRegisterSchemeHandlerFactory("page", "", new PageFactory(ajax));
  CefRefPtr<enginepage::PageClient> client = new enginepage::PageClient;
  CefWindowInfo info;
  info.SetAsPopup(nullptr, "bench");
  info.style &= ~WS_VISIBLE;
  CefBrowserHost::CreateBrowser(info, client.get(), "page://site/index.html", CefBrowserSettings{});
  bench::Pump([&] { return client->loaded != nullptr; });
  CefStandinControl* control = FindStandinControl();

  auto eval = [&](const std::wstring& code) {
    CefRefPtr<enginepage::PageResult> r = new enginepage::PageResult;
    control->EvalInFrame(client->loaded->GetIdentifier(), 0, code, r.get());
    bench::Pump([&] { return r->done; });
    return r->text;
  };
  const std::wstring n = std::to_wstring(kCallsPerRun);
  eval(L"var n = nrequire('" + NativeUrl(bin + L"Nimbrel.dll") +
       L"');"
       L"var bare = '" +
       NativeUrl(bin + L"nimbrel_typed_plugin.dll") +
       L"/kinds'; var A = Ajax(bare); var M = Ajax('" + NativeUrl(bin + L"Nimbrel.dll") +
       L"/methods'); for (var k = 0; k < 400; k++) { try { M.requestSync('SetDebugMode', '', "
       L"{mode: false}); M.requestSync('NoSuchX', '', {}); } catch (e) {} }");
  // Each run answers how many calls completed as expected and the milliseconds they took.
  const std::wstring clientRun =
      L"var ok = 0, t0 = Date.now(); for (var i = 0; i < " + n +
      L"; i++) { A.requestSync('Empty', '', {mode: true}); ok++; }"
      L" var ms = Date.now() - t0; (n.debugMode === false ? ok : -1) + ' ' + ms";
  const std::wstring bareRun =
      L"var ok = 0, t0 = Date.now(); for (var i = 0; i < " + n +
      L"; i++) { var x = new XMLHttpRequest(); x.open('Empty', bare, false); x.send('');"
      L" if (x.status == 200) ok++; } var ms = Date.now() - t0; ok + ' ' + ms";

  auto run = [&](const std::wstring& code, double& msOut) {
    const std::string text = eval(code);
    int ok = -1;
    double ms = 0;
    if (std::sscanf(text.c_str(), "%d %lf", &ok, &ms) != 2 || ok != kCallsPerRun) {
      std::printf("a run did not complete its calls: %s\n", text.c_str());
      return false;
    }
    msOut = ms;
    return true;
  };
  double warm = 0;
  if (!run(clientRun, warm) || !run(bareRun, warm)) return 1;  // warm-up (loads both modules)

  std::vector<double> clientMs, bareMs, ratios;
  for (int i = 0; i < kRuns; ++i) {
    double a = 0, b = 0;
    if (!run(clientRun, a) || !run(bareRun, b)) return 1;
    clientMs.push_back(a);
    bareMs.push_back(b);
    ratios.push_back(a / std::max(b, 0.001));
  }
  const double perClient = bench::SpreadOf(clientMs).median * 1000.0 / kCallsPerRun;
  const double perBare = bench::SpreadOf(bareMs).median * 1000.0 / kCallsPerRun;
  const bench::Spread ratio = bench::SpreadOf(ratios);
  std::printf(
      "page-method call through the client: %.2f x a bare synchronous XHR to the native scheme "
      "(median of %d alternating pairs of runs, min-max %.2f-%.2f; medians %.0f us vs %.0f us "
      "per call)\n",
      ratio.median, kRuns, ratio.min, ratio.max, perClient, perBare);

  client->loaded = nullptr;
  native::ShutdownNativeScheme();
  native::FreeMainThreadWindow();
  return 0;
}
