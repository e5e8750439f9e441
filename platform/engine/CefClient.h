#pragma once
// The application's per-browser handlers. Each method says the thread it arrives on; "UI" is the
// thread that initialised the engine, inside CefDoMessageLoopWork.
#include <vector>

#include "CefBrowser.h"
#include "CefResourceHandler.h"

class CefContextMenuHandler;
class CefDisplayHandler;
class CefDownloadHandler;
class CefJSDialogHandler;
class CefLifeSpanHandler;
class CefLoadHandler;
class CefRequestHandler;

class CefClient : public virtual CefBase {
 public:
  virtual CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() { return nullptr; }
  virtual CefRefPtr<CefDisplayHandler> GetDisplayHandler() { return nullptr; }
  virtual CefRefPtr<CefDownloadHandler> GetDownloadHandler() { return nullptr; }
  virtual CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() { return nullptr; }
  virtual CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() { return nullptr; }
  virtual CefRefPtr<CefLoadHandler> GetLoadHandler() { return nullptr; }
  virtual CefRefPtr<CefRequestHandler> GetRequestHandler() { return nullptr; }
  // Thread: UI. A message from the render side; answer true when handled.
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> /*browser*/,
                                        CefProcessId /*source_process*/,
                                        CefRefPtr<CefProcessMessage> /*message*/) {
    return false;
  }
};

class CefDisplayHandler : public virtual CefBase {
 public:
  // Thread: UI.
  virtual void OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                               const CefString& /*url*/) {}
  // Thread: UI.
  virtual void OnTitleChange(CefRefPtr<CefBrowser>, const CefString& /*title*/) {}
  // Thread: UI.
  virtual bool OnTooltip(CefRefPtr<CefBrowser>, CefString& /*text*/) { return false; }
  // Thread: UI.
  virtual void OnStatusMessage(CefRefPtr<CefBrowser>, const CefString& /*value*/) {}
  // Thread: UI. Answer true to keep the message from the console.
  virtual bool OnConsoleMessage(CefRefPtr<CefBrowser>, const CefString& /*message*/,
                                const CefString& /*source*/, int /*line*/) {
    return false;
  }
};

class CefLifeSpanHandler : public virtual CefBase {
 public:
  // Thread: I/O. Answer true to cancel the pop-up; otherwise it opens with the (possibly
  // changed) window info, client and settings.
  virtual bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                             const CefString& /*target_url*/,
                             const CefString& /*target_frame_name*/,
                             const CefPopupFeatures& /*popupFeatures*/,
                             CefWindowInfo& /*windowInfo*/, CefRefPtr<CefClient>& /*client*/,
                             CefBrowserSettings& /*settings*/, bool* /*no_javascript_access*/) {
    return false;
  }
  // Thread: UI.
  virtual void OnAfterCreated(CefRefPtr<CefBrowser>) {}
  // Thread: UI.
  virtual bool RunModal(CefRefPtr<CefBrowser>) { return false; }
  // Thread: UI. Answer true when the application closes the window itself.
  virtual bool DoClose(CefRefPtr<CefBrowser>) { return false; }
  // Thread: UI. The last call for this browser.
  virtual void OnBeforeClose(CefRefPtr<CefBrowser>) {}
};

class CefLoadHandler : public virtual CefBase {
 public:
  // Thread: UI.
  virtual void OnLoadingStateChange(CefRefPtr<CefBrowser>, bool /*isLoading*/, bool /*canGoBack*/,
                                    bool /*canGoForward*/) {}
  // Thread: UI.
  virtual void OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>) {}
  // Thread: UI.
  virtual void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int /*httpStatusCode*/) {}
  // Thread: UI.
  virtual void OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                           cef_errorcode_t /*errorCode*/, const CefString& /*errorText*/,
                           const CefString& /*failedUrl*/) {}
};

class CefRequestHandler : public virtual CefBase {
 public:
  // Thread: UI. Answer true to cancel the navigation.
  virtual bool OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest>,
                              bool /*is_redirect*/) {
    return false;
  }
  // Thread: I/O. Answer true to cancel the request.
  virtual bool OnBeforeResourceLoad(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                    CefRefPtr<CefRequest>) {
    return false;
  }
  // Thread: I/O. A handler for this request, or null for the normal pipeline.
  virtual CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser>,
                                                           CefRefPtr<CefFrame>,
                                                           CefRefPtr<CefRequest>) {
    return nullptr;
  }
  // Thread: I/O.
  virtual void OnResourceRedirect(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                  const CefString& /*old_url*/, CefString& /*new_url*/) {}
  // Thread: UI.
  virtual void OnProtocolExecution(CefRefPtr<CefBrowser>, const CefString& /*url*/,
                                   bool& /*allow_os_execution*/) {}
  // Thread: UI.
  virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser>, cef_termination_status_t) {}
};

