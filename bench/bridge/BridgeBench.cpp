// Round trip of external.SyncCallFun from page script to a host handler that answers at once
// (render thread -> browser side routing on the main thread -> reply block -> render thread),
// as a ratio to its floor: an event signal-and-wait round trip between two threads plus the two
// day-log lines that the routing of every such call writes (through the project's own day log,
// which opens and closes the file for each line). Beside it, for comparison with earlier
// figures, the same call and a call routed inside the library (Quillon.Get) against the bare
// round trip, and the same call in a web-core form (routed by its event sink on the router core
// the frames share) against its floor, the call in a browser frame plus the one day-log line that
// the web-core form's event sink writes on receipt of every page message, and against the
// frame's call alone. Each figure is the median of alternating
// runs (common/AlternatingRuns.h), each run checked (every call returned the handler's own answer
// for it, every round trip was answered, the floor's lines reached the day log). The thread render
// mode runs in this process; the sub-process mode in a copy of this program in a folder with the
// engine's sub-process program and the library.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "LibraryMain.h"
#include "Win/DayLog.h"
#include "Win/Handle.h"
#include "Win/Ansi.h"
#include "common/AlternatingRuns.h"
#include "engine/CefApp.h"
#include "engine/CefResourceHandler.h"
#include "engine/CefStartup.h"
#include "shell/Quillon.h"
#include "support/EventRoundTrip.h"
#include "windows/CreateWebCorForm.h"
#include "webcore/FrmBaseWebCore.h"
#include "webcore/WebCoreForms.h"
#include "windows/MainForm.h"

