/*
 * Turns the engine's events into actions of one web-core form. Page calls, text-file saves and
 * pop-up requests arrive as messages at a hidden window of the sink and are carried out in
 * HandleMessage, on the thread that created the window. Pop-up requests start on the I/O thread,
 * so their texts wait in popups_ and only an id is posted. The remaining events act directly on
 * the form or on the bridge helpers.
 */
#include "webcore/CefCoreEvent.h"

#include "Win/Ansi.h"
#include "Win/BoundaryGuard.h"
#include "Win/DayLog.h"
#include "Win/MemberWindowProc.h"
#include "Win/WindowClasses.h"
#include "bridge/EngineUi.h"
#include "bridge/FrameText.h"
#include "bridge/ProgramLaunch.h"
#include "bridge/RegisteredFunctions.h"
#include "bridge/RouterCore.h"
#include "forms/Application.h"
#include "frame/LoadError.h"
#include "native/NativePath.h"
#include "native/WebNativeScheme.h"
#include "webcore/CefCoreRouter.h"
#include "webcore/FrmCefWebCore.h"
#include "webcore/WebCoreMessages.h"
#include "windows/WindowServices.h"
#include "engine/EngineObjects.h"

namespace webcore {
namespace {

constexpr wchar_t kSinkClass[] = L"TCefCoreEvent";

std::wstring Id(const void* p) { return std::to_wstring(reinterpret_cast<std::uintptr_t>(p)); }

}  // namespace

std::unique_ptr<ICoreSink> NewCoreSink(TfrmCefWebCore& form) {
  return std::make_unique<TCefCoreEvent>(form);
}

TCefCoreEvent::TCefCoreEvent(TfrmCefWebCore& form)
    : FWebCoreForm(form), router_(std::make_unique<TSinkRouter>(*this)) {
  // The window must exist before the sink joins the list below, because page calls are routed
  // through it and other threads can find the sink from then on.
  hwnd_ = win::CreateHiddenWindow(
      kSinkClass, &win::MemberWindowProc<&TCefCoreEvent::HandleMessage, "TCefCoreEvent.WndProc">,
      WS_POPUP, forms::Application().Handle(), this);
  bridge::TRegisteredFunctions::WebCoreSinks().AddFrame(this);
}

TCefCoreEvent::~TCefCoreEvent() {
  // Waits for a caller on another thread that is sending to this sink's page.
  bridge::TRegisteredFunctions::WebCoreSinks().Drop(this);
  // Calls and pop-ups still waiting are discarded before the window goes, so none is carried out
  // for a form that is closing.
  router_->ClearPending();
  popups_.Clear();
  // Clearing the user data first detaches the window from this object before DestroyWindow sends
  // its last messages.
  if (hwnd_) {
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
}

size_t TCefCoreEvent::PendingCalls() const { return router_->PendingCount(); }

void TCefCoreEvent::ClearDatas() { bridge::TRegisteredFunctions::WebCoreSinks().Forget(this); }

// WebId and RootHandle both name the form's window, not the sink's hidden one.
HWND TCefCoreEvent::WebId() { return FWebCoreForm.Handle(); }
int TCefCoreEvent::OpenState() { return FWebCoreForm.OpenState(); }
std::string TCefCoreEvent::SrcUrl() { return FWebCoreForm.SrcUrl(); }
HWND TCefCoreEvent::RootHandle() { return FWebCoreForm.Handle(); }

bool TCefCoreEvent::SendToRender(CefRefPtr<CefProcessMessage> message) {
  return FWebCoreForm.SendToRender(message);
}

// For page calls and pop-ups wp carries the id of an entry kept on this side, not a pointer, so an
// entry that is already gone can be detected.
LRESULT TCefCoreEvent::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kWmRoutePageCall:
      // Without the engine's browser the call cannot be answered: its copy goes, never kept.
      if (FWebCoreForm.EngineBrowser()) {
        router_->RoutePending(std::uintptr_t(wp));
      } else {
        router_->DropPending(std::uintptr_t(wp));
      }
      return 0;
    case kWmSaveTextFile:
      // The message carries no address; it is read from FcurTxtUrl, the member that Popup hands to
      // TakeFilePopup together with this window.
      bridge::SaveTextFromUrl(FWebCoreForm.Handle(), win::AnsiToWide(FcurTxtUrl));
      return 0;
    case kWmPopupRequest:
      // Take removes the entry, so a request is handled at most once, and an id no longer in the
      // table does nothing.
      if (auto request = popups_.Take(std::uintptr_t(wp))) Popup(request->first, request->second);
      return 0;
    default: return ::DefWindowProcW(hwnd_, msg, wp, lp);
  }
}

// ---- Engine events ----

void TCefCoreEvent::OnTitleChange(const std::wstring& title) { FWebCoreForm.ChangeTitle(title); }

// The form hears of the completion before its load-end flag is set. A null frame is reported with
// an empty address.
void TCefCoreEvent::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int status) {
  FWebCoreForm.OnWebEventComplete(status,
                                  frame ? win::WideToAnsi(frame->GetURL().ToWString()) : "");
  FWebCoreForm.SetLoadEnd(true);
}

void TCefCoreEvent::OnLoadError(CefRefPtr<CefFrame> frame, int code, const std::wstring& text,
                                const std::wstring& failedUrl) {
  // The switch to http is asked of the sink's own window, which leaves it (no handler).
  frame::ReportLoadError(frame, code, text, failedUrl, hwnd_, FWebCoreForm.Handle());
}

