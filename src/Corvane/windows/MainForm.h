#pragma once
// TMainForm: the framework's window class. One instance per process is the hidden framework
// main window (it answers other processes, opens windows for them, keeps the registry of the
// process's browser windows and ends the process when the last one closes); every browser window
// derives from it (TfrmSubBrowser): a borderless window with its own title bar and caption
// buttons around one page frame. All methods run on the thread that created the window (the main
// thread) unless marked otherwise.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Win/Handle.h"
#include "borderless/FormShadow.h"
#include "corvane/ContextIntf.h"
#include "corvane/HostHandler.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "forms/Timer.h"
#include "rules/OrderList.h"
#include "windows/BrowserFrame.h"
#include "windows/IntfRef.h"
#include "windows/NamedWindows.h"
#include "windows/OpenNewFormSet.h"
#include "windows/WindowMessages.h"

namespace windows {

class TMainForm : public forms::TForm, public INamedWindow {
 public:
  // The framework main window (no record).
  TMainForm();
  ~TMainForm() override;

  // (Re)initialises the window from the record.
  void InitForm(const TOpenNewFormSet& record, corvane::TProcWebBrowserEventEx handler);

  void SetUrl(const std::string& ansiUrl);
  const std::string& Url() const { return FUrl; }
  const std::string& CurShowedUrl() const { return FCurShowedUrl; }
  // Opens the URL as the record's open state says; true and the window when one took it.
  // Any thread: from another thread the call is re-sent to the window's thread (2029).
  bool showUrlInNewForm(const std::string& ansiUrl, const TOpenNewFormSet& record,
                        corvane::TProcWebBrowserEventEx handler, TMainForm** out);
  // The same for a page's new window of the Internet Explorer core: *page gets the IE control
  // that shows it (the new window's, or this window's own for the open state 2).
  bool showUrlInNewFormForIE(ie::IIeBrowser** page, const TOpenNewFormSet& record, TMainForm** out);
  TMainForm* ForceOpenNewForm(HWND caller, bool bNeedShow, corvane::TProcWebBrowserEventEx handler,
                              bool bUseIE, bool bHidePageControl, bool bHideHeadBar,
                              bool bHideStatusBar, bool bHideToolBar, bool bHideBoard,
                              const std::string& ansiUrl, std::uint32_t bHideActionButton,
                              std::uint8_t bHideWebBoarder);
  IBrowserFrame* getCurrentCef(bool bAutoCreate);
  // Script in the page window `webId`, or in this window's own page when that does not run it.
  bool ExecuteScript(HWND webId, const std::string& ansiScript);
  // "" on success, else the messages of the script host.
  std::string RunScript(const std::string& script);
  void Restore();
  virtual void MinWindow();
  void MoveWindow();
  void SetAutoCloseTime(UINT iDelay);
  // Applies the frame style for the code ("" for the configured one).
  void ApplyFrameStyle(const std::string& frameCode);
  void SaveBoundRect(int left, int top, int height, int width);
  void SetTitle(const std::wstring& title);
  std::wstring Title() const;

  // Registry of secondary windows (framework main window only). Lock: csObj.
  void OnSubFormLive(bool created, TMainForm* form);
  int SubFormCount();
  bool IsRegisteredSubForm(TMainForm* form);
  // The caller program folder of the registered window whose system window is `hwnd`, copied
  // under the lock (the window may be freed on the main thread meanwhile); nullopt when no
  // registered window has that handle. Any thread.
  std::optional<std::wstring> SubFormCallerExePath(HWND hwnd);
  const std::vector<TProcInfo>& ParentProcesses() const { return lstProcList; }

