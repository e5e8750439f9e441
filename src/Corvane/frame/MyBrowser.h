#pragma once
// TMyBrowser: the frame that hosts one page inside a framework browser window. It owns the page
// control of its core (a Chromium control or, with the Internet Explorer core, an IE control),
// loads URLs, turns engine events into the host's web events, routes the page's calls through
// the bridge, runs the page's Pascal scripts, answers the window messages sent to its window (the
// page's web ID) and keeps the page healthy: the offline page, the one retry, the switch from
// https to http, the health check. All methods run on the main thread unless marked otherwise.
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "bridge/EngineUi.h"
#include "bridge/PageCallRouter.h"
#include "bridge/PageFrame.h"
#include "cache/ResourceHandle.h"
#include "forms/Controls.h"
#include "forms/Timer.h"
#include "frame/ChromiumControl.h"
#include "frame/PageScripts.h"
#include "ie/IeBrowser.h"
#include "shell/ScriptHost.h"
#include "windows/BrowserFrame.h"
#include "windows/OpenNewFormSet.h"

namespace frame {

class TfrmWEBDebug;

class TMyBrowser final : public windows::IBrowserFrame,
                         public bridge::IPageFrame,
                         public IChromiumEvents,
                         public ie::IIeBrowserEvents {
 public:
  explicit TMyBrowser(const windows::BrowserFrameOptions& options);
  ~TMyBrowser() override;

  // ---- IBrowserFrame (the window's side) ----
  HWND Handle() override { return hwnd_; }
  void CreateBrowser() override { createCefBrowser(); }
  void SetCanPreLoad(bool canPreLoad) override { FbCanPreLoad = canPreLoad; }
  void LoadUrl(const std::string& ansiUrl) override { SetUrl(ansiUrl); }
  void Reload() override;
  void ExecuteScript(const std::string& ansiScript) override { ExcuteScript(ansiScript); }
  void SendWindowCloseEvent() override;
  void UnRegFun() override;
  void Focus() override;
  void Detach() override { RemoveSelf(); }
  void ShowDebugForm() override;
  bool IsDebugEnable() override;
  ie::IIeBrowser* IeBrowser() override { return ieWebBrowser.get(); }
  void SetEnabled(bool enabled) override;

  // ---- Operations of the frame ----
  void createCefBrowser();
  bool UseIE() const;
  void SetUrl(const std::string& ansiUrl);  // the `url` property
  const std::string& Url() const { return Furl; }
  void OpenUrl(const std::string& ansiUrl);
  void goBack();
  void GoForward();
  void ExcuteScript(const std::string& ansiScript) override;
  windows::TMainForm* findRootForm();
  windows::TOpenNewFormSet& OwnerFormSet();
  bool isIncSubProcForm() { return IsIncSubProcForm(); }
  bool isNeedEvent() { return IsNeedEvent(); }
  void RemoveSelf();
  std::int32_t ModalFormCallNo() const { return FModalFormCallNo; }
  // Calls the page function waiting for the result of a modal window this frame opened.
  void CallModalCallback(const std::vector<bridge::MsgValue>& args);
  // Raises a web event with the frame's context parameters plus `params` (name, value pairs).
  bool RaiseEvent(int type, const std::string& name,
                  std::initializer_list<std::pair<const char*, std::string>> params,
                  shell::ComRef<shell::TAppcontext>* context = nullptr, bool defaults = false);
  // Runs the page scripts (BeginInitPsScript) and joins them (GetIncludeScript).
  void BeginInitPsScript(bool runMain);
  std::string GetIncludeScript(bool includeMain);
  // The engine browser of the Chromium core (null for IE or before it was made).
  CefRefPtr<CefBrowser> EngineBrowser();

  // ---- bridge::IPageFrame ----
  corvane::TProcWebBrowserEventEx EventHandler() override { return FOnWebEventEx; }
  HWND EventSender() override;
  void* EventUserContext() override;
  bool UsesIE() override { return UseIE(); }
  int OpenState() override { return OwnerFormSet().iOpenStat; }
  std::string SrcUrl() override { return Furl; }
  HWND RootHandle() override;
  HWND CallerHd() override;
  shell::TShareMem& CrossProcessBlock() override;
  void SetOpenState(std::uint8_t state) override { OwnerFormSet().iOpenStat = state; }
  HWND WebId() override { return hwnd_; }
  bool IsNeedEvent() override;
  bool IsIncSubProcForm() override;
  bool HasRootForm() override { return findRootForm() != nullptr; }
  bool SendToRender(CefRefPtr<CefProcessMessage> message) override;
  void RootMoveWindow() override;
  void RootToggleMax() override;
  void RootMin() override;
  void RootRestore() override;
  void CloseFromPage() override;
  void FlashRoot() override;
  std::string RootWindowState() override;
  std::string FormData() override;
  void SetFormData(const std::string& ansi) override;
  void OpenWindow(const bridge::ShowRequest& request) override;
  void ModalResult(const bridge::PageCall& call) override;
  bridge::ScriptOutcome LoadScript(const std::string& ansiScript) override;
  bridge::ScriptOutcome RunScript(const std::string& ansiScript) override;
  std::wstring CallScript(const std::string& procedure, const bridge::PageCall& call) override;
  bool NetworkReachable() override;
  void PostHealthResult(int loaded) override;
  void PostReloadUrl() override;

  // ---- IChromiumEvents ----
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  void OnAddressChange(CefRefPtr<CefFrame> frame, const std::wstring& url) override;
  void OnTitleChange(const std::wstring& title) override;
  void OnLoadStart(CefRefPtr<CefFrame> frame) override;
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
  bool OnBeforePopup(const std::wstring& url, const std::wstring& frameName) override;
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> browser,
                                                   CefRefPtr<CefFrame> frame,
                                                   CefRefPtr<CefRequest> request) override;