// True cancels the navigation. Addresses meant for Internet Explorer are opened there and never
// load here; for the others the form decides whether the address was a command.
bool TCefCoreEvent::OnBeforeBrowse(CefRefPtr<CefFrame>, const std::wstring& url) {
  if (bridge::OpensInInternetExplorer(url)) {
    bridge::ShellOpen(L"iexplore.exe", url, L"", SW_SHOWNORMAL);
    return true;
  }
  return FWebCoreForm.ExecuteTamberkAction(url);
}

// Only posts the call; the routing follows when the sink's window receives its message. True tells
// the engine that the message was handled.
bool TCefCoreEvent::OnProcessMessage(CefRefPtr<CefProcessMessage> message) {
  win::WriteLogMsgW(L"cefBrowserProcessMessageReceived [" + Id(this) + L"] ");
  router_->Post(message);
  return true;
}

// False lets the engine go on closing. A form for which isIncSubProcForm holds only gets the close
// event, and true keeps the engine from closing the window itself.
bool TCefCoreEvent::DoClose() {
  if (!FWebCoreForm.isIncSubProcForm()) return false;
  FWebCoreForm.SendWindowCloseEvent();
  return true;
}

void TCefCoreEvent::OnBeforeContextMenu(CefRefPtr<CefMenuModel> model) {
  bridge::BuildContextMenu(model, windows::WindowServices().ControlParams().lstPopupMenus);
}

// Reload and print are done here, and any other id goes to the form as a click on one of its own
// menu entries. True in every case, so the engine runs no default command.
bool TCefCoreEvent::OnContextMenuCommand(int commandId) {
  if (commandId == bridge::kMenuReload) {
    FWebCoreForm.RefreshWeb();
  } else if (commandId == bridge::kMenuPrint) {
    // Without a browser host the print command is dropped.
    if (CefRefPtr<CefBrowserHost> host = engine::HostOf(FWebCoreForm.EngineBrowser()))
      host->Print();
  } else {
    FWebCoreForm.OnWebEventPopupMenuClick(commandId);
  }
  return true;
}

bool TCefCoreEvent::OnJSDialog(cef_jsdialog_type_t type, const std::wstring& message,
                               CefRefPtr<CefJSDialogCallback> callback) {
  return bridge::AnswerJsDialog(FWebCoreForm.Handle(), type, message, callback);
}

void TCefCoreEvent::OnBeforeDownload(CefRefPtr<CefDownloadItem>, const std::wstring& suggestedName,
                                     CefRefPtr<CefBeforeDownloadCallback> callback) {
  // True asks the engine to show its save dialog, with the target as the proposed path.
  callback->Continue(bridge::DownloadTarget(suggestedName), true);
}

void TCefCoreEvent::OnDownloadUpdated(CefRefPtr<CefDownloadItem> item) {
  FWebCoreForm.ShowProgress(bridge::DownloadProgress(item));
}

bool TCefCoreEvent::OnBeforePopup(const std::wstring& url, const std::wstring& frameName) {
  // The engine's own pop-up is always cancelled; the sink's window decides on the main thread.
  const std::uintptr_t id = popups_.Add({url, frameName});
  // If the message cannot be posted nobody would collect the entry, so it is taken out again at
  // once.
  if (!::PostMessageW(hwnd_, kWmPopupRequest, WPARAM(id), 0)) popups_.Take(id);
  return true;
}

// Decides in three steps: a file pop-up is taken over by the bridge, otherwise the host may refuse
// the window through the event, and what remains opens as a pop-up form.
void TCefCoreEvent::Popup(const std::wstring& url, const std::wstring& frameName) {
  if (bridge::TakeFilePopup(url, FWebCoreForm.EngineBrowser(), hwnd_, FcurTxtUrl)) return;
  std::string target = win::WideToAnsi(url);
  auto ctx = FWebCoreForm.GetCallerParamInf(
      {{"URL", target}, {"targetFrameName", win::WideToAnsi(frameName)}});
  // The defaults go in before the event, because the same context then passes through the host and
  // on to the new form; set later, they would overwrite what the host changed.
  shell::SetDefaultControlParams(ctx->FControlParamsInf());
  // A form that wants no events opens the window without asking.
  if (FWebCoreForm.isNeedEvent()) {
    std::string answer;
    FWebCoreForm.SendEvent(2, "OnNewWindow2", answer, true, *ctx.get(), 0);
    if (!bridge::AcceptNewWindow(*ctx.get(), target)) return;
  }
  FWebCoreForm.AsyOpenPopForm(false, target, &ctx->FControlParamsInf());
}

CefRefPtr<CefResourceHandler> TCefCoreEvent::GetResourceHandler(CefRefPtr<CefBrowser> browser,
                                                                CefRefPtr<CefFrame> frame,
                                                                CefRefPtr<CefRequest> request) {
  const std::wstring url = request->GetURL().ToWString();
  // The flag is atomic because this runs on the I/O thread while DoDestroy may set it elsewhere.
  // Once it is set, no further native handler is created.
  if (FDoDestroy) {
    win::WriteLogMsgW(L"放弃请求:" + url);
    return nullptr;
  }
  win::WriteLogMsgW(L"请求[trd:" + std::to_wstring(::GetCurrentThreadId()) + L"]:" + url);
  // Null leaves the request to the engine's normal loading; only native addresses get a handler of
  // their own.
  if (!native::IsNativeHttpForm(url)) return nullptr;
  return native::CreateNativeSchemeHandler(browser, frame, request);
}

}  // namespace webcore