  const TOpenNewFormSet& OpenFormSet() const { return FOpenFormSet; }
  TOpenNewFormSet& MutableOpenFormSet() { return FOpenFormSet; }
  TWebRunMode RunMode() const { return FRunMode; }
  void SetRunMode(TWebRunMode mode) { FRunMode = mode; }
  void SetUserContext(void* context) { FuserContext = context; }
  void* UserContext() const { return FuserContext; }
  corvane::TProcWebBrowserEventEx Handler() const { return FOnWebEventEx; }
  void SetSubWebEventHandler(corvane::TProcWebBrowserEventEx h) { FOnSubWebEventEx = h; }
  void SetSubFormParams(IControlParamsInf* params) { FSubFormParams.reset(params); }
  void SetModalContext(IAppContext* context) { IModalAppContext.reset(context); }
  void SetCanClose(bool canClose) { FbCanClose = canClose; }
  bool CanClose() const { return FbCanClose; }
  void SetKeepSession(int keep) { FKeepSession = keep; }
  void SetIsMainForm(bool isMain) { FbIsMainForm = isMain; }
  void SetFixed(bool fixed) { FbFixed = fixed; }
  bool Fixed() const { return FbFixed; }
  bool IsPopout() const { return FbSelfIsPopoutForm; }
  void SetPopout(bool popout) { FbSelfIsPopoutForm = popout; }
  void SetCallerExePath(const std::wstring& path) { sCallerExePath = path; }
  const std::wstring& CallerExePath() const { return sCallerExePath; }
  void SetParentHD(HWND parent) { FhParentHD = parent; }
  HWND CreatedHandle() const { return FCreatedHandle; }
  void SetMinSize(int width, int height);
  void SetPositionCode(std::uint8_t code) { FformPostion = code; }
  const RECT& SavedRect() const { return FSaveRect; }
  void SetCanPreLoad(bool canPreLoad) { FbCanPreLoad = canPreLoad; }
  bool HeadBarVisible() const;
  // The window's drop shadow (none for the framework main window, caller-bound windows and pop
  // bubbles), for checks.
  borderless::TFormShadow* Shadow() const { return FormShadow.get(); }
  // The window's page data (the page functions Get and Set with the key "Data").
  const std::string& FormData() const { return FFormData; }
  void SetFormData(const std::string& data) { FFormData = data; }
  // The frame of the page that opened this window modally (Quillon.Show); the frame and its
  // window are disabled while this window shows. Only the handle is used once the window closes.
  IBrowserFrame* ParentWebForm() const { return FParentWebForm; }
  void SetParentWebForm(IBrowserFrame* frame) {
    FParentWebForm = frame;
    FParentWebFormHd = frame ? frame->Handle() : nullptr;
  }
  IAppContext* ModalContext() const { return IModalAppContext.get(); }
  void SetFormName(const std::string& name) { FFormName = name; }
  // A web-core page's Show of the name this window holds.
  void ShowByName(const NamedShow& show) override;
  void SetTitleCanChg(bool canChange) { FTitleCanChg = canChange; }
  // Caption buttons, for layout checks.
  forms::TFlatButton& CloseButton() { return *btnClose; }
  forms::TFlatButton& ResizeButton() { return *btnResize; }
  forms::TFlatButton& MaxButton() { return *btnMax; }
  forms::TFlatButton& MinButton() { return *btnMin; }
  forms::TLabel& TitleLabel() { return *lblTitle; }
  // A secondary window whose minimise, restore and some close actions belong to its caller.
  virtual bool IsCallerBound() const { return false; }
  virtual bool IsPopBubble() const { return FRunMode == RMAsPopBubble; }
  // Brings the host's main window to the front (secondary windows only).
  virtual void SetMainFormToFront() {}

 protected:
  TMainForm(std::wstring className, corvane::TProcWebBrowserEventEx handler,
            const TOpenNewFormSet& record);
  void CreateParams(forms::TCreateParams& params) override;
  void OnCreate() override;
  // WM_SHOWWINDOW: the window goes on screen.
  void OnShow() override;
  void OnActivate() override;
  void OnResize() override;
  void OnCloseQuery(bool& canClose) override;
  void OnClose(forms::TCloseAction& action) override;
  void OnDestroy() override;
  bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  bool IsAppMainForm() const;
  // The first show, or the preparation of a window made to be shown later: caption buttons laid
  // out, drop shadow made, page browser made, URL loaded.
  void FirstShow();
  // The drop shadow, made at the first show (or preparation) and turned on.
  void ShowShadow();
  void LayoutButtons();
  void LayoutFrame();
  void ShowUrl(const std::string& url);
  void CloseButtonClick();

