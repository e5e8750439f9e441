#pragma once
// TCefCoreEvent: takes every engine event of one Chromium web-core form and turns it into the
// form's behaviour: page calls of the render process (routed on the sink's own window, message
// 2045, by the router core shared with the browser frames), pop-ups, downloads, the context
// menu, JavaScript dialogs, load ends and errors, command URLs and `native` requests. Its page
// functions are registered in the web-core sinks' list that CallRegisterFunSim searches.
// Main thread, except where noted.
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "bridge/PageHost.h"
#include "bridge/PendingCalls.h"
#include "frame/ChromiumControl.h"
#include "webcore/CoreSink.h"

namespace webcore {

class TfrmCefWebCore;
class TSinkRouter;

class TCefCoreEvent final : public frame::IChromiumEvents,
                            public bridge::IPageHost,
                            public ICoreSink {
 public:
  explicit TCefCoreEvent(TfrmCefWebCore& form);
  // Leaves the list of live sinks (waits for a caller that is sending to the form's page).
  ~TCefCoreEvent() override;
  TCefCoreEvent(const TCefCoreEvent&) = delete;
  TCefCoreEvent& operator=(const TCefCoreEvent&) = delete;

  // The sink's own hidden window (2045, 3032).
  HWND Handle() const { return hwnd_; }
  TfrmCefWebCore& Form() { return FWebCoreForm; }
  frame::IChromiumEvents& Events() override { return *this; }
  bridge::IPageHost& PageHost() override { return *this; }
  void ClearDatas() override;
  // Any thread may read the flag.
  void DoDestroy() override { FDoDestroy = true; }
  // The page calls posted to the sink's window and not yet taken (for checks).
  size_t PendingCalls() const;

  // ---- bridge::IPageHost: the form's ----
  HWND WebId() override;
  bool UsesIE() override { return false; }
  int OpenState() override;
  std::string SrcUrl() override;
  HWND RootHandle() override;
  bool SendToRender(CefRefPtr<CefProcessMessage> message) override;

  // ---- frame::IChromiumEvents ----
  void OnAfterCreated(CefRefPtr<CefBrowser>) override {}
  void OnAddressChange(CefRefPtr<CefFrame>, const std::wstring&) override {}
  void OnTitleChange(const std::wstring& title) override;
  void OnLoadStart(CefRefPtr<CefFrame>) override {}
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int status) override;
  void OnLoadError(CefRefPtr<CefFrame> frame, int code, const std::wstring& text,
                   const std::wstring& failedUrl) override;
  bool OnBeforeBrowse(CefRefPtr<CefFrame> frame, const std::wstring& url) override;
  bool OnProcessMessage(CefRefPtr<CefProcessMessage> message) override;
  bool DoClose() override;
  void OnBeforeContextMenu(CefRefPtr<CefMenuModel> model) override;
  bool OnContextMenuCommand(int commandId) override;
  bool OnJSDialog(cef_jsdialog_type_t type, const std::wstring& message,
                  CefRefPtr<CefJSDialogCallback> callback) override;
  void OnBeforeDownload(CefRefPtr<CefDownloadItem> item, const std::wstring& suggestedName,
                        CefRefPtr<CefBeforeDownloadCallback> callback) override;
  void OnDownloadUpdated(CefRefPtr<CefDownloadItem> item) override;
  // I/O thread.
  bool OnBeforePopup(const std::wstring& url, const std::wstring& frameName) override;
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> browser,
                                                   CefRefPtr<CefFrame> frame,
                                                   CefRefPtr<CefRequest> request) override;

 private:
  // The window procedure's member (win::MemberWindowProc).
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  void Popup(const std::wstring& url, const std::wstring& frameName);

  TfrmCefWebCore& FWebCoreForm;
  std::unique_ptr<TSinkRouter> router_;
  std::string FcurTxtUrl;
  std::atomic<bool> FDoDestroy{false};
  bridge::TPendingTable<std::pair<std::wstring, std::wstring>> popups_;
  HWND hwnd_ = nullptr;
};

}  // namespace webcore
