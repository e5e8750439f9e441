// Round trip of external.SyncCallFun from page script to a host handler that answers at once
// (render thread -> browser side routing on the main thread -> reply block -> render thread),
// as a ratio to a bare event signal-and-wait round trip between two threads, both measured in
// this run, alternately. The thread render mode runs in this process; the sub-process mode in a
// copy of this program in a folder with the engine's sub-process program and the library.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "CefApp.h"
#include "CefResourceHandler.h"
#include "LibraryMain.h"
#include "Win/Handle.h"
#include "../support/EventRoundTrip.h"
#include "engine/CefStartup.h"
#include "shell/Quillon.h"
#include "windows/CreateWebCorForm.h"
#include "windows/MainForm.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCalls = 150;
constexpr int kRounds = 600;
constexpr int kPairs = 11;

const char kPage[] = R"(<title>bench</title><script>
var runs = 0;
Quillon.Set("bench", "ok");
function batch(n) {
  var ok = 0;
  for (var i = 0; i < n; i++) if (external.SyncCallFun("bench.echo", i) == "ok") ok++;
  document.title = "done " + ok + " " + (++runs);
}
function builtins(n) {
  var ok = 0;
  for (var i = 0; i < n; i++) if (Quillon.Get("bench") == "ok") ok++;
  document.title = "done " + ok + " " + (++runs);
}
</script>)";

class PageHandler : public CefResourceHandler {
 public:
  bool ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback> callback) override {
    callback->Continue();
    return true;
  }
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& length, CefString&) override {
    response->SetStatus(200);
    response->SetMimeType("text/html");
    length = int64(sizeof kPage - 1);
  }
  bool ReadResponse(void* out, int want, int& read, CefRefPtr<CefCallback>) override {
    const int left = int(sizeof kPage - 1) - offset_;
    if (left <= 0) return false;
    read = std::min(want, left);
    memcpy(out, kPage + offset_, size_t(read));
    offset_ += read;
    return true;
  }
  void Cancel() override {}

 private:
  int offset_ = 0;
  IMPLEMENT_REFCOUNTING(PageHandler)
};

class PageFactory : public CefSchemeHandlerFactory {
 public:
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                       CefRefPtr<CefRequest>) override {
    return new PageHandler;
  }
  IMPLEMENT_REFCOUNTING(PageFactory)
};

// The host program's side: answers every synchronous call at once, remembers the last title.
struct BenchHost {
  std::string title;
  void OnEvent(HWND, void*, int type, const char*, IAppContext* context) {
    if (type == 10) {
      IJsCallerInf* caller = nullptr;
      context->JsCaller(&caller);
      caller->SetRetData("ok");
      caller->Release();
    } else if (type == 1) {
      IControlParamsInf* params = nullptr;
      context->ControlParams(&params);
      title = params->GetParamValue("Text");
      params->Release();
    }
  }
};

template <class F>
bool Pump(F done, DWORD limitMs = 60000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > limitMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  return true;
}

std::wstring ExeFolder() {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring dir(exe);
  return dir.substr(0, dir.rfind(L'\\') + 1);
}

// Measures in this process; prints "<mode> ratio median min-max, call median ns, event median ns".
int Measure(const char* mode) {
  corvane::WireLibrary();
  TQuillon& q = GetQuillon();
  q.ControlParams.Browser.SaveCookies = false;
  if (!TCefEngine::Instance().InitCefCore(q)) {
    std::printf("%s: the engine did not start\n", mode);
    return 1;
  }
  CefRegisterSchemeHandlerFactory("bench", "", new PageFactory);
  BenchHost host;
  TMainForm* form =
      CreateWebCorForm(nullptr, nullptr, false, "bench://site/page.html",
                       corvane::MakeEventHandler<BenchHost, &BenchHost::OnEvent>(&host), nullptr);
  if (!form || !Pump([&] { return host.title == "bench"; })) {
    std::printf("%s: the page did not load\n", mode);
    return 1;
  }
  IBrowserFrame* frame = form->getCurrentCef(false);
  int runs = 0;
  auto batch = [&](const char* function, int n) {
    const std::string expected = "done " + std::to_string(n) + " " + std::to_string(++runs);
    auto start = Clock::now();
    frame->ExecuteScript(std::string(function) + "(" + std::to_string(n) + ");");
    const bool done = Pump([&] {
      return host.title.rfind("done ", 0) == 0 && host.title.size() >= expected.size() &&
             host.title == expected;
    });
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    return done ? ns / n : -1.0;
  };
  batch("batch", 50);  // warm-up
  batch("builtins", 50);
  std::vector<double> ratios, builtinRatios, calls, events;
  for (int i = 0; i < kPairs; ++i) {
    const double ev = bench::EventRoundTripNs(kRounds);
    const double call = batch("batch", kCalls);
    const double builtin = batch("builtins", kCalls);
    if (call < 0 || builtin < 0) {
      std::printf("%s: a batch did not answer every call (title \"%s\")\n", mode,
                  host.title.c_str());
      return 1;
    }
    events.push_back(ev);
    calls.push_back(call);
    ratios.push_back(call / ev);
    builtinRatios.push_back(builtin / ev);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf(
      "%-10s SyncCallFun round trip / event round trip: median %.2f (min %.2f, max %.2f); "
      "call %.0f ns, event %.0f ns (medians, %d pairs of %d calls / %d events)\n",
      mode, median(ratios), *std::min_element(ratios.begin(), ratios.end()),
      *std::max_element(ratios.begin(), ratios.end()), median(calls), median(events), kPairs,
      kCalls, kRounds);
  std::printf(
      "%-10s Quillon.Get round trip (routed in the library, no host handler, no log line) / "
      "event round trip: median %.2f (min %.2f, max %.2f)\n",
      mode, median(builtinRatios), *std::min_element(builtinRatios.begin(), builtinRatios.end()),
      *std::max_element(builtinRatios.begin(), builtinRatios.end()));
  TCefEngine::Instance().Shutdown();
  return 0;
}

// Lays out a folder with the sub-process program and runs this program there.
int RunSubProcessMode() {
  const std::wstring bench = ExeFolder();
  const std::wstring dir = bench + L"bridge_subprocess\\";
  CreateDirectoryW(dir.c_str(), nullptr);
  CreateDirectoryW((dir + L"CefLib").c_str(), nullptr);
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  const std::wstring bin = bench + L"..\\bin\\";
  bool ok =
      CopyFileW(exe, (dir + L"bridge_bench.exe").c_str(), FALSE) &&
      CopyFileW((bench + L"CefLib\\libcef.dll").c_str(), (dir + L"CefLib\\libcef.dll").c_str(),
                FALSE) &&
      CopyFileW((bin + L"Corvane.dll").c_str(), (dir + L"Corvane.dll").c_str(), FALSE) &&
      CopyFileW((bin + L"fakes\\AppSubProc.exe").c_str(), (dir + L"AppSubProc.exe").c_str(), FALSE);
  if (!ok) {
    std::printf("sub-process mode: the folder could not be laid out\n");
    return 1;
  }
  std::fflush(stdout);
  std::wstring cmd = L"\"" + dir + L"bridge_bench.exe\" --subprocess-mode";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
    return 1;
  win::UniqueHandle process(pi.hProcess), thread(pi.hThread);
  WaitForSingleObject(process.get(), 300000);
  DWORD code = 1;
  GetExitCodeProcess(process.get(), &code);
  return int(code);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--subprocess-mode") return Measure("subprocess");
  const int thread = Measure("thread");
  const int sub = RunSubProcessMode();
  return thread || sub;
}
