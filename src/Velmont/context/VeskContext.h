#pragma once
// TVeskContext: the main program's one context object. The framework calls its event handler
// for everything that happens in the main browser window; it owns a hidden window through which
// other programs and the program's own threads reach it; it holds the manifest, the application
// ID and the command-line flags; it owns the action router and the splash time-out; it builds
// the encrypted URLs pages ask for. Made at start-up on the main thread and kept until the
// process ends; every handler runs on the main thread, the ActionHost side on any thread.
#include <windows.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Text/JsonMembers.h"
#include "Win/MessageNumbers.h"
#include "actions/ActionRouter.h"
#include "actions/ActionTypes.h"
#include "corvane/ContextIntf.h"

namespace velmont::splash {
class TfrmSplashFrm;
}

namespace velmont::context {

// Messages of the context window.
constexpr UINT WM_CTX_OPEN_LOGIN = 2025;         // 0, 0: open the login form
constexpr UINT WM_CTX_CALL_RESULT = 2026;        // id of a pending result: answer its page
constexpr UINT WM_CTX_UPDATE_LOGIN_USER = 2027;  // id of a handed-over login text
constexpr UINT WM_CTX_INIT_MESSAGE_CENTER = 1125;
static_assert(win::AllDifferent({WM_CTX_OPEN_LOGIN, WM_CTX_CALL_RESULT, WM_CTX_UPDATE_LOGIN_USER,
                                 WM_CTX_INIT_MESSAGE_CENTER}),
              "two messages of the context window share a number");
// Results.
constexpr LRESULT kCtxHandled = 100;
constexpr LRESULT kCtxLoginNotUpdated = 206;

// The manifest file could not be read: the program cannot start.
class EManifestMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TVeskContext : public actions::ActionHost {
 public:
  // Reads appPath + "MainFest.cfg" (EManifestMissing when it cannot be read; a text that is
  // not JSON leaves no manifest) and makes the hidden window, a child of `parentWindow` (the
  // application window) when given.
  TVeskContext(std::wstring appPath, HWND parentWindow, actions::NotifyOptions notifyOptions = {});
  ~TVeskContext() override;
  TVeskContext(const TVeskContext&) = delete;
  TVeskContext& operator=(const TVeskContext&) = delete;

  HWND Handle() const { return window_; }
  // The parsed manifest written back as JSON text; "" when there is none.
  std::wstring ManifestText() const;
  const std::wstring& ManifestFileText() const { return FmainFestCfg; }

  HWND MainFormHD() const { return FMainFormHD; }
  void SetMainFormHD(HWND window) { FMainFormHD = window; }
  bool IsInited() const { return FbIsInited; }
  HWND MainCallerID() const { return FMainCallerID; }

  void SetAppID(std::wstring appId);
  void SetStartFlags(bool runInQov, bool needOpenHelp);
  void SetPopFormUrl(std::wstring url) { FpopFormUrl = std::move(url); }

  actions::TActionRouter& Router() { return *FlstActions; }
  // Registers the program's business classes (app, sys, msg).
  void InitAllModules();
  int CallActionFun(const std::string& name, std::unique_ptr<actions::TCallerContext>& context) {
    return FlstActions->CallActionFun(name, context);
  }

  // The splash window the first document complete (or the time-out) closes.
  void SetSplash(std::unique_ptr<splash::TfrmSplashFrm> splash);
  bool HasSplash() const { return static_cast<bool>(splash_); }
  // Arms the splash time-out from "DyncConfig"/"DyncParams"/"splashWait" (default 1001 ms);
  // a value of 0, a negative one or a non-number arms nothing.
  void SetCheckFlashTime();
  // The splash time-out fired (Timer1).
  void OnSplashTimeout();

  // The framework's event handlers (TProcWebBrowserEventEx), main thread.
  void OnMainFormEvent(HWND sender, void* userContext, int eventType, const char* eventName,
                       IAppContext* context);
  void OnLoginFormEvent(HWND sender, void* userContext, int eventType, const char* eventName,
                        IAppContext* context);

  // Queues a finished call's result for its page; the window answers it (WM_CTX_CALL_RESULT).
  // Any thread.
  void PostCallResult(std::unique_ptr<actions::TCallerContext> context);

  // Runs "isNeedHelp();" in the page that first called an action.
  bool RunNeedHelpScript();

  // The app-key JSON of the synchronous page call "appKey".
  std::string AppKeyJson();
  // The URL routines of the tax calendar.
  std::wstring GetTaxCalendarURL();
  std::wstring EncryptString(const std::wstring& plain);

  // ActionHost
  std::wstring AppPath() override { return FappPath; }
  std::wstring AppID() override;
  bool TakeNeedOpenHelp() override { return FbIsNeedOpenHelp.exchange(false); }
  std::wstring DecryptString(const std::wstring& cipherText) override;
  std::wstring TaxCalendarURL() override { return GetTaxCalendarURL(); }
  std::string CallActionFun(const std::string& name, const framework::TypedArgs& args) override {
    return FlstActions->CallActionFun(name, args);
  }
  bool QueueNotification(const std::wstring& logName, actions::TNotifyType kind,
                         const framework::TypedArgs& args) override {
    return FlstActions->QueueNotification(logName, kind, args);
  }

  // The window's messages (main thread).
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

 private:
  void RunAction(const char* eventName, IAppContext* context, bool fromLoginForm);
  void OnNewWindow(IAppContext* context);
  void OnDocumentComplete();
  void CloseSplashAndShowMain();
  LRESULT OnCopyData(const COPYDATASTRUCT* data);
  LRESULT OnUpdateLoginUser(WPARAM id);
  LRESULT OnCallResult(WPARAM id);
  void OpenLoginForm();

  std::wstring FappPath;
  std::optional<text::ojson> FMainFest;
  std::wstring FmainFestCfg;
  HWND FMainFormHD = nullptr;
  bool FbIsInited = false;
  HWND FMainCallerID = nullptr;
  std::mutex appIdLock_;  // FAppID is read by actions on the workers
  std::wstring FAppID;
  std::wstring FpopFormUrl;
  bool FIsRunInQOV = false;
  std::atomic<bool> FbIsNeedOpenHelp{false};
  std::string FcurUrl;
  std::unique_ptr<splash::TfrmSplashFrm> splash_;
  HWND window_ = nullptr;
  // Texts and results that wait for their message, by id (a message carries only the id).
  std::map<WPARAM, std::string> pendingLogins_;  // main thread
  std::mutex resultsLock_;
  std::map<WPARAM, std::unique_ptr<actions::TCallerContext>> pendingResults_;
  std::atomic<WPARAM> nextId_{1};
  std::unique_ptr<actions::TActionRouter> FlstActions;
};

}  // namespace velmont::context
