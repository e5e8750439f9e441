#pragma once
// Drives the stand-in engine for tests: loads bin\standin\libcef.dll, starts the engine with a
// test application, opens browsers in a hidden window and pumps the engine's work on the test's
// own (UI) thread until a condition holds.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/CefApp.h"
#include "engine/CefClient.h"
#include "engine/CefStandinControl.h"

namespace engine_test {

std::string Narrow(const CefString& s);

// Loads the stand-in engine library once, without starting it: the engine's objects (requests,
// responses, messages, values) come from it. True when it is loaded.
bool LoadStandinLibrary();
std::vector<std::string> Texts(const std::vector<CefString>& v);

// The application: hooks are optional functions set by a test before the engine starts.
class TestApp : public CefApp, public CefRenderProcessHandler {
 public:
  std::function<void(CefRefPtr<CefCommandLine>)> onCommandLine;
  std::function<void(CefRefPtr<CefSchemeRegistrar>)> onSchemes;
  std::function<void()> onWebKitInitialized;  // render thread
  std::function<void(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context>)>
      onContextCreated;
  std::function<bool(CefRefPtr<CefBrowser>, CefRefPtr<CefProcessMessage>)>
      onRenderMessage;                    // render thread
  std::vector<std::string> renderEvents;  // render thread writes, read after the engine stopped
  std::mutex m;

  void OnBeforeCommandLineProcessing(const CefString&, CefRefPtr<CefCommandLine> cl) override {
    if (onCommandLine) onCommandLine(cl);
  }
  void OnRegisterCustomSchemes(CefRefPtr<CefSchemeRegistrar> r) override {
    if (onSchemes) onSchemes(r);
  }
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }
  void OnWebKitInitialized() override {
    if (onWebKitInitialized) onWebKitInitialized();
  }
  void OnContextCreated(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f,
                        CefRefPtr<CefV8Context> c) override;
  void OnContextReleased(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                         CefRefPtr<CefV8Context>) override;
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> b, CefProcessId,
                                CefRefPtr<CefProcessMessage> m) override {
    return onRenderMessage && onRenderMessage(b, m);
  }
  IMPLEMENT_REFCOUNTING(TestApp)
};

// Records every browser-side event as text, in arrival order.
class TestClient : public CefClient,
                   public CefDisplayHandler,
                   public CefLoadHandler,
                   public CefLifeSpanHandler,
                   public CefRequestHandler,
                   public CefJSDialogHandler {
 public:
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }

  void OnLoadingStateChange(CefRefPtr<CefBrowser>, bool loading, bool, bool) override;
  void OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& url) override;
  void OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) override;
  void OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>) override;
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int status) override;
  void OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, cef_errorcode_t code,
                   const CefString&, const CefString& url) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> b) override;
  bool DoClose(CefRefPtr<CefBrowser>) override;
  void OnBeforeClose(CefRefPtr<CefBrowser>) override;
  bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& url,
                     const CefString& name, const CefPopupFeatures&, CefWindowInfo&,
                     CefRefPtr<CefClient>&, CefBrowserSettings&, bool*) override;
  bool OnJSDialog(CefRefPtr<CefBrowser>, const CefString&, const CefString&,
                  cef_jsdialog_type_t type, const CefString& message, const CefString& def,
                  CefRefPtr<CefJSDialogCallback> cb, bool&) override;
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefProcessId,
                                CefRefPtr<CefProcessMessage> m) override;

  void Add(std::string e);
  std::vector<std::string> Events();
  bool Has(const std::string& e);
  CefRefPtr<CefBrowser> browser;  // the first created
  bool cancelPopups = true;
  bool handleClose = false;
  std::function<void(cef_jsdialog_type_t, CefRefPtr<CefJSDialogCallback>)> answerDialog;
  std::function<void(CefRefPtr<CefProcessMessage>)> onMessage;

 private:
  std::mutex m_;
  std::vector<std::string> events_;
  IMPLEMENT_REFCOUNTING(TestClient)
};

class PageDriver {
 public:
  explicit PageDriver(CefRefPtr<TestApp> app = nullptr, CefSettings settings = {});
  ~PageDriver();
  PageDriver(const PageDriver&) = delete;
  PageDriver& operator=(const PageDriver&) = delete;

  bool started() const { return started_; }
  CefStandinControl* Control();
  CefRefPtr<TestApp> app() { return app_; }
  // Creates a browser in a hidden window and waits for OnAfterCreated.
  CefRefPtr<CefBrowser> Open(CefRefPtr<TestClient> client, const std::wstring& url);
  // Pumps engine work and window messages until done() or a 15 s guard (a hang ends as a
  // failure, not a wait forever).
  bool PumpUntil(const std::function<bool()>& done);
  // Runs code in the main frame and answers its value as text.
  std::string Eval(CefRefPtr<CefBrowser> browser, const std::wstring& code);

 private:
  CefRefPtr<TestApp> app_;
  bool started_ = false;
  HWND parent_ = nullptr;
};

// A local folder as a file:// URL prefix ("file:///C:/dir/").
std::wstring FileUrlOf(const std::wstring& folder);

}  // namespace engine_test
