/*
 * Puts one engine browser inside a parent window and hands the engine's callbacks on to the owner.
 * The constructor creates the browser synchronously and stores it; the callbacks that serve the
 * owner look for it first and fall back to a default once Detach has cleared it. Two locks split
 * the shared state: m_ guards the owner for callbacks of the engine's I/O thread, browserLock_
 * guards the browser reference for senders on other threads. Close detaches before it closes the
 * browser, so the owner hears nothing of the closing.
 */
#include "frame/ChromiumControl.h"

#include "Win/BoundaryGuard.h"
#include "Win/DayLog.h"
#include "engine/MessageLoopTimer.h"

namespace frame {

TChromium::TChromium(IChromiumEvents* owner, HWND parent, const CefBrowserSettings& settings)
    : owner_(owner) {
  // counted_ remembers that this control raised the timer's count, so Detach lowers it once,
  // however often it is called.
  engine::cef_timer::ClientHandlerCreated();
  counted_ = true;
  RECT rc{};
  ::GetClientRect(parent, &rc);
  CefWindowInfo info;
  info.SetAsChild(parent, rc);
  // Made at once, so the frame can load its URL right away (the engine's after-created event
  // follows later).
  CefRefPtr<CefBrowser> browser =
      CefBrowserHost::CreateBrowserSync(info, this, CefString(), settings);
  std::lock_guard lock(browserLock_);
  browser_ = browser;
  // Records the outcome of the creation only: Close does not reset it, so Created() stays true
  // afterwards.
  created_ = browser != nullptr;
}

TChromium::~TChromium() = default;

void TChromium::Detach() {
  {
    std::lock_guard lock(m_);
    owner_ = nullptr;
  }
  if (counted_) {
    counted_ = false;
    engine::cef_timer::ClientHandlerDestroyed();
  }
}

// Hands out a counted reference copied under the lock, so the browser object outlives a Close that
// runs while the caller is still sending. The result may be null.
CefRefPtr<CefBrowser> TChromium::BrowserForSending() {
  std::lock_guard lock(browserLock_);
  return browser_;
}

void TChromium::Close() {
  Detach();
  CefRefPtr<CefBrowser> browser;
  {
    std::lock_guard lock(browserLock_);
    // Only the hand-over happens under the lock; the engine is called after its release, so
    // BrowserForSending never waits for the closing.
    browser = std::move(browser_);
  }
  // The argument true forces the close, so a page's unload prompt cannot hold it up.
  if (browser && browser->GetHost()) browser->GetHost()->CloseBrowser(true);
}

HWND TChromium::BrowserWindow() const {
  return browser_ && browser_->GetHost() ? browser_->GetHost()->GetWindowHandle() : nullptr;
}

void TChromium::SetBounds(const RECT& r) {
  // Without a browser window nothing is sized. SetWindowPos wants width and height, not edges:
  // {10, 20, 810, 620} becomes 800 by 600 at (10, 20).
  if (HWND w = BrowserWindow())
    ::SetWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TChromium::OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefProcessId,
                                         CefRefPtr<CefProcessMessage> message) {
  return win::Guarded("TChromium.OnProcessMessageReceived", false,
                      [&] { return Owner() && Owner()->OnProcessMessage(message); });
}

bool TChromium::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                              const CefString& target_url, const CefString& target_frame_name,
                              const CefPopupFeatures&, CefWindowInfo&, CefRefPtr<CefClient>&,
                              CefBrowserSettings&, bool*) {
  return win::Guarded("TChromium.OnBeforePopup", true, [&] {
    // Held for the whole call into the owner, not just for reading the pointer. The mutex is not
    // recursive, so the owner must not call Detach or Close from here.
    std::lock_guard lock(m_);
    // True cancels the pop-up, so a detached control opens none.
    return !owner_ || owner_->OnBeforePopup(target_url.ToWString(), target_frame_name.ToWString());
  });
}

void TChromium::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  win::GuardedVoid("TChromium.OnAfterCreated", [&] {
    // IsSame compares the browsers, not the reference objects. An event for another browser, or
    // one met while browser_ is empty, is dropped.
    if (!browser_ || !browser_->IsSame(browser)) return;
    if (Owner()) {
      Owner()->OnAfterCreated(browser);
    } else if (browser->GetHost()) {
      browser->GetHost()->CloseBrowser(true);  // the control went away before its browser came
    }
  });
}