  // Protocol handlers (MainFormMessages.cpp).
  bool HandleProtocolMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  LRESULT WmShowUrlInNewForm(WPARAM wp, LPARAM lp);
  LRESULT WmShow(WPARAM wp);
  LRESULT WmOpenNewBrowser(WPARAM wp, LPARAM lp);
  LRESULT WmCloseForm(WPARAM wp, LPARAM lp);
  LRESULT WmNavigate(WPARAM wp, LPARAM lp);
  LRESULT WmRegParentProc(WPARAM wp);
  LRESULT WmSetOpenState(WPARAM wp, LPARAM lp);
  LRESULT WmRunScript(WPARAM wp, LPARAM lp);
  LRESULT WmCopyData(const COPYDATASTRUCT* data);
  void WmMaximize(LPARAM lp);
  void WmDragMove();
  void WmAutoTest();
  LRESULT NcHitTest(LPARAM lp);

  TOpenNewFormSet FOpenFormSet;
  TWebRunMode FRunMode = RMBrowser;
  corvane::TProcWebBrowserEventEx FOnWebEventEx{};
  corvane::TProcWebBrowserEventEx FOnSubWebEventEx{};
  void* FuserContext = nullptr;
  std::string FUrl, FCurShowedUrl, FParamsUrl;
  int FKeepSession = 0;
  bool FFormShowed = false;
  // Whether the window went on screen since InitForm; a window prepared hidden has its page and
  // its shadow but not yet its front placement.
  bool shownOnScreen_ = false;
  bool FbCanClose = true;
  bool FbIsMainForm = false;
  bool FbFixed = false;
  bool FbIsNoBorder = true;
  bool FbIsShowdownActive = false;
  bool FbSelfIsPopoutForm = false;
  bool FbSubFormStayTop = true;
  bool FbCanPreLoad = false;
  bool FbIsCreatedCef = false;
  bool FUseIE = false;
  int iTagIdx = 0;
  bool FTitleCanChg = true;
  int iSubFormCnt = 0;
  rules::TOrderList lstForms;  // key: window object
  std::vector<TProcInfo> lstProcList;
  win::CriticalSection csObj;
  RECT FSaveRect{};
  DWORD FCurrentThreadID = 0;
  DWORD FPreBringFrontTime = 0;
  int FAppActivateHook = 0;  // id of the application-activation listener
  DWORD FPreFocusTime = 0;
  POINT FPreMousePos{};
  IntfRef<IAppContext> IModalAppContext;
  IntfRef<IControlParamsInf> FSubFormParams;
  std::wstring sCallerExePath;
  HWND FhParentHD = nullptr;
  HWND FCreatedHandle = nullptr;
  DWORD FiCloseTime = 0;
  std::string FFormName;
  std::string FFormData;
  IBrowserFrame* FParentWebForm = nullptr;
  HWND FParentWebFormHd = nullptr;
  int iTestCloseCnt = 0;
  int FMinWidth = 0, FMinHeight = 0;
  std::uint8_t FformPostion = 4;
  bool FInMaximizeFit = false;

  std::unique_ptr<forms::TPanel> pnl_Container;
  std::unique_ptr<forms::TPanel> pnlHead;
  std::unique_ptr<forms::TLabel> lblTitle;
  std::unique_ptr<forms::TFlatButton> btnClose, btnResize, btnMax, btnMin;
  forms::TTimer tmrAutoClose;
  std::unique_ptr<borderless::TFormShadow> FormShadow;
  std::unique_ptr<IBrowserFrame> frame_;
};

// The framework main window of the process (nullptr before it is made).
TMainForm* FrameworkMainWindow();
void SetFrameworkMainWindow(TMainForm* form);
// Whether the form is a live window of this process.
bool IsLiveForm(const TMainForm* form);
// Root folder of the `native` scheme for a page: the folder of the program of the process that
// asked for the browser window hosting `pageHost` (message 3026), "" for windows this process
// opened for itself. The window found is remembered on `pageHost` as "PreGetedHdBuf" and reused
// while it is registered. Any thread (the engine's I/O thread asks).
std::wstring NativeRootFolderOf(HWND pageHost);

}  // namespace windows
