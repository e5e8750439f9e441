/*
 * Implements the test harness: PageDriver loads and starts the engine, opens browsers under a
 * window of its own and pumps work on the calling thread. TestApp and TestClient turn engine
 * callbacks into text lines that tests compare, each list guarded by a mutex. A test usually calls
 * Open, then PumpUntil with a condition on the recorded events. The engine must be started before
 * a browser is opened, and it is shut down before its library is unloaded.
 */
#include "PageDriver.h"

#include <windows.h>

#include "Text/Utf.h"
#include "engine/CefLibrary.h"
#include "enginepage/PageObjects.h"
#include "support/TestSupport.h"

namespace engine_test {

std::string Narrow(const CefString& s) { return s.ToString(); }

std::vector<std::string> Texts(const std::vector<CefString>& v) {
  std::vector<std::string> out;
  for (auto& s : v) out.push_back(s.ToString());
  return out;
}

void TestApp::OnContextCreated(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f,
                               CefRefPtr<CefV8Context> c) {
  {
    std::lock_guard lock(m);
    renderEvents.push_back("context+ " + Narrow(f->GetURL()) +
                           (CefCurrentlyOn(TID_RENDERER) ? " render" : " other"));
  }
  // Called after the lock is released, so a hook may lock m itself; std::mutex can't be locked
  // twice by one thread.
  if (onContextCreated) onContextCreated(b, f, c);
}

void TestApp::OnContextReleased(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                CefRefPtr<CefV8Context> c) {
  // The context still works while it is being released.
  CefRefPtr<CefV8Value> href;
  CefRefPtr<CefV8Exception> e;
  // The address is asked of the page by script rather than taken from the frame, so a context that
  // no longer runs code is recorded as "<eval failed>".
  std::string url =
      c->Eval("location.href", href, e) ? Narrow(href->GetStringValue()) : "<eval failed>";
  std::lock_guard lock(m);
  renderEvents.push_back("context- " + url);
}

void TestClient::Add(std::string e) {
  std::lock_guard lock(m_);
  events_.push_back(std::move(e));
}
std::vector<std::string> TestClient::Events() {
  std::lock_guard lock(m_);
  return events_;
}
// Compares whole lines, so "loading" doesn't match "loading 0". Events stay in the list, so a line
// from an earlier load still counts when a test waits for a later one.
bool TestClient::Has(const std::string& e) {
  for (auto& x : Events())
    if (x == e) return true;
  return false;
}

void TestClient::OnLoadingStateChange(CefRefPtr<CefBrowser>, bool loading, bool, bool) {
  Add(loading ? "loading 1" : "loading 0");
}
void TestClient::OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> f,
                                 const CefString& url) {
  if (f->IsMain()) Add("address " + Narrow(url));
}
void TestClient::OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) {
  Add("title " + Narrow(title));
}
void TestClient::OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> f) {
  Add(f->IsMain() ? "start" : "start sub " + Narrow(f->GetName()));
}
void TestClient::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> f, int status) {
  Add((f->IsMain() ? "end " : "end sub ") + std::to_string(status));
}
void TestClient::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, cef_errorcode_t code,
                             const CefString&, const CefString& url) {
  Add("error " + std::to_string(int(code)) + " " + Narrow(url));
}
void TestClient::OnAfterCreated(CefRefPtr<CefBrowser> b) {
  // Later browsers that share this client, such as pop-ups, don't replace the first one, which
  // Open waits for and returns.
  if (!browser) browser = b;
  Add(CefCurrentlyOn(TID_UI) ? "created" : "created off-ui");
}
bool TestClient::DoClose(CefRefPtr<CefBrowser>) {
  Add("do-close");
  return handleClose;
}
void TestClient::OnBeforeClose(CefRefPtr<CefBrowser>) { Add("before-close"); }
bool TestClient::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& url,
                               const CefString& name, const CefPopupFeatures&, CefWindowInfo&,
                               CefRefPtr<CefClient>&, CefBrowserSettings&, bool*) {
  Add("popup " + Narrow(url) + " " + Narrow(name) + (CefCurrentlyOn(TID_IO) ? " io" : " not-io"));
  return cancelPopups;
}
bool TestClient::OnJSDialog(CefRefPtr<CefBrowser>, const CefString&, const CefString&,
                            cef_jsdialog_type_t type, const CefString& message, const CefString&,
                            CefRefPtr<CefJSDialogCallback> cb, bool&) {
  Add("dialog " + std::to_string(int(type)) + " " + Narrow(message));
  // Without an answerDialog hook the client reports the dialog as not handled; with one, the hook
  // gets the callback and has to answer through it.
  if (!answerDialog) return false;
  answerDialog(type, cb);
  return true;
}
bool TestClient::OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefProcessId source,
                                          CefRefPtr<CefProcessMessage> m) {
  Add("message " + Narrow(m->GetName()) +
      (source == PID_RENDERER ? " from-renderer" : " from-browser"));
  if (onMessage) onMessage(m);
  return true;
}