  // ---- IIeBrowserEvents ----
  void BeforeNavigate2(const std::wstring& url, bool& cancel) override;
  void NavigateComplete2(const std::wstring&) override {}
  void DocumentComplete(const std::wstring& url) override;
  void TitleChange(const std::wstring& text) override;
  void NewWindow2(ie::IIeBrowser*& target, bool& cancel) override;
  void NavigateError(const std::wstring&, int, bool&) override {}
  void StatusTextChange(const std::wstring& text) override;
  void CommandStateChange(int command, bool enabled) override;
  void WindowClosing(bool, bool&) override {}
  void DownloadBegin() override;
  void DownloadComplete() override;

 private:
  // The window procedure's member (win::MemberWindowProc).
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  void LayoutPage();
  void ApplyPageSize();
  void ResizeWeb(WPARAM wp);
  void WmLoadUrl(WPARAM wp);
  void PopupInMainThread(const std::wstring& url, const std::wstring& frameName);
  bool OpenInFrameworkWindow(const std::string& url, shell::TAppcontext* answered);
  // Opens a new window from this frame under its root window's pop-out rules: while `open` runs,
  // a root that opens new windows (or decides itself) makes it a pop-out whose events reach the
  // host as a sub-window's, with the parameters the host answered. `open` gets the root, the
  // window set copied for the new window and the event handler for it; false without a root.
  using PopoutOpener = std::function<bool(windows::TMainForm& root, windows::TOpenNewFormSet& copy,
                                          corvane::TProcWebBrowserEventEx handler)>;
  bool WithPopoutRules(shell::TAppcontext* answered, const PopoutOpener& open);
  void SaveTextFile();
  void ClearPageState();
  void FocusRepair();
  // Load end, failures and fallback (MyBrowserLoad.cpp).
  void StartLoadEndNotify();
  void LoadEndTick();
  void WmLoadEndAction(WPARAM wp);
  void ShowOfflinePage(WPARAM code);
  void ShowOfflineFile();
  void SwitchToHttp();
  void ReloadWithHttp();
  void HttpsChecked(WPARAM ok, LPARAM length);
  void HealthTick();
  void HealthResult(WPARAM loaded);
  void LoadTimedOut();
  void RunLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int status);
  void RefreshBackForward();
  std::wstring DefaultOfflinePage() const;

  // Window and panels.
  HWND hwnd_ = nullptr;
  std::unique_ptr<forms::TPanel> pnlArea;
  std::unique_ptr<forms::TPanel> pnlProgress;
  int progressPercent_ = -1;

  // Page controls.
  CefRefPtr<TChromium> cefBrowser;
  std::mutex cefLock_;             // cefBrowser for threads other than the main one
  bool hadEngineControl_ = false;  // a Chromium control was made for this frame before
  std::unique_ptr<ie::IIeBrowser> ieWebBrowser;
  std::vector<std::unique_ptr<ie::IIeBrowser>>
      lstBrowsers;  // IE controls kept behind a page's new window
  bool oleInitialized_ = false;

  std::string Furl, FCurBrowserUrl, sCurOverUrl, FcurTxtUrl;
  std::wstring FOfflineURl, FTitle;
  windows::TOpenNewFormSet FFormSet;
  windows::TMainForm* FTheRootForm = nullptr;
  bool rootSearched_ = false;
  corvane::TProcWebBrowserEventEx FOnWebEventEx{};
  TResourceDataList FlstResDatas;
  std::unique_ptr<shell::IScriptManager> FPSScriptMgnt;
  bridge::TPageCallRouter router_;
  std::unique_ptr<TfrmWEBDebug> FWEBDebug;

  bool FUseIE = false;
  std::atomic<bool> FbCanPreLoad{false};
  bool FbNeedNotifyLoadEnd = false;
  bool bExecuteLoadEnd = false;
  bool FbNeedSaveSwitchHttpFlag = false;
  std::atomic<bool> FbDiableBuffer{false};
  bool FOfflined = false;
  bool FGoBackEnabled = false, FGoForwardEnabled = false;
  std::uint8_t FHideWebBoarder = 0;
  DWORD FpreLoadTime = 0;
  std::atomic<DWORD> FiCanPreLoadSetTime{0};
  std::atomic<DWORD> FPreUrlAccessTime{0};
  int FTagHis = 0;
  std::int32_t FModalFormCallNo = 0;
  int healthTag_ = 0;  // tag of tmrAutoChkHealth: 100 after one automatic clearing
  int chkWebIsCloseTag_ = 0;
  bool httpSwitchDone_ = false;  // this frame switched (2034 is ignored afterwards)
  // The offline page was opened and its load end has not come yet (any other page opened
  // clears it).
  bool offlinePageOpened_ = false;

  forms::TTimer tmrRef, tmrChkWebIsClose, Timer2, tmrLoadEnd, tmrTest, tmrReLoadWithHttp,
      tmrAutoChkHealth, tmrLoadUrlTimeOut;
};

// The factory the windows use for their frames.
std::unique_ptr<windows::IBrowserFrame> CreateMyBrowser(
    const windows::BrowserFrameOptions& options);

}  // namespace frame
