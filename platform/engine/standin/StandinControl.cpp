// The test-control interface of the stand-in.
#include "engine/CefStandinControl.h"

#include "BrowserImpl.h"
#include "Engine.h"
#include "RenderChannel.h"
#include "StandinControl.h"

namespace standin {
namespace {

// Adds to what out already holds; the getters below never clear the caller's vector.
void Append(std::vector<CefString>& out, const std::vector<std::wstring>& in) {
  for (auto& s : in) out.push_back(s);
}

// Any nonzero value reads as "1".
std::wstring Flag(int v) { return v ? L"1" : L"0"; }

// Gives a test a view into the running engine and ways to raise events in it. The getters read
// what the engine holds or the Records filled as it works, such as loadedUrls from LoadJob::Begin;
// the Raise calls and EvalInFrame look a browser up by id and do nothing when there is none.
class Control : public CefStandinControl {
 public:
  // One "name=value" line per setting, each ended by a newline, as in "single_process=1". Values
  // are written as they are, without quoting.
  CefString GetSettingsText() override {
    const CefSettings& s = Engine::Get().Settings();
    std::wstring t;
    auto line = [&](const wchar_t* name, const std::wstring& value) {
      t += std::wstring(name) + L"=" + value + L"\n";
    };
    line(L"single_process", Flag(s.single_process));
    line(L"browser_subprocess_path", s.browser_subprocess_path.ToWString());
    line(L"multi_threaded_message_loop", Flag(s.multi_threaded_message_loop));
    line(L"cache_path", s.cache_path.ToWString());
    line(L"persist_session_cookies", Flag(s.persist_session_cookies));
    line(L"user_agent", s.user_agent.ToWString());
    line(L"locale", s.locale.ToWString());
    line(L"log_file", s.log_file.ToWString());
    line(L"remote_debugging_port", std::to_wstring(s.remote_debugging_port));
    line(L"ignore_certificate_errors", Flag(s.ignore_certificate_errors));
    return t;
  }
  CefString GetCommandLineString() override {
    return Engine::Get().CommandLine()->GetCommandLineString();
  }
  void GetCustomSchemes(std::vector<CefString>& out) override {
    // Name, then the standard, local and displayIsolated flags: a standard scheme "app" with the
    // other two off reads "app 1 0 0".
    for (auto& s : Engine::Get().CustomSchemes())
      out.push_back(s.name + L" " + Flag(s.standard) + L" " + Flag(s.local) + L" " +
                    Flag(s.displayIsolated));
  }
  void GetSchemeFactories(std::vector<CefString>& out) override {
    // Scheme and domain joined by a bar; with an empty domain the entry ends in the bar, as in
    // "app|".
    for (auto& f : Engine::Get().Factories()) out.push_back(f.scheme + L"|" + f.domain);
  }
  void GetExtensions(std::vector<CefString>& out) override {
    for (auto& e : Engine::Get().Extensions()) out.push_back(e.name);
  }
  void GetPluginDirectories(std::vector<CefString>& out) override {
    Engine::Get().WithRecords([&](Records& r) { Append(out, r.pluginDirs); });
  }
  void GetLoadedUrls(std::vector<CefString>& out) override {
    Engine::Get().WithRecords([&](Records& r) { Append(out, r.loadedUrls); });
  }
  void GetExecutedScripts(std::vector<CefString>& out) override {
    Engine::Get().WithRecords([&](Records& r) { Append(out, r.executedScripts); });
  }
  CefString GetCookieStoragePath() override {
    return Engine::Get().WithRecords([](Records& r) { return r.cookiePath; });
  }
  bool GetCookiePersistSessionCookies() override {
    return Engine::Get().WithRecords([](Records& r) { return r.cookiePersistSession; });
  }
  int GetCookieFlushCount() override {
    return Engine::Get().WithRecords([](Records& r) { return r.cookieFlushes; });
  }
  void GetFileDialogs(std::vector<CefString>& out) override {
    Engine::Get().WithRecords([&](Records& r) { Append(out, r.fileDialogs); });
  }
  void SetFileDialogAnswer(const std::vector<CefString>& paths) override {
    Engine::Get().WithRecords([&](Records& r) {
      // The new answer replaces the old one; an empty list leaves none.
      r.fileDialogAnswer.clear();
      for (auto& p : paths) r.fileDialogAnswer.push_back(p.ToWString());
    });
  }
  void GetDownloads(std::vector<CefString>& out) override {
    Engine::Get().WithRecords([&](Records& r) { Append(out, r.downloads); });
  }
  int GetPrintCount() override {
    return Engine::Get().WithRecords([](Records& r) { return r.prints; });
  }
  int GetShutdownCount() override {
    return Engine::Get().WithRecords([](Records& r) { return r.shutdowns; });
  }
  void SetShutdownNoteFile(const CefString& path) override {
    Engine::Get().WithRecords([&](Records& r) { r.shutdownNoteFile = path.ToWString(); });
  }

