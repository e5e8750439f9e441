#pragma once
// TFrmBaseWebCore: a stand-alone, border-less window that is itself the host of one page (its
// window handle is the page's web ID). It answers the window messages of outside hosts, raises
// the web events through the host's handler (sent at once or posted, message 6031), keeps its
// load time-out, its title bar and caption buttons, its pop-ups and its drop shadow, and writes
// the replies of the page's synchronous calls. The cores derive from it: TfrmCefWebCore (the
// engine's page control and event sink) and TfrmIEWebCore (the Internet Explorer control).
// Main thread only.
#include <windows.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "borderless/FormShadow.h"
#include "bridge/PageHost.h"
#include "bridge/PendingCalls.h"
#include "bridge/ReplyBlock.h"
#include "corvane/ContextIntf.h"
#include "corvane/HostHandler.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "forms/Timer.h"
#include "shell/CorvaneContext.h"
#include "windows/NamedWindows.h"
#include "windows/OpenNewFormSet.h"

namespace webcore {

// The page's load time-out: 60 s unless a test sets its own. Main thread.
inline constexpr unsigned kDefaultLoadTimeOutMs = 60000;
unsigned LoadTimeOutMs();
void SetLoadTimeOutMs(unsigned ms);

// One posted web event (message 6031 carries its id).
struct TEventData {
  int iCallNo = 0;
  HWND Sender = nullptr;
  void* userContext = nullptr;
  int iEventType = 0;
  std::string sEventName;
  shell::ComRef<shell::TAppcontext> aAppContext;
  std::string sParams;
};

// Name and value pairs of an event's window parameters.
using EventParams = std::initializer_list<std::pair<const char*, std::string>>;

class TRootPanel;
class TTitleLabel;

class TFrmBaseWebCore : public forms::TForm,
                        public bridge::IPageHost,
                        public windows::INamedWindow {
 public:
  ~TFrmBaseWebCore() override;

  // ---- What the cores do ----
  // Loads the URL: the form remembers it and starts the load time-out, the core loads it.
  virtual void OpenUrl(const std::string& ansiUrl);
  virtual void ShowDebug() = 0;
  virtual void ExecuteScript(const std::string& ansiScript) = 0;
  // Calls the page function `callerNo` with the values of a result text; false without a page.
  virtual bool CallJsParamFun(std::int32_t callerNo, const std::string& ansiText) = 0;
  virtual void StopLoad() = 0;
  virtual bool UseIE() const = 0;

  // ---- Navigation ----
  // The URL the form is told to show ("#KQ_OffLinePage=" names its offline page); loads it
  // unless it is the one loaded last.
  void SetUrl(const std::string& ansiUrl);
  const std::string& Url() const { return Furl; }
  const std::string& LastUrl() const { return FLastUrl; }
  const std::wstring& OfflineUrl() const { return FOfflineURl; }
  bool Offlined() const { return FOfflined; }
  // Reloads the page (message 2026 to the form).
  void RefreshWeb();
  // The page of the form's URL finished loading (status 0 for the IE core).
  void OnWebEventComplete(int status, const std::string& ansiUrl);
  // Message 2027.
  void LoadFailed(unsigned reason);

  // ---- Web events ----
  // A host handler is set (its code address lies above 0xFFFF).
  bool isNeedEvent() const;
  // Raises the event: at once (`sync`: `params` gets the handler's result text) or posted.
  // Always true; without a host nothing is raised.
  bool SendEvent(int type, const std::string& name, std::string& params, bool sync,
                 shell::TAppcontext& context, int callerNo);
  // A new context of the form (its web ID and window parameters) with extra parameters.
  shell::ComRef<shell::TAppcontext> GetCallerParamInf(EventParams params = {});
  // Posts an event with the form's window parameters and `params`.
  void PostEvent(int type, const std::string& name, EventParams params, int callerNo = 0);
  void ChangeTitle(const std::wstring& title);
  void OnWebEventPopupMenuClick(int command);
  void SendWindowCloseEvent();

  // ---- Style, pop-ups, replies ----
  // Sets the window from window options (none: 1024 x 768, no title bar, no caption buttons):
  // size, title bar, caption buttons, the owner (unless "StayOnTop" is "0"), the host's handler
  // and user context, the drop shadow.
  void SetFormStyle(TFrmBaseWebCore* parent, void* userContext, bool useIE,
                    corvane::TProcWebBrowserEventEx handler, IControlParamsInf* params);
  // Opens a pop-up of the form later (message 3026). Requests wait in turn, so a page that opens
  // two pop-ups at once gets both.
  void AsyOpenPopForm(bool useIE, const std::string& ansiUrl, IControlParamsInf* params);
  // The form closes `popup` when it is freed.
  void AddPopup(HWND popup);
  // Writes the reply of a synchronous page call into the block `eventName` names (nothing for
  // an empty name).
  void TrySetCallEvent(int callerNo, const std::string& funName, const std::string& eventName,
                       const std::string& reply);
  // A "tamberk://" command URL: true when the form took it (the navigation is cancelled).
  bool ExecuteTamberkAction(const std::wstring& url);
  // Makes the drop shadow when there is none and switches it on.
  void EnableShowDown();
  borderless::TFormShadow* Shadow() const { return FormShadow.get(); }

  // ---- Window ----
  void CloseAPP();
  void MaxOrNormalForm();
  void MinWindow();
  void Restore();
  // Starts the drag loop (message 1135) that hands a drag to the system's window move.
  void MoveWindow();
  // Forgets the modal parent (enabled again) and the registered name.
  void ClearSession();
  // A browser window's page asks for the name this form holds.
  void ShowByName(const windows::NamedShow& show) override;
  // The form has a parent window (it is embedded).
  bool isIncSubProcForm() const;
  // The download progress panel: a percentage, or -1 to hide it.
  void ShowProgress(int percent);
  int Progress() const { return progress_; }

  // ---- Properties ----
  const windows::TOpenNewFormSet& OpenFormSet() const { return FOpenFormSet; }
  corvane::TProcWebBrowserEventEx OnWebEventEx() const { return FOnWebEventEx; }
  void SetOnWebEventEx(corvane::TProcWebBrowserEventEx handler) { FOnWebEventEx = handler; }
  void* UserContext() const { return FuserContext; }
  void SetUserContext(void* context) { FuserContext = context; }
  const std::string& sFormName() const { return FFormName; }
  void SetFormName(const std::string& name) { FFormName = name; }
  const std::string& FormData() const { return FFormData; }
  void SetFormData(const std::string& data) { FFormData = data; }
  std::wstring Title() const;
  // Changes the title label only while page titles may change it.
  void SetTitle(const std::wstring& title);
  void SetTitleCanChg(bool canChange) { FTitleCanChg = canChange; }
  HWND ParentWebForm() const { return FParentWebForm; }
  void SetParentWebForm(HWND opener) { FParentWebForm = opener; }
  bool bSubFormStayTop() const { return FbSubFormStayTop; }
  bool bIsPopForm() const { return FbIsPopForm; }
  void SetIsPopForm(bool popup) { FbIsPopForm = popup; }
  void SetKeepSession(int keep) { FKeepSession = keep; }
  bool Fixed() const { return FbFixed; }
  bool HeadBarVisible() const;
  TTitleLabel& TitleLabel() { return *lblTitle; }
  forms::TFlatButton& CloseButton() { return *btnClose; }
  forms::TFlatButton& MaxButton() { return *btnMax; }
  forms::TFlatButton& ResizeButton() { return *btnResize; }
  forms::TFlatButton& MinButton() { return *btnMin; }
  forms::TFlatButton* DebugButton(int i) {
    return i >= 0 && i < 3 ? debugButtons_[i].get() : nullptr;
  }

  // ---- bridge::IPageHost ----
  HWND WebId() override { return Handle(); }
  bool UsesIE() override { return UseIE(); }
  int OpenState() override { return FOpenFormSet.iOpenStat; }
  std::string SrcUrl() override { return Furl; }
  HWND RootHandle() override { return Handle(); }
  bool SendToRender(CefRefPtr<CefProcessMessage>) override { return false; }

  // The form whose window is `hwnd`, when it is a live web-core form.
  static TFrmBaseWebCore* FromHandle(HWND hwnd);
  // Debugging is on: "config.ini" beside the library has [system] Debug=1.
  static bool DebugEnabled();

 protected:
  explicit TFrmBaseWebCore(std::wstring className);
  void CreateParams(forms::TCreateParams& params) override;
  void OnCreate() override;
  void OnShow() override;
  void OnResize() override;
  void OnCloseQuery(bool& canClose) override;
  void OnClose(forms::TCloseAction& action) override;
  bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  // Called by the close query of the form (the Chromium form stops serving resources).
  virtual void BeforeClose() {}
  // The client area the page control fills.
  HWND PageParent() const;
  RECT PageBounds() const;
  // The page control is laid out again (the cores size their control).
  virtual void PageResized() {}
  void LoadTimedOut();

 private:
  void Layout();
  void LayoutButtons();
  void DeliverPosted(std::uintptr_t id);
  void OpenWaitingPopup(WPARAM asking);
  void ShowHide(WPARAM wp);
  LRESULT HitTest(LPARAM lp);
  void ToggleMaximized();
  void CallHandler(int type, const std::string& name, shell::TAppcontext& context);
  static void LogDataMem(const char* what, const shell::TShareMem* block);
  // A press on the title bar (or its label) moves the form; a double click there toggles it
  // between maximised and normal while maximise or restore shows.
  bool InTitleBar(LPARAM clientPoint) const;
  void MoveByTitleBar();
  void TitleBarDoubleClick();

  bool FbFixed = false;
  POINT FPreMousePos{};
  std::string Furl;
  windows::TOpenNewFormSet FOpenFormSet;
  corvane::TProcWebBrowserEventEx FOnWebEventEx{};
  void* FuserContext = nullptr;
  bridge::TReplyWriter FRetDataMem;
  bool FOfflined = false;
  std::wstring FOfflineURl;
  std::string FLastUrl;
  std::string FFormName;
  int FKeepSession = 0;
  std::string FFormData;
  bool FTitleCanChg = true;
  HWND FParentWebForm = nullptr;
  bool FbSubFormStayTop = false;
  bool shownOnce_ = false;
  std::unique_ptr<borderless::TFormShadow> FormShadow;
  // Pop-ups waiting to be opened: core, URL and window options (FClsFrom, FAsyUrlOpen,
  // FTempControlParams).
  struct WaitingPopup {
    bool useIE = false;
    std::string url;
    shell::ComRef<shell::TControlParamsInf> params;
  };
  std::deque<WaitingPopup> waitingPopups_;
  bool FbIsPopForm = false;
  bool FbIsNoBorder = true;
  std::vector<HWND> popups_;
  bridge::TPendingTable<TEventData> posted_;
  int progress_ = -1;

  std::unique_ptr<forms::TPanel> pnlHead;
  std::unique_ptr<TTitleLabel> lblTitle;
  std::unique_ptr<forms::TFlatButton> btnClose, btnResize, btnMax, btnMin;
  std::unique_ptr<TRootPanel> pnlRoot;
  std::unique_ptr<forms::TPanel> pnlProgress;
  std::unique_ptr<forms::TFlatButton> debugButtons_[3];
  forms::TTimer tmrLoadUrlTimeOut;
};

}  // namespace webcore
