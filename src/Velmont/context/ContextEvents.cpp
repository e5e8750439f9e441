// The main context's event handlers: what the framework reports of the main browser window
// and of the login form, and the page calls of business actions.
#include "context/VeskContext.h"

#include "Win/Ansi.h"
#include "corvane/HostHandler.h"
#include "framework/Corvane.h"
#include "framework/FrameWindows.h"
#include "framework/StartupTimes.h"
#include "splash/SplashForm.h"

namespace velmont::context {
namespace {

// Size of a window a page opens (text values of the window parameters).
constexpr char kNewWindowWidth[] = "900";
constexpr char kNewWindowHeight[] = "600";

void Log(const std::string& ansi) { framework::Corvane().WriteLog(ansi); }

}  // namespace

void TVeskContext::OnMainFormEvent(HWND, void*, int eventType, const char* eventName,
                                   IAppContext* context) {
  // A null event name becomes empty text, since building a std::string from a null pointer is
  // undefined.
  const std::string name = eventName ? eventName : "";
  Log("OnMainFormEvent IN " + name);
  // A dot marks a business action such as "sys.Enc". The close, new-window and document types are
  // tested before it, the call types after it, so "sys.Enc" runs as an action whatever its call
  // type while "appKey" reaches the synchronous branch.
  const bool dotted = name.find('.') != std::string::npos;
  if (eventType == corvane::kEvWindowClose) {
    // nothing
  } else if (eventType == corvane::kEvNewWindow) {
    OnNewWindow(context);
  } else if (eventType == corvane::kEvDocumentComplete) {
    OnDocumentComplete();
  } else if (dotted) {
    RunAction(eventName, context, false);
  } else if (eventType == corvane::kEvAsyncCall) {
    // Posted, not called directly: the login form is modal, and opening it here would hold up this
    // handler until the form closes.
    if (name == "OpenLogin" && window_) ::PostMessageW(window_, WM_CTX_OPEN_LOGIN, 0, 0);
  } else if (eventType == corvane::kEvSyncCall && context) {
    auto caller = framework::JsCallerOf(*context);
    // Names other than "appKey" get empty text. The temporary JSON string lives until the end of
    // this statement, so its pointer is valid during the call.
    if (caller) caller->SetRetData(name == "appKey" ? AppKeyJson().c_str() : "");
  }
  Log("OnMainFormEvent OUT " + name);
}

void TVeskContext::OnLoginFormEvent(HWND, void*, int, const char* eventName, IAppContext* context) {
  const std::string name = eventName ? eventName : "";
  if (name.find('.') != std::string::npos) RunAction(eventName, context, true);
}

void TVeskContext::RunAction(const char* eventName, IAppContext* context, bool fromLoginForm) {
  if (!context) return;
  auto call = std::make_unique<actions::TCallerContext>(framework::ComPtr<IAppContext>(context));
  // The first calling page is kept for RunNeedHelpScript; calls from the login form do not count.
  if (!fromLoginForm && !FMainCallerID) FMainCallerID = call->WebID();
  const std::string name = eventName;
  const int result = FlstActions->CallActionFun(name, call);
  if (result != actions::kDone) return;  // not run: no answer; queued: the worker answers
  // A nonzero caller number is answered through a page callback; with 0 the result goes back on
  // the caller object of the event itself.
  if (call->CallerNO() != 0) {
    framework::Corvane().JsCaller().CallJsFunction(call->WebID(), call->CallerNO(),
                                                   call->FRetValue);
  } else if (auto caller = call->JsCaller()) {
    if (fromLoginForm) Log(name + win::WideToAnsi(L"为同步返回"));
    caller->SetRetData(call->FRetValue.c_str());
  }
}

void TVeskContext::OnNewWindow(IAppContext* context) {
  if (!context) return;
  auto params = framework::ControlParamsOf(*context);
  if (!params) return;
  FcurUrl = params->GetParamValue("URL");
  params->SetParamValue("Width", kNewWindowWidth);
  params->SetParamValue("Height", kNewWindowHeight);
  // Without a pop-up page the new window keeps its own URL and only its size is changed.
  if (FpopFormUrl.empty()) return;
  const std::string cipher = CallActionFun("sys.Enc", {framework::Arg(win::AnsiToWide(FcurUrl))});
  params->SetParamValue("URL", (win::WideToAnsi(FpopFormUrl) + "?url=" + cipher).c_str());
  params->SetBooleanParamValue("HideHeadBar", 1);
}

void TVeskContext::OnDocumentComplete() {
  auto& times = framework::StartupTimes();
  // A LoadTime of 0 means not yet recorded. If the time-out removed the splash first, the next
  // finished document still records it, and later ones leave it alone.
  if (splash_) {
    times.LoadTime = times.Elapsed();
    CloseSplashAndShowMain();
  } else if (times.LoadTime == 0) {
    times.LoadTime = times.Elapsed();
  }
}

// Needs a splash: both callers test splash_ first. Resetting it makes whichever of page load and
// time-out comes second skip this step.
void TVeskContext::CloseSplashAndShowMain() {
  splash_->Close();
  splash_.reset();
  if (FMainFormHD) framework::ShowForm(FMainFormHD);
  FbIsInited = true;
}

bool TVeskContext::RunNeedHelpScript() {
  return framework::ExecuteJavaScript(FMainCallerID, "isNeedHelp();");
}

}  // namespace velmont::context
