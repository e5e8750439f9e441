// The render side's host inside the browser process: calls go to the browser objects directly
// and callbacks for the application are queued for the UI thread.
#include <atomic>

#include "BrowserImpl.h"
#include "Engine.h"
#include "RenderSide.h"

namespace standin {
namespace {

// The casts are unchecked: a browser or frame passed in must be one of the engine's own objects.
// The result is a bare pointer, so code that queues a task stores it in a counted reference first.
BrowserImpl* AsImpl(const CefRefPtr<CefBrowser>& b) { return static_cast<BrowserImpl*>(b.get()); }
FrameImpl* AsImpl(const CefRefPtr<CefFrame>& f) { return static_cast<FrameImpl*>(f.get()); }

// The answer of a JS dialog; a callback dropped unanswered counts as cancel.
class DialogCallback : public CefJSDialogCallback {
 public:
  explicit DialogCallback(std::function<void(bool, std::wstring)> answer)
      : answer_(std::move(answer)) {}
  // Runs when the last reference goes, for example when the client returns true from OnJSDialog
  // without keeping the callback. After an earlier answer the call does nothing, so the script
  // side gets exactly one answer.
  ~DialogCallback() override { Continue(false, CefString()); }
  void Continue(bool success, const CefString& user_input) override {
    // The exchange makes the first caller win even when two threads answer at the same time; later
    // calls return without touching answer_.
    if (done_.exchange(true)) return;
    answer_(success, user_input.ToWString());
  }

 private:
  std::function<void(bool, std::wstring)> answer_;
  std::atomic<bool> done_{false};
  IMPLEMENT_REFCOUNTING(DialogCallback)
};

// Forwards in two ways: notifications that lead to client callbacks are posted to the UI thread,
// while Closed, Popup, CloseBrowser, the load and the script record are called at once on the
// calling thread. The object has no state, so one instance serves all browsers.
class Local : public RenderHost {
 public:
  bool BrowserClosed(CefRefPtr<CefBrowser> browser) override { return AsImpl(browser)->Closed(); }
  void TitleChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                    const std::wstring& title) override {
    CefRefPtr<BrowserImpl> b = AsImpl(browser);
    CefRefPtr<FrameImpl> f = AsImpl(frame);
    // The task holds references to the browser and frame, which keeps both alive until it has run,
    // whatever the render side drops in the meantime.
    Engine::Get().PostUi([b, f, title] { b->TitleChanged(f, title); });
  }
  void DocumentLoaded(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int seq,
                      int status) override {
    CefRefPtr<BrowserImpl> b = AsImpl(browser);
    CefRefPtr<FrameImpl> f = AsImpl(frame);
    Engine::Get().PostUi([b, f, seq, status] { b->DocumentLoaded(f, seq, status); });
  }
  void LoadChildFrame(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> parent,
                      const std::wstring& name, const std::wstring& url) override {
    CefRefPtr<BrowserImpl> b = AsImpl(browser);
    CefRefPtr<FrameImpl> p = AsImpl(parent);
    Engine::Get().PostUi([b, p, name, url] { b->LoadChildFrame(p, name, url); });
  }
  void Fetch(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
             CefRefPtr<CefRequest> request, LoadDone done) override {
    StartLoad(browser, frame, request, std::move(done));
  }
  void Dialog(CefRefPtr<CefBrowser> browser, const std::wstring& origin, cef_jsdialog_type_t type,
              const std::wstring& message, const std::wstring& def,
              std::function<void(bool, std::wstring)> answer) override {
    CefRefPtr<BrowserImpl> b = AsImpl(browser);
    // Wrapped before posting, so the answer is given even if the task is destroyed without
    // running: the callback's destructor then answers false.
    CefRefPtr<CefJSDialogCallback> cb = new DialogCallback(std::move(answer));
    Engine::Get().PostUi([b, origin, type, message, def, cb] {
      bool suppress = false;
      auto h = b->Dialogs();
      // A true result means the client answers through cb, now or later. With no handler or a
      // false result the code falls through: an alert with suppress unset answers true, while a
      // confirm, or an alert with suppress set, answers false.
      if (h && h->OnJSDialog(b.get(), origin, L"", type, message, def, cb, suppress)) return;
      // Not handled: the stand-in shows nothing; an alert counts as acknowledged.
      cb->Continue(type == JSDIALOGTYPE_ALERT && !suppress, def);
    });
  }
  void Popup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const std::wstring& url,
             const std::wstring& name) override {
    AsImpl(browser)->Popup(AsImpl(frame), url, name);
  }
  void Close(CefRefPtr<CefBrowser> browser) override { AsImpl(browser)->CloseBrowser(false); }
  void Console(CefRefPtr<CefBrowser> browser, const std::wstring& message,
               const std::wstring& source) override {
    CefRefPtr<BrowserImpl> b = AsImpl(browser);
    Engine::Get().PostUi([b, message, source] {
      // Checked when the task runs, not when it is posted, since the browser may close in between.
      // The text goes into the view before the source is tested, so document.write output is shown
      // but does not reach OnConsoleMessage.
      if (b->Closed()) return;
      b->View().Append(b->GetWindowHandle(), message);
      if (source == kDocumentWriteSource) return;  // page text, not a console message
      if (auto d = b->Display()) d->OnConsoleMessage(b.get(), message, source, 0);
    });
  }
  void Record(const std::wstring& script) override {
    Engine::Get().WithRecords([&](Records& r) { r.executedScripts.push_back(script); });
  }
  bool Stopping() override { return Engine::Get().Stopping(); }
};

}  // namespace

RenderHost& LocalRenderHost() {
  // Built on the first call, which C++ makes safe from several threads, and kept until the process
  // ends, so callers may hold on to the reference.
  static Local host;
  return host;
}

}  // namespace standin
