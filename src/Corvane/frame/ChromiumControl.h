#pragma once
// TChromium: the page control of the Chromium core. One engine browser as a child window of a
// parent panel, and the engine's client handlers, which pass every event to the frame that
// owns the control (IChromiumEvents). While a control lives it counts as a browser client
// handler of the engine's message-loop timer, so the 10 ms timer runs while browsers exist.
//
// Threads: the control is made, sized and freed on the main thread, which is the engine's UI
// thread; UI events reach the owner there. Events of the engine's I/O thread (pop-ups, resource
// requests) reach the owner under the control's lock, so Detach (main thread) waits for them;
// the owner answers them without waiting for the main thread.
#include <windows.h>

#include <mutex>

#include "engine/CefApp.h"
#include "engine/CefClient.h"

namespace frame {

class IChromiumEvents {
 public:
  // UI thread.
  virtual void OnAfterCreated(CefRefPtr<CefBrowser> browser) = 0;
  virtual void OnAddressChange(CefRefPtr<CefFrame> frame, const std::wstring& url) = 0;
  virtual void OnTitleChange(const std::wstring& title) = 0;
  virtual void OnLoadStart(CefRefPtr<CefFrame> frame) = 0;
  virtual void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int status) = 0;
  virtual void OnLoadError(CefRefPtr<CefFrame> frame, int code, const std::wstring& text,
                           const std::wstring& failedUrl) = 0;
  virtual bool OnBeforeBrowse(CefRefPtr<CefFrame> frame, const std::wstring& url) = 0;
  virtual bool OnProcessMessage(CefRefPtr<CefProcessMessage> message) = 0;
  virtual bool DoClose() = 0;
  virtual void OnBeforeContextMenu(CefRefPtr<CefMenuModel> model) = 0;
  virtual bool OnContextMenuCommand(int commandId) = 0;
  virtual bool OnJSDialog(cef_jsdialog_type_t type, const std::wstring& message,
                          CefRefPtr<CefJSDialogCallback> callback) = 0;
  virtual void OnBeforeDownload(CefRefPtr<CefDownloadItem> item, const std::wstring& suggestedName,
                                CefRefPtr<CefBeforeDownloadCallback> callback) = 0;
  virtual void OnDownloadUpdated(CefRefPtr<CefDownloadItem> item) = 0;
  // I/O thread, under the control's lock.
  virtual bool OnBeforePopup(const std::wstring& url, const std::wstring& frameName) = 0;
  virtual CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> browser,
                                                           CefRefPtr<CefFrame> frame,
                                                           CefRefPtr<CefRequest> request) = 0;

 protected:
  ~IChromiumEvents() = default;
};

class TChromium final : public CefClient,
                        public CefLifeSpanHandler,
                        public CefLoadHandler,
                        public CefDisplayHandler,
                        public CefRequestHandler,
                        public CefContextMenuHandler,
                        public CefDownloadHandler,
                        public CefJSDialogHandler {
 public:
  // Main thread. Creates the engine browser as a child of `parent`, filling it.
  TChromium(IChromiumEvents* owner, HWND parent, const CefBrowserSettings& settings);
  ~TChromium() override;

  // Main thread: stops every event to the owner (waits for a running I/O-thread event).
  void Detach();
  // Main thread: the engine browser (null until it was created).
  CefRefPtr<CefBrowser> Browser() const { return browser_; }
  // Any thread: the engine browser for sending process messages.
  CefRefPtr<CefBrowser> BrowserForSending();
  // Main thread: closes the engine browser for good.
  void Close();
  void SetBounds(const RECT& rect);
  HWND BrowserWindow() const;
  bool Created() const { return created_; }

  // CefClient
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source,
                                CefRefPtr<CefProcessMessage> message) override;

  // Life span
  bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url,
                     const CefString& target_frame_name, const CefPopupFeatures&, CefWindowInfo&,
                     CefRefPtr<CefClient>&, CefBrowserSettings&, bool*) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  bool DoClose(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;
  // Load
  void OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame) override;
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int status) override;
  void OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, cef_errorcode_t code,
                   const CefString& text, const CefString& failedUrl) override;
  // Display
  void OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame,
                       const CefString& url) override;
  void OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) override;
  // Requests
  bool OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame,
                      CefRefPtr<CefRequest> request, bool is_redirect) override;
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> browser,
                                                   CefRefPtr<CefFrame> frame,
                                                   CefRefPtr<CefRequest> request) override;
  // Context menu
  void OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                           CefRefPtr<CefContextMenuParams>, CefRefPtr<CefMenuModel> model) override;
  bool OnContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                            CefRefPtr<CefContextMenuParams>, int command_id,
                            int event_flags) override;
  // Downloads
  void OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                        const CefString& suggested_name,
                        CefRefPtr<CefBeforeDownloadCallback> callback) override;
  void OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                         CefRefPtr<CefDownloadItemCallback>) override;
  // Dialogs
  bool OnJSDialog(CefRefPtr<CefBrowser>, const CefString&, const CefString&,
                  cef_jsdialog_type_t type, const CefString& message_text, const CefString&,
                  CefRefPtr<CefJSDialogCallback> callback, bool& suppress_message) override;

 private:
  // The owner while attached; UI-thread events read it without the lock (Detach runs on the
  // same thread), I/O-thread events under it.
  IChromiumEvents* Owner() const { return owner_; }

  std::mutex m_;
  IChromiumEvents* owner_;
  CefRefPtr<CefBrowser> browser_;
  std::mutex browserLock_;  // browser_ for other threads
  bool created_ = false;
  bool counted_ = false;  // counted as a client handler of the message-loop timer
  IMPLEMENT_REFCOUNTING(TChromium)
};

}  // namespace frame
