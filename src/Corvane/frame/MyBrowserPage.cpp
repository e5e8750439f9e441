// TMyBrowser: what the bridge asks of the frame (web events, window operations of the root
// form, windows opened by pages, modal results) and the page's Pascal scripts.
#include <objbase.h>

#include "Text/TypedParams.h"
#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "Win/HandleFields.h"
#include "bridge/CallBack.h"
#include "bridge/FrameText.h"
#include "bridge/RouterCore.h"
#include "cache/ResManage.h"
#include "forms/Application.h"
#include "forms/Seams.h"
#include "frame/InstanceMgnt.h"
#include "frame/MyBrowser.h"
#include "shell/CorvaneContext.h"
#include "shell/FrameMessages.h"
#include "shell/Quillon.h"
#include "windows/MainForm.h"
#include "windows/NamedWindows.h"
#include "windows/WindowOpener.h"
#include "windows/WindowServices.h"

namespace frame {
namespace {

rules::TControlParams& Params() { return windows::WindowServices().ControlParams(); }

std::wstring Address(const void* p) { return std::to_wstring(reinterpret_cast<std::uintptr_t>(p)); }

}  // namespace

// The stored pointer is checked against the live forms on each call, since the form can go before
// the frame does. Callers must expect null.
windows::TMainForm* TMyBrowser::findRootForm() {
  return FTheRootForm && windows::IsLiveForm(FTheRootForm) ? FTheRootForm : nullptr;
}

// Without a live root form the frame's own set answers, so the returned reference is valid either
// way.
windows::TOpenNewFormSet& TMyBrowser::OwnerFormSet() {
  windows::TMainForm* root = findRootForm();
  return root ? root->MutableOpenFormSet() : FFormSet;
}

HWND TMyBrowser::EventSender() {
  windows::TMainForm* root = findRootForm();
  return root ? root->Handle() : nullptr;
}

void* TMyBrowser::EventUserContext() {
  windows::TMainForm* root = findRootForm();
  return root ? root->UserContext() : nullptr;
}

HWND TMyBrowser::RootHandle() {
  if (windows::TMainForm* root = findRootForm()) return root->Handle();
  // Without a live root form, the topmost parent window of the frame's own window is used.
  return ::GetAncestor(hwnd_, GA_ROOT);
}

HWND TMyBrowser::CallerHd() { return win::WindowFromField(OwnerFormSet().CallerHd); }

shell::TShareMem& TMyBrowser::CrossProcessBlock() {
  return windows::WindowServices().BrowserBlock();
}

// In a sub-process the host wants events even when there is no root form; otherwise the run mode
// of the root form decides.
bool TMyBrowser::IsNeedEvent() {
  if (Params().bInSubProc) return true;
  windows::TMainForm* root = findRootForm();
  return root &&
         (root->RunMode() == windows::RMSingleProcInc || root->RunMode() == windows::RMAsAppForm);
}

// True when the frame sits inside a foreign window: no live root form, a root with the child
// style, or the single-process embedded mode. A false result therefore also means that
// findRootForm gave a form, which CloseFromPage relies on.
bool TMyBrowser::IsIncSubProcForm() {
  windows::TMainForm* root = findRootForm();
  if (!root) return true;
  if (::GetWindowLongW(root->Handle(), GWL_STYLE) & WS_CHILD) return true;
  return root->RunMode() == windows::RMSingleProcInc;
}

// Sends an event to the host through the router and returns whether it was handled. The host
// answers by changing the parameters in the context, so callers that want the answer pass
// `context`; it is filled even if nobody handled the event.
bool TMyBrowser::RaiseEvent(int type, const std::string& name,
                            std::initializer_list<std::pair<const char*, std::string>> params,
                            shell::ComRef<shell::TAppcontext>* context, bool defaults) {
  auto ctx = bridge::NewEventContext(*this);
  // The defaults go in first, so that the event's own parameters win where both set the same key.
  if (defaults) shell::SetDefaultControlParams(ctx->FControlParamsInf());
  for (const auto& [key, value] : params) ctx->FControlParamsInf().Bag().Set(key, value);
  std::string reply;
  const bool handled = router_.SendEvent(type, name, reply, *ctx.get(), 0);
  if (context) *context = ctx;
  return handled;
}

void TMyBrowser::RootMoveWindow() {
  if (windows::TMainForm* root = findRootForm()) root->MoveWindow();
}

void TMyBrowser::RootToggleMax() {
  windows::TMainForm* root = findRootForm();
  if (!root) return;
  // A minimized window also becomes normal here; only a normal one is maximized.
  root->SetWindowState(root->WindowState() != forms::TWindowState::wsNormal
                           ? forms::TWindowState::wsNormal
                           : forms::TWindowState::wsMaximized);
}

void TMyBrowser::RootMin() {
  if (windows::TMainForm* root = findRootForm()) root->MinWindow();
}

void TMyBrowser::RootRestore() {
  if (windows::TMainForm* root = findRootForm()) root->Restore();
}

void TMyBrowser::CloseFromPage() {
  // An embedded frame does not own the window around it, so it only reports the wish to close.
  if (IsIncSubProcForm()) {
    SendWindowCloseEvent();
    return;
  }
  windows::TMainForm* root = findRootForm();
  const bool mainForm = forms::Application().MainForm() == root;
  // The main form closes directly only when iTaskbarICOMode is 0. With another mode it saves the
  // offline cache and gets a posted WM_CLOSE; a form that is not the main one gets the message
  // without the save.
  if (!mainForm || Params().iTaskbarICOMode != 0) {
    if (mainForm) windows::WindowServices().SaveOfflineCache();
    // Posted: the window (and this frame) must outlive the call that asked for it.
    ::PostMessageW(root->Handle(), WM_CLOSE, 1, 1);
  } else {
    windows::WindowServices().SaveOfflineCache();
    root->Close();
  }
}

void TMyBrowser::FlashRoot() {
  win::WriteLogMsg("FLashCefWindow 0.");
  windows::TMainForm* root = findRootForm();
  // A window already in the foreground needs no signal.
  if (!root || ::GetForegroundWindow() == root->Handle()) return;
  win::WriteLogMsg("FLashCefWindow 1.");
  // Five flashes of caption and taskbar button; the closing 0 selects the system's default rate.
  FLASHWINFO info{sizeof info, root->Handle(), FLASHW_CAPTION | FLASHW_TRAY, 5, 0};
  ::FlashWindowEx(&info);
  win::WriteLogMsg("FLashCefWindow 2.");
}

std::string TMyBrowser::RootWindowState() {
  windows::TMainForm* root = findRootForm();
  return bridge::WindowStateName(root ? root->WindowState() : forms::TWindowState::wsNormal);
}

std::string TMyBrowser::FormData() {
  windows::TMainForm* root = findRootForm();
  return root ? root->FormData() : std::string();
}

void TMyBrowser::SetFormData(const std::string& ansi) {
  if (windows::TMainForm* root = findRootForm()) root->SetFormData(ansi);
}

// Asks the host first if needed, then reuses the window that holds the requested name or opens a
// new one, and only then applies data, title and modal state and shows it. Each early return
// leaves the opener enabled, because the modal state is set last.
void TMyBrowser::OpenWindow(const bridge::ShowRequest& r) {
  try {
    auto options = bridge::ShowWindowOptions(r);
    rules::ParamBag& bag = options->Bag();

    // Macros are replaced before the host sees the address, so it judges the real one.
    std::string url = win::WideToAnsi(shell::GetQuillon().SetMacroValue(r.url));
    const std::string windowName = win::WideToAnsi(r.windowName);
    // Only windows without a head bar are put to the host here, and only where it takes events.
    if (bag.Get("HideHeadBar") == "1" && IsNeedEvent()) {
      shell::ComRef<shell::TAppcontext> ctx;
      // With the default window options, as a pop-up's event has them: the host reads the
      // window's size and open mode from it.
      if (RaiseEvent(corvane::kEvNewWindow, "OnNewWindow2",
                     {{"URL", url}, {"targetFrameName", windowName}}, &ctx, true)) {
        const rules::ParamBag& answer = ctx->FControlParamsInf().Bag();
        if (win::AnsiEqualsNoCase(answer.Get("Cancel"), "true")) return;
        // An empty answer keeps the requested address; "Cancel" above accepts any letter case.
        if (!answer.Get("URL").empty()) url = answer.Get("URL");
      }
    }
    windows::TMainForm* root = findRootForm();
    windows::TMainForm* form = nullptr;
    if (!windowName.empty()) {
      win::WriteLogMsg("get " + windowName + " in");
      forms::TForm* holder = windows::LiveNamedForm(windowName);
      // The cast gives null both when the name is free and when another kind of form holds it, so
      // `holder` is tested as well below.
      auto* named = dynamic_cast<windows::TMainForm*>(holder);
      win::WriteLogMsgW(L"get " + win::AnsiToWide(windowName) + L" Out" + Address(holder));
      if (holder && !named) {
        // A web-core form holds the name: that one shows again, no second window opens.
        if (r.modal) {
          bridge::ShowNameTakenError(hwnd_, windowName);
          return;
        }
        windows::ShowNamedWindow(holder, {url, bag.GetInt("KeepSession", 0),
                                          win::WideToAnsi(r.windowData), r.hasTitle, r.title});
        return;
      }
      if (named) {
        // A visible window cannot be turned into a modal one, but a hidden one with that name can
        // be used again.
        if (r.modal && named->Visible()) {
          bridge::ShowNameTakenError(hwnd_, windowName);
          return;
        }
        if (named->WindowState() == forms::TWindowState::wsMinimized) named->Restore();
        named->SetKeepSession(bag.GetInt("KeepSession", 0));
        named->BringToFront();
        named->SetUrl(url);
        form = named;
      }
    }
    if (!form) {
      form = windows::WindowOpener().OpenWebCoreForm(nullptr, root ? root->UserContext() : nullptr,
                                                     r.useIE, url, FOnWebEventEx, options.get());
      if (!form) return;
      // The form takes the name only if the registration succeeds; otherwise it opens unnamed and
      // later requests will not find it through this name.
      if (!windowName.empty() && windows::RegisterFormName(windowName, form)) {
        form->SetFormName(windowName);
        win::WriteLogMsgW(L"记忆 " + win::AnsiToWide(windowName) + L" 成功 " + Address(form));
      }
    }
    form->SetFormData(win::WideToAnsi(r.windowData));
    if (r.hasTitle) {
      form->SetTitle(r.title);
      // Comes after SetTitle, so the requested title is in place before changes are switched off.
      form->SetTitleCanChg(false);
    }
    if (r.modal) {
      // The modal state is made by hand: the opener's root window and this frame are disabled, the
      // page's callback number is kept, and the new form gets a link back. ModalResult follows
      // that link to reach CallModalCallback.
      if (root) ::EnableWindow(root->Handle(), FALSE);
      SetEnabled(false);
      FModalFormCallNo = r.callerNo;
      form->SetParentWebForm(this);
    }
    form->Show();
    form->BringToFront();
    ::SetForegroundWindow(form->Handle());
    if (bag.Get("FullScreen") == "1") form->SetWindowState(forms::TWindowState::wsMaximized);
    // A negative time is raised to 0, so -5 does not turn into a huge unsigned value.
    if (r.popBubble) form->SetAutoCloseTime(UINT(std::max(0, r.autoCloseMs)));
  } catch (const std::exception& e) {
    win::WriteLogMsgW(L"ShowForm异常：" + win::AnsiToWide(e.what()));
  }
}

void TMyBrowser::CallModalCallback(const std::vector<bridge::MsgValue>& args) {
  // Zero means that no modal window was opened with a callback.
  if (FModalFormCallNo == 0) return;
  bridge::SendCallJsFunObj(*this, FModalFormCallNo, args, true);
}

// Returns a result by one of two ways. A window opened by another page calls that page's callback
// and closes; one with a modal context stores the call in that context and posts the result code
// to its root form.
void TMyBrowser::ModalResult(const bridge::PageCall& call) {
  windows::TMainForm* root = findRootForm();
  if (!root) return;
  if (windows::IBrowserFrame* parent = root->ParentWebForm()) {
    auto* opener = dynamic_cast<TMyBrowser*>(parent);
    // The opener may be gone by now, so it is called only while it is still registered. The last
    // two arguments are left out: of five, the first three are passed on.
    if (opener && TInstanceMgnt::Get().IsExistInstance(opener) && call.args.size() >= 3)
      opener->CallModalCallback(
          std::vector<bridge::MsgValue>(call.args.begin(), call.args.end() - 2));
    // Closing must be allowed before the message is handled. It happens even when the callback
    // could not be called.
    root->SetCanClose(true);
    ::PostMessageW(root->Handle(), WM_CLOSE, 0, 0);
    return;
  }
  IAppContext* modal = root->ModalContext();
  if (!modal) return;
  IJsCallerInf* caller = nullptr;
  modal->JsCaller(&caller);
  if (!caller) return;
  text::CallerDescription desc;
  desc.funName = L"ModalResult";
  desc.webId = std::int64_t(reinterpret_cast<std::intptr_t>(hwnd_));
  for (size_t i = 0; i < call.PageArgCount(); ++i)
    desc.params.push_back(bridge::ToJsParam(call.args[i]));
  // The library made the context: its call object is the library's own.
  auto* own = static_cast<shell::TJsCallerInf*>(caller->Instance());
  // Only the description is new; number, web id and function name are written back unchanged.
  own->SetCall(own->CallerNO(), own->WebID(), own->FunName(),
               win::WideToAnsi(text::MakeCallerDescription(desc)));
  // Gives back the reference that JsCaller handed out, once the call has been stored.
  caller->Release();
  // The first argument becomes the result code, with 0 as the fallback. Without arguments nothing
  // is posted.
  if (call.PageArgCount() >= 1)
    ::PostMessageW(root->Handle(), windows::wm::WM_FRAME_MODAL_RESULT,
                   WPARAM(bridge::ValueInt(call.args[0], 0)), 0);
}

// ---- Page scripts ----

void TMyBrowser::BeginInitPsScript(bool runMain) {
  // Loads the collected page scripts into the script host. With runMain they are also compiled and
  // executed; without it the main script is left out and nothing runs. Exceptions end in the log,
  // so a bad script does not stop the caller, such as RunLoadEnd.
  try {
    const DWORD start = ::GetTickCount();
    // Empties the host first, or the scripts would pile up with each load end and each RunScript
    // call.
    FPSScriptMgnt->SetScript({});
    size_t size = 0;
    std::string text;  // every loaded script, for the log
    for (const ResourceDataPtr& r : FlstResDatas.Items()) {
      const std::wstring url = win::AnsiToWide(r->script.Url());
      const std::optional<std::string> content = r->script.Content();
      // Taken before the main script is skipped, so the text can hold more than `size` counts.
      if (content) text += *content;
      // Tested before the content, so a main script that is not wanted is never reported as
      // missing.
      if (bridge::IsMainScriptUrl(url) && !runMain) continue;
      if (!content || content->empty()) {
        win::WriteLogMsgW(L"无法加载：" + url);
        if (Params().Browser.EnableDebugLog)
          forms::MessageBoxTopmost(hwnd_, L"无法加载：" + url, L"错误", MB_ICONERROR);
        continue;
      }
      FPSScriptMgnt->AppendScript(*content);
      size += content->size();
    }
    // Stands in when nothing is compiled. Both logged times count from `start`: 20 ms of loading
    // and 30 ms of compiling and running show as about 50 each.
    DWORD compiled = ::GetTickCount();
    if (runMain && size > 0) {
      // Execute runs only after a successful Compile; either failure leaves its text in sMessage.
      const bool ok = FPSScriptMgnt->Compile() && FPSScriptMgnt->Execute();
      compiled = ::GetTickCount();
      if (ok) {
        win::WriteLogMsgW(L"程序运行OK：\r\n" + win::AnsiToWide(text));
      } else {
        const std::wstring message = win::AnsiToWide(FPSScriptMgnt->sMessage());
        win::WriteLogMsgW(L"程序运行异常：" + message + L"\r\n" + win::AnsiToWide(text));
        if (Params().Browser.EnableDebugLog)
          forms::MessageBoxTopmost(hwnd_, L"程序运行异常：" + message, L"错误", MB_ICONERROR);
      }
    }
    const DWORD end = ::GetTickCount();
    win::WriteLogMsgW(L"脚本耗时：" + std::to_wstring(end - start) + L" 编译耗时：" +
                      std::to_wstring(compiled - start) + L" 脚本大小：" + std::to_wstring(size));
  } catch (const std::exception& e) {
    win::WriteLogMsgW(L"BeginInitPsScript异常：" + win::AnsiToWide(e.what()));
  }
}

// Joins the loaded scripts in list order. Missing or empty ones are logged and skipped, and the
// result is empty if none remains.
std::string TMyBrowser::GetIncludeScript(bool includeMain) {
  std::string out;
  for (const ResourceDataPtr& r : FlstResDatas.Items()) {
    const std::wstring url = win::AnsiToWide(r->script.Url());
    if (bridge::IsMainScriptUrl(url) && !includeMain) continue;
    const std::optional<std::string> content = r->script.Content();
    if (!content || content->empty()) {
      win::WriteLogMsgW(L"GetIncludeScript无法加载：" + url);
      continue;
    }
    // The break goes only between scripts, so "A" and "B" become "A\r\nB" with nothing at the end.
    if (!out.empty()) out += "\r\n";
    out += *content;
  }
  return out;
}

bridge::ScriptOutcome TMyBrowser::LoadScript(const std::string& ansiScript) {
  // Replaces everything in the host, including the page scripts put there by BeginInitPsScript.
  FPSScriptMgnt->SetScript({ansiScript});
  bridge::ScriptOutcome r;
  r.ok = FPSScriptMgnt->Compile() && FPSScriptMgnt->Execute();
  r.text = r.ok ? std::string() : FPSScriptMgnt->sMessage();
  return r;
}

// Reloads and runs the page scripts in the frame's own host, then lets the root form run the
// include scripts followed by the given text.
bridge::ScriptOutcome TMyBrowser::RunScript(const std::string& ansiScript) {
  BeginInitPsScript(true);
  bridge::ScriptOutcome r;
  windows::TMainForm* root = findRootForm();
  if (!root) return r;
  // Leaves the main script out, as the line above the root check has already run it.
  std::string text = GetIncludeScript(false);
  if (!text.empty()) text += "\r\n";
  r.text = root->RunScript(text + ansiScript);
  // The root form returns an error text, so an empty one means success.
  r.ok = r.text.empty();
  return r;
}

// Calls a procedure in the scripts loaded last and returns its output values as packed JSON. An
// exception is logged, and whatever `output` then holds is still packed.
std::wstring TMyBrowser::CallScript(const std::string& procedure, const bridge::PageCall& call) {
  shell::ScriptParams input, output;
  // Starts at 1, so the first page argument is not passed on. From ("x", 2, 3.5) the procedure
  // gets 2 as a 64-bit integer and 3.5 as a double; other kinds go in as ANSI text.
  for (size_t i = 1; i < call.PageArgCount(); ++i) {
    const bridge::MsgValue& v = call.args[i];
    if (auto* b = std::get_if<bool>(&v))
      input.emplace_back(*b);
    else if (auto* n = std::get_if<std::int32_t>(&v))
      input.emplace_back(std::int64_t(*n));
    else if (auto* d = std::get_if<double>(&v))
      input.emplace_back(*d);
    else
      input.emplace_back(win::WideToAnsi(bridge::ValueText(v)));
  }
  try {
    FPSScriptMgnt->CallProc(procedure, input, output);
  } catch (const std::exception& e) {
    win::WriteLogMsgW(L"CallScript异常：" + win::AnsiToWide(e.what()));
  }
  std::vector<text::JsParam> results;
  // Each output value gives exactly one result, an empty string for other kinds, so positions stay
  // the same.
  for (const shell::ScriptValue& v : output) {
    if (auto* b = std::get_if<bool>(&v))
      results.emplace_back(*b);
    else if (auto* n = std::get_if<std::int64_t>(&v))
      results.emplace_back(*n);
    else if (auto* d = std::get_if<double>(&v))
      results.emplace_back(*d);
    else if (auto* s = std::get_if<std::string>(&v))
      results.emplace_back(win::AnsiToWide(*s));
    else
      results.emplace_back(std::wstring());
  }
  return text::PackJsonParams(results);
}

bool TMyBrowser::NetworkReachable() { return cache::GetResManage()->FbCanConect(); }

// Posted, so the result is handled later by the window's own message loop and not inside this
// call.
void TMyBrowser::PostHealthResult(int loaded) {
  ::PostMessageW(hwnd_, shell::kWmHealthResult, WPARAM(loaded), 1);
}

void TMyBrowser::PostReloadUrl() { ::PostMessageW(hwnd_, shell::kWmLoadUrl, 200, 200); }

}  // namespace frame