  void RaisePopup(int browserId, const CefString& url, const CefString& frameName) override {
    if (auto b = Engine::Get().FindBrowser(browserId))
      b->Popup(b->MainFrameImpl(), url.ToWString(), frameName.ToWString());
  }
  void RaiseContextMenu(int browserId, int commandId, std::vector<CefString>& labels) override {
    auto b = Engine::Get().FindBrowser(browserId);
    if (!b) return;
    std::vector<std::wstring> shown;
    b->ShowContextMenu(commandId, &shown);
    Append(labels, shown);
  }
  void RaiseDownload(int browserId, const CefString& url, const CefString& suggestedName) override {
    if (auto b = Engine::Get().FindBrowser(browserId))
      b->Download(url.ToWString(), suggestedName.ToWString());
  }
  void RaiseClose(int browserId) override {
    // false asks for an ordinary close, not a forced one.
    if (auto b = Engine::Get().FindBrowser(browserId)) b->CloseBrowser(false);
  }
  void EvalInFrame(int browserId, int64 frameId, const CefString& code,
                   CefRefPtr<CefStringVisitor> visitor) override {
    auto b = Engine::Get().FindBrowser(browserId);
    if (!b || !visitor) return;
    // Frame id 0 stands for the main frame, so a caller need not look up its real id.
    if (frameId == 0) frameId = b->GetMainFrame()->GetIdentifier();
    // The callback holds its own reference to visitor, which keeps it alive until the result has
    // been handed over.
    Engine::Get().Channel().Eval(b, frameId, code.ToWString(),
                                 [visitor](std::wstring result) { visitor->Visit(result); });
  }
};

}  // namespace

CefStandinControl* StandinControl() {
  // Made on the first call and the same object after that; the library owns it, so callers must
  // not delete it.
  static Control control;
  return &control;
}

}  // namespace standin

// Publishes the control for the library's life (see CefStandinControl.h).
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  // Thread notices match neither test and do nothing. The class is removed on detach because
  // Windows does not do so when a DLL unloads, and the stored pointer would then outlive the
  // object.
  if (reason == DLL_PROCESS_ATTACH) {
    WNDCLASSW wc{};
    // Makes the class findable from other modules of the process, not just through this library's
    // instance handle.
    wc.style = CS_GLOBALCLASS;
    // Holds the address of the control object, not of code. A reader takes it from the class data
    // and casts it back; no window of this class may be created, as Windows would call the address
    // as a procedure.
    wc.lpfnWndProc = reinterpret_cast<WNDPROC>(standin::StandinControl());
    wc.hInstance = instance;
    wc.lpszClassName = kStandinControlClass;
    ::RegisterClassW(&wc);
  } else if (reason == DLL_PROCESS_DETACH) {
    ::UnregisterClassW(kStandinControlClass, instance);
  }
  return TRUE;
}