bool TChromium::DoClose(CefRefPtr<CefBrowser>) {
  // False leaves the closing to the engine's standard handling.
  return win::Guarded("TChromium.DoClose", false, [&] { return Owner() && Owner()->DoClose(); });
}

void TChromium::OnBeforeClose(CefRefPtr<CefBrowser>) {
  win::GuardedVoid("TChromium.OnBeforeClose", [] { win::WriteLogMsgW(L"CEF OnBeforeClose"); });
}

void TChromium::OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame) {
  win::GuardedVoid("TChromium.OnLoadStart", [&] {
    if (Owner()) Owner()->OnLoadStart(frame);
  });
}

void TChromium::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int status) {
  win::GuardedVoid("TChromium.OnLoadEnd", [&] {
    if (Owner()) Owner()->OnLoadEnd(browser, frame, status);
  });
}

void TChromium::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, cef_errorcode_t code,
                            const CefString& text, const CefString& failedUrl) {
  win::GuardedVoid("TChromium.OnLoadError", [&] {
    if (Owner()) Owner()->OnLoadError(frame, int(code), text.ToWString(), failedUrl.ToWString());
  });
}

void TChromium::OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame,
                                const CefString& url) {
  win::GuardedVoid("TChromium.OnAddressChange", [&] {
    if (Owner()) Owner()->OnAddressChange(frame, url.ToWString());
  });
}

void TChromium::OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) {
  win::GuardedVoid("TChromium.OnTitleChange", [&] {
    if (Owner()) Owner()->OnTitleChange(title.ToWString());
  });
}

bool TChromium::OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame,
                               CefRefPtr<CefRequest> request, bool) {
  return win::Guarded("TChromium.OnBeforeBrowse", false, [&] {
    // True cancels the navigation, false lets it go on.
    return Owner() && Owner()->OnBeforeBrowse(frame, request->GetURL().ToWString());
  });
}

CefRefPtr<CefResourceHandler> TChromium::GetResourceHandler(CefRefPtr<CefBrowser> browser,
                                                            CefRefPtr<CefFrame> frame,
                                                            CefRefPtr<CefRequest> request) {
  return win::Guarded("TChromium.GetResourceHandler", CefRefPtr<CefResourceHandler>(), [&] {
    std::lock_guard lock(m_);
    // A null handler makes the engine load the resource itself. The lock rule of OnBeforePopup
    // holds here too.
    return owner_ ? owner_->GetResourceHandler(browser, frame, request) : nullptr;
  });
}

void TChromium::OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                    CefRefPtr<CefContextMenuParams>,
                                    CefRefPtr<CefMenuModel> model) {
  win::GuardedVoid("TChromium.OnBeforeContextMenu", [&] {
    if (Owner()) Owner()->OnBeforeContextMenu(model);
  });
}

bool TChromium::OnContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                     CefRefPtr<CefContextMenuParams>, int command_id, int) {
  return win::Guarded("TChromium.OnContextMenuCommand", false,
                      [&] { return Owner() && Owner()->OnContextMenuCommand(command_id); });
}

void TChromium::OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                                 const CefString& suggested_name,
                                 CefRefPtr<CefBeforeDownloadCallback> callback) {
  win::GuardedVoid("TChromium.OnBeforeDownload", [&] {
    // The engine goes on with a download only when the callback is run, so without an owner the
    // download does not start.
    if (Owner()) Owner()->OnBeforeDownload(item, suggested_name.ToWString(), callback);
  });
}

void TChromium::OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                                  CefRefPtr<CefDownloadItemCallback>) {
  win::GuardedVoid("TChromium.OnDownloadUpdated", [&] {
    if (Owner()) Owner()->OnDownloadUpdated(item);
  });
}

bool TChromium::OnJSDialog(CefRefPtr<CefBrowser>, const CefString&, const CefString&,
                           cef_jsdialog_type_t type, const CefString& message_text,
                           const CefString&, CefRefPtr<CefJSDialogCallback> callback,
                           bool& suppress_message) {
  return win::Guarded("TChromium.OnJSDialog", false, [&] {
    // Together with the result false this lets the engine show its own dialog. An owner that
    // returns true takes the dialog over and must run the callback before the page can go on.
    suppress_message = false;
    return Owner() && Owner()->OnJSDialog(type, message_text.ToWString(), callback);
  });
}

}  // namespace frame