// A failed load or start doesn't throw: started_ stays false, so a test must check started()
// before it uses the engine.
PageDriver::PageDriver(CefRefPtr<TestApp> app, CefSettings settings)
    : app_(app ? app : new TestApp) {
  try {
    cef_library::Load(testing_support::ExeDir() + L"standin\\libcef.dll");
  } catch (const cef_library::LoadError&) {
    return;
  }
  CefMainArgs args{GetModuleHandleW(nullptr)};
  // CefExecuteProcess gives -1 in the browser process and an exit code of 0 or more in a
  // sub-process, which must not go on to initialize.
  if (CefExecuteProcess(args, app_) >= 0) return;
  started_ = CefInitialize(args, settings, app_);
  parent_ = CreateWindowExW(0, L"STATIC", L"engine test host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                            nullptr, nullptr, nullptr, nullptr);
}

PageDriver::~PageDriver() {
  // Shutdown comes first because it still needs the library's code and may still have browsers in
  // the parent window.
  if (started_) CefShutdown();
  if (parent_) DestroyWindow(parent_);
  cef_library::Unload();
}

CefStandinControl* PageDriver::Control() { return FindStandinControl(); }

bool LoadStandinLibrary() {
  // The static local runs the load once and keeps its result, so after a failure later calls
  // answer false without trying again.
  static const bool loaded = [] {
    try {
      cef_library::Load(testing_support::ExeDir() + L"standin\\libcef.dll");
      return true;
    } catch (const cef_library::LoadError&) {
      return false;
    }
  }();
  return loaded;
}

CefRefPtr<CefBrowser> PageDriver::Open(CefRefPtr<TestClient> client, const std::wstring& url) {
  CefWindowInfo info;
  info.SetAsChild(parent_, RECT{0, 0, 400, 300});
  CefBrowserSettings settings;
  settings.web_security = STATE_DISABLED;
  if (!CefBrowserHost::CreateBrowser(info, client.get(), url, settings)) return nullptr;
  // The wait's result isn't checked: on a timeout browser is still null, and that null is what the
  // caller gets.
  PumpUntil([&] { return client->browser != nullptr; });
  return client->browser;
}

// Each round does engine work, drains the window messages, does engine work again for whatever
// those messages caused, and only then tests the condition. The condition is tested before the
// time limit, so one that comes true in the last round still succeeds.
bool PageDriver::PumpUntil(const std::function<bool()>& done) {
  DWORD start = GetTickCount();
  for (;;) {
    CefDoMessageLoopWork();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    CefDoMessageLoopWork();
    if (done()) return true;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 gives
    // 0x200, or 512 ms.
    if (GetTickCount() - start > 15000) return false;
    // Sleeps until input arrives, but at most 20 ms, since engine work may become ready without a
    // window message.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

// The result object is filled in while PumpUntil runs, so this blocks the caller for up to the
// guard time and then answers "<timeout>".
std::string PageDriver::Eval(CefRefPtr<CefBrowser> browser, const std::wstring& code) {
  CefRefPtr<enginepage::PageResult> v = new enginepage::PageResult;
  Control()->EvalInFrame(browser->GetIdentifier(), 0, code, v.get());
  if (!PumpUntil([&] { return v->done; })) return "<timeout>";
  return v->text;
}

std::wstring FileUrlOf(const std::wstring& folder) {
  std::wstring u = L"file:///" + folder;
  for (auto& c : u)
    if (c == L'\\') c = L'/';
  return u;
}

}  // namespace engine_test