namespace {

// Calls of one run, and event round trips of one baseline run: the ratio is per call.
constexpr int kCalls = 200;
// Many short pairs: their median holds on a loaded machine.
constexpr int kPairs = 15;

// Every call passes its number; the handler answers "ok" + that number, so a call that got
// another call's answer (or none) is not counted.
const char kPage[] = R"(<title>bench</title><script>
var runs = 0;
// A web-core page's Set is accepted without a reply: only the frame's page keeps a value.
if (location.href.indexOf("webcore") < 0) Quillon.Set("bench", "ok");
function batch(n) {
  var ok = 0;
  for (var i = 0; i < n; i++) if (external.SyncCallFun("bench.echo", i) == "ok" + i) ok++;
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
// With `extraLine` set it also writes one day-log line per call, as long as the line a web-core
// form's event sink writes on receipt of each page message.
struct BenchHost {
  std::string title;
  bool extraLine = false;
  int extraLines = 0;
  void OnEvent(HWND, void*, int type, const char*, IAppContext* context) {
    if (type == 10 && extraLine) {
      win::WriteLogMsg("cefBrowserProcessMessageReceived [" + std::to_string(++extraLines) + "] ");
    }
    if (type == 10) {
      IJsCallerInf* caller = nullptr;
      context->JsCaller(&caller);
      const std::string answer = "ok" + std::to_string(caller->GetFunParamAsInteger(0, -1));
      caller->SetRetData(answer.c_str());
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

// Measures in this process and prints the figures of one render mode; false when one was
// refused or the page did not come up.
bool Measure(const std::string& mode) {
  corvane::WireLibrary();
  shell::TQuillon& q = shell::GetQuillon();
  q.ControlParams.Browser.SaveCookies = false;
  if (!engine::TCefEngine::Instance().InitCefCore(q)) {
    std::printf("%s: the engine did not start\n", mode.c_str());
    return false;
  }
  CefRegisterSchemeHandlerFactory("bench", "", new PageFactory);
  BenchHost host;
  windows::TMainForm* form = windows::CreateWebCorForm(
      nullptr, nullptr, false, "bench://site/page.html",
      corvane::MakeEventHandler<BenchHost, &BenchHost::OnEvent>(&host), nullptr);
  if (!form || !Pump([&] { return host.title == "bench"; })) {
    std::printf("%s: the page did not load\n", mode.c_str());
    return false;
  }
  windows::IBrowserFrame* frame = form->getCurrentCef(false);
  webcore::TFrmBaseWebCore* webCore =
      webcore::TFrmBaseWebCore::FromHandle(webcore::GetWebCoreFormEx(
          false, nullptr, corvane::MakeEventHandler<BenchHost, &BenchHost::OnEvent>(&host)));
  if (!webCore) return false;
  host.title.clear();
  webCore->SetUrl("bench://site/page.html?webcore");
  if (!Pump([&] { return host.title == "bench"; })) {
    std::printf("%s: the web-core page did not load\n", mode.c_str());
    return false;
  }
  // A page, the script runner of its host and the runs of its page.
  struct Page {
    std::function<void(const std::string&)> run;
    int runs = 0;
  };
  Page framePage{[&](const std::string& js) { frame->ExecuteScript(js); }};
  Page webCorePage{[&](const std::string& js) { webCore->ExecuteScript(js); }};
  std::string expected;
  // One run of a page function: n calls in one script; its title tells how many came back right.
  auto pageRun = [&](Page& page, const char* function, int n) {
    expected = "done " + std::to_string(n) + " " + std::to_string(++page.runs);
    return bench::TimeIt([&] {
      page.run(std::string(function) + "(" + std::to_string(n) + ");");
      const std::string end = " " + std::to_string(page.runs);
      Pump([&] { return host.title.starts_with("done ") && host.title.ends_with(end); });
    });
  };
  auto pageCheck = [&]() -> std::string {
    return host.title == expected
               ? std::string()
               : "the page ended with \"" + host.title + "\", not \"" + expected + "\"";
  };
  int answered = 0;
  const bench::Side events{nullptr,
                           [&] {
                             double ns = 0;
                             answered = bench::EventRoundTrips(kCalls, &ns);
                             return ns * 1e-9;
                           },
                           [&]() -> std::string {
                             return answered == kCalls
                                        ? std::string()
                                        : std::to_string(answered) + " event round trips answered";
                           }};
  // The floor: the round trip, and the call's two day-log lines written by the answering thread,
  // the first before it answers and the second after, as the routing does.
  const std::wstring replyBlock = L"EVT_SyncCallFun_" + std::to_wstring(GetCurrentProcessId());
  auto firstLine = [](int) {
    return std::wstring(L"cefBrowserProcessMessageReceived  sFunName = bench.echo");
  };
  auto secondLine = [&](int i) {
    return L"结果返回 evName=" + replyBlock + L"#" + std::to_wstring(i + 1) +
           L" sFunName = bench.echo data=ok" + std::to_wstring(i);
  };
  const bench::EchoWork logLines{[&](int i) { win::WriteLogMsgW(firstLine(i)); },
                                 [&](int i) { win::WriteLogMsgW(secondLine(i)); }};
  std::uintmax_t logBefore = 0, logExpected = 0;
  auto dayLogSize = [] {
    SYSTEMTIME now;
    GetLocalTime(&now);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(win::DayLogFileOfToday(L"", now).c_str(), GetFileExInfoStandard,
                              &data))
      return std::uintmax_t(0);
    return std::uintmax_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  };
  const bench::Side floor{
      [&] {
        logBefore = dayLogSize();
        logExpected = 0;
        const SYSTEMTIME any{};
        for (int i = 0; i < kCalls; ++i) {
          logExpected += win::DayLogLine(any, win::WideToAnsi(firstLine(i))).size() +
                         win::DayLogLine(any, win::WideToAnsi(secondLine(i))).size();
        }
      },
      [&] {
        double ns = 0;
        answered = bench::EventRoundTrips(kCalls, &ns, logLines);
        return ns * 1e-9;
      },
      [&]() -> std::string {
        if (answered != kCalls) return std::to_string(answered) + " round trips answered";
        const std::uintmax_t grown = dayLogSize() - logBefore;
        return grown >= logExpected ? std::string()
                                    : "the day log grew by " + std::to_string(grown) +
                                          " bytes, not " + std::to_string(logExpected);
      }};
  const bench::Side syncCalls{nullptr, [&] { return pageRun(framePage, "batch", kCalls); },
                              pageCheck};
  const bench::Side webCoreCalls{nullptr, [&] { return pageRun(webCorePage, "batch", kCalls); },
                                 pageCheck};
  // The web-core call's floor: the frame's call plus the line the web-core form's event sink
  // writes on receipt of each page message.
  const bench::Side syncCallsAndLine{[&] { host.extraLines = 0; },
                                     [&] {
                                       host.extraLine = true;
                                       const double seconds = pageRun(framePage, "batch", kCalls);
                                       host.extraLine = false;
                                       return seconds;
                                     },
                                     [&]() -> std::string {
                                       if (host.extraLines != kCalls)
                                         return std::to_string(host.extraLines) +
                                                " extra day-log lines written";
                                       return pageCheck();
                                     }};
  const bench::Side builtins{nullptr, [&] { return pageRun(framePage, "builtins", kCalls); },
                             pageCheck};
  const std::string calls = std::to_string(kCalls);
  const std::string answeredByHost =
      calls + " calls per run each answered \"ok<n>\" by the host handler, ";
  bool ok = bench::Report("sync call vs floor (" + mode + "): ratio",
                          bench::RunAlternating(kPairs, syncCalls, floor), bench::kTime, "<= 1.5",
                          answeredByHost + calls +
                              " round trips per floor run, each with its two lines in the day log");
  ok &= bench::Report("webcore_sync_call_vs_frame_sync_call_and_log_line[" + mode + "]",
                      bench::RunAlternating(kPairs, webCoreCalls, syncCallsAndLine), bench::kTime,
                      "<= 1.1",
                      answeredByHost +
                          "in a web-core form against a browser frame whose host handler writes "
                          "one day-log line per call (" +
                          calls + " lines per baseline run)");
  ok &= bench::Report("webcore_sync_call_vs_frame_sync_call[" + mode + "]",
                      bench::RunAlternating(kPairs, webCoreCalls, syncCalls), bench::kTime, "",
                      answeredByHost + "in a web-core form against a browser frame");
  ok &= bench::Report("bridge_sync_call_vs_event_round_trip[" + mode + "]",
                      bench::RunAlternating(kPairs, syncCalls, events), bench::kTime, "",
                      answeredByHost + calls + " event round trips per baseline run");
  ok &= bench::Report("bridge_quillon_get_vs_event_round_trip[" + mode + "]",
                      bench::RunAlternating(kPairs, builtins, events), bench::kTime, "",
                      calls +
                          " Quillon.Get calls per run (routed in the library, no host "
                          "handler, no log line) answered \"ok\"");
  engine::TCefEngine::Instance().Shutdown();
  return ok;
}

// Lays out a folder with the sub-process program and runs this program there.
bool RunSubProcessMode() {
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
    return false;
  }
  std::fflush(stdout);
  std::wstring cmd = L"\"" + dir + L"bridge_bench.exe\" --subprocess-mode";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
    return false;
  win::UniqueHandle process(pi.hProcess), thread(pi.hThread);
  WaitForSingleObject(process.get(), 300000);
  DWORD code = 1;
  GetExitCodeProcess(process.get(), &code);
  return code == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--subprocess-mode") return Measure("subprocess") ? 0 : 1;
  const bool thread = Measure("thread");
  const bool sub = RunSubProcessMode();
  return thread && sub ? 0 : 1;
}