// A download as the engine reports it.
class CefDownloadItem : public virtual CefBase {
 public:
  virtual bool IsValid() = 0;
  virtual bool IsInProgress() = 0;
  virtual bool IsComplete() = 0;
  virtual bool IsCanceled() = 0;
  virtual int64 GetCurrentSpeed() = 0;
  virtual int GetPercentComplete() = 0;  // -1 when the size is unknown
  virtual int64 GetTotalBytes() = 0;
  virtual int64 GetReceivedBytes() = 0;
  virtual CefString GetFullPath() = 0;
  virtual uint32 GetId() = 0;
  virtual CefString GetURL() = 0;
  virtual CefString GetSuggestedFileName() = 0;
  virtual CefString GetContentDisposition() = 0;
  virtual CefString GetMimeType() = 0;
};

// Any thread.
class CefBeforeDownloadCallback : public virtual CefBase {
 public:
  virtual void Continue(const CefString& download_path, bool show_dialog) = 0;
};

// Any thread.
class CefDownloadItemCallback : public virtual CefBase {
 public:
  virtual void Cancel() = 0;
};

class CefDownloadHandler : public virtual CefBase {
 public:
  // Thread: UI. Call callback->Continue to keep the download; otherwise it is cancelled.
  virtual void OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>,
                                const CefString& suggested_name,
                                CefRefPtr<CefBeforeDownloadCallback> callback) = 0;
  // Thread: UI.
  virtual void OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>,
                                 CefRefPtr<CefDownloadItemCallback>) {}
};

// The menu being shown. Thread: UI.
class CefMenuModel : public virtual CefBase {
 public:
  virtual bool Clear() = 0;
  virtual int GetCount() = 0;
  virtual bool AddSeparator() = 0;
  virtual bool AddItem(int command_id, const CefString& label) = 0;
  virtual int GetCommandIdAt(int index) = 0;
  virtual CefString GetLabelAt(int index) = 0;
  virtual bool Remove(int command_id) = 0;
};

class CefContextMenuParams : public virtual CefBase {
 public:
  virtual int GetXCoord() = 0;
  virtual int GetYCoord() = 0;
  virtual CefString GetLinkUrl() = 0;
  virtual CefString GetSourceUrl() = 0;
  virtual CefString GetPageUrl() = 0;
  virtual CefString GetFrameUrl() = 0;
  virtual CefString GetSelectionText() = 0;
  virtual bool IsEditable() = 0;
};

class CefContextMenuHandler : public virtual CefBase {
 public:
  // Thread: UI. Change the model; leave it empty to show no menu.
  virtual void OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                   CefRefPtr<CefContextMenuParams>, CefRefPtr<CefMenuModel>) {}
  // Thread: UI. Answer true when the command was handled.
  virtual bool OnContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                    CefRefPtr<CefContextMenuParams>, int /*command_id*/,
                                    int /*event_flags*/) {
    return false;
  }
  // Thread: UI.
  virtual void OnContextMenuDismissed(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>) {}
};

// Any thread.
class CefJSDialogCallback : public virtual CefBase {
 public:
  virtual void Continue(bool success, const CefString& user_input) = 0;
};

class CefJSDialogHandler : public virtual CefBase {
 public:
  // Thread: UI. Answer true and call callback->Continue (now or later) to handle the dialog;
  // set suppress_message and answer false to drop it (the page sees cancel).
  virtual bool OnJSDialog(CefRefPtr<CefBrowser>, const CefString& /*origin_url*/,
                          const CefString& /*accept_lang*/, cef_jsdialog_type_t /*dialog_type*/,
                          const CefString& /*message_text*/,
                          const CefString& /*default_prompt_text*/,
                          CefRefPtr<CefJSDialogCallback> /*callback*/, bool& /*suppress_message*/) {
    return false;
  }
  // Thread: UI.
  virtual bool OnBeforeUnloadDialog(CefRefPtr<CefBrowser>, const CefString& /*message_text*/,
                                    bool /*is_reload*/, CefRefPtr<CefJSDialogCallback>) {
    return false;
  }
  // Thread: UI.
  virtual void OnResetDialogState(CefRefPtr<CefBrowser>) {}
};
