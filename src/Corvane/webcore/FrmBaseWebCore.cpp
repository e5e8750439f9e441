// TFrmBaseWebCore: creation, layout, style, navigation, the load time-out and the web events.
#include "webcore/FrmBaseWebCore.h"

#include <algorithm>

#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "Win/HandleFields.h"
#include "bridge/FrameText.h"
#include "bridge/RouterCore.h"
#include "bridge/WebEvents.h"
#include "forms/Application.h"
#include "shell/Quillon.h"
#include "webcore/RootPanel.h"
#include "webcore/TitleLabel.h"
#include "webcore/WebCoreMessages.h"
#include "windows/CreateWebCorForm.h"
#include "windows/FrameChrome.h"
#include "windows/WindowServices.h"

namespace webcore {
namespace {

// The form as designed: 611 x 412, centred.
constexpr int kDesignWidth = 611;
constexpr int kDesignHeight = 412;
constexpr COLORREF kHeadColor = RGB(250, 250, 250);
constexpr COLORREF kProgressColor = RGB(219, 233, 249);
constexpr int kProgressHeight = 17;
constexpr int kDebugButtonWidth = 40;
constexpr int kDebugButtonHeight = 18;

// A change takes effect at the next OpenUrl, which reads it when it starts the timer; a load
// already being timed keeps its old interval.
unsigned gLoadTimeOutMs = kDefaultLoadTimeOutMs;

// The constructor adds each form and the destructor takes it out, so a pointer found here belongs
// to a form not yet destroyed. The list does not own the forms.
std::vector<TFrmBaseWebCore*>& LiveForms() {
  static std::vector<TFrmBaseWebCore*> forms;
  return forms;
}

rules::TControlParams& Params() { return windows::WindowServices().ControlParams(); }

// Empty when the page is not on disk. The callers treat an empty path as "no offline page" and ask
// again at the next navigation or failure, so a page installed later is still found.
std::wstring DefaultOfflinePage() {
  const std::wstring page = shell::TQuillon::LibraryFolder() + L"offLine\\OffLine.html";
  return win::FileExists(page) ? page : std::wstring();
}

// Works on the work area, whose left and top need not be 0. For a work area of 1920 x 1040 at the
// origin, the design size 611 x 412 gives left (1920 - 611) / 2 = 654 and top (1040 - 412) / 2 =
// 314.
RECT Centred(int width, int height) {
  const RECT work = forms::ScreenWorkArea();
  const int left = work.left + (work.right - work.left - width) / 2;
  const int top = work.top + (work.bottom - work.top - height) / 2;
  return {left, top, left + width, top + height};
}

}  // namespace

unsigned LoadTimeOutMs() { return gLoadTimeOutMs; }
void SetLoadTimeOutMs(unsigned ms) { gLoadTimeOutMs = ms; }

// A linear search of the live forms. The result is null for a foreign window and for a form whose
// destructor has begun, so callers can use it to test whether a stored handle still means a form.
TFrmBaseWebCore* TFrmBaseWebCore::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  for (TFrmBaseWebCore* form : LiveForms())
    if (form->Handle() == hwnd) return form;
  return nullptr;
}

bool TFrmBaseWebCore::DebugEnabled() {
  const std::wstring ini = shell::TQuillon::LibraryFolder() + L"config.ini";
  return win::FileExists(ini) && ::GetPrivateProfileIntW(L"system", L"Debug", 0, ini.c_str()) == 1;
}

TFrmBaseWebCore::TFrmBaseWebCore(std::wstring className)
    : TForm(std::move(className)), FOpenFormSet(windows::EmptyOpenNewFormSet()) {
  SetBorderStyle(forms::TBorderStyle::bsNone);
  LiveForms().push_back(this);
}

TFrmBaseWebCore::~TFrmBaseWebCore() {
  // Comes first, so that FromHandle no longer finds this half-destroyed form while the rest is
  // taken down.
  std::erase(LiveForms(), this);
  tmrLoadUrlTimeOut.SetEnabled(false);
  // Drops the events not yet delivered, along with the context reference each one holds.
  posted_.Clear();
  // Pop-ups go with the form that opened them. A pop-up the form owns would lose its window with
  // the form's and never be freed: it is handed to the application's window first.
  for (HWND popup : popups_) {
    // A handle in the list may have outlived its window; only one that still belongs to a live
    // web-core form is given a new owner and closed. WM_CLOSE is posted, so the pop-up closes
    // after this destructor has returned.
    if (TFrmBaseWebCore* form = FromHandle(popup)) {
      if (::GetWindow(popup, GW_OWNER) == Handle()) form->SetOwner(forms::Application().Handle());
      ::PostMessageW(popup, WM_CLOSE, 0, 0);
    }
  }
  FormShadow.reset();
  if (const shell::TShareMem* block = FRetDataMem.Block()) LogDataMem("DataMem Free ", block);
}

void TFrmBaseWebCore::CreateParams(forms::TCreateParams& params) {
  TForm::CreateParams(params);
  params.Bounds = Centred(kDesignWidth, kDesignHeight);
}

// Builds the child controls in order of parentage: the head panel must exist before the label and
// caption buttons that use its handle as parent. Title bar, progress panel and debug buttons start
// hidden; SetFormStyle decides on the title bar.
void TFrmBaseWebCore::OnCreate() {
  SetCaption(Params().sGlobalTitle);
  pnlHead = std::make_unique<forms::TPanel>(Handle());
  pnlHead->HitTransparent = true;
  pnlHead->Bevel = false;
  pnlHead->SetColor(kHeadColor);
  pnlHead->SetVisible(false);
  lblTitle = std::make_unique<TTitleLabel>(pnlHead->Handle());
  lblTitle->SetColor(kHeadColor);
  lblTitle->OnMouseDown = [this](int, int) { MoveByTitleBar(); };
  lblTitle->OnDblClick = [this] { TitleBarDoubleClick(); };
  auto button = [](HWND parent, const wchar_t* text) {
    auto b = std::make_unique<forms::TFlatButton>(parent);
    b->SetText(text);
    return b;
  };
  btnClose = button(pnlHead->Handle(), L"×");
  btnResize = button(pnlHead->Handle(), L"❐");
  btnMax = button(pnlHead->Handle(), L"□");
  btnMin = button(pnlHead->Handle(), L"_");
  btnResize->SetVisible(false);
  btnClose->OnClick = [this] { Close(); };
  btnMax->OnClick = [this] { SetWindowState(forms::TWindowState::wsMaximized); };
  btnResize->OnClick = [this] { SetWindowState(forms::TWindowState::wsNormal); };
  btnMin->OnClick = [this] { MinWindow(); };

  pnlRoot = std::make_unique<TRootPanel>(Handle());
  pnlProgress = std::make_unique<forms::TPanel>(Handle());
  pnlProgress->Bevel = false;
  pnlProgress->SetColor(kProgressColor);
  pnlProgress->SetVisible(false);
  const wchar_t* debugTexts[] = {L"调试", L"关闭", L"刷新"};
  for (int i = 0; i < 3; ++i) {
    debugButtons_[i] = button(Handle(), debugTexts[i]);
    debugButtons_[i]->SetVisible(false);
  }
  debugButtons_[0]->OnClick = [this] { ShowDebug(); };
  debugButtons_[1]->OnClick = [this] { Close(); };
  debugButtons_[2]->OnClick = [this] { RefreshWeb(); };
  tmrLoadUrlTimeOut.OnTimer = [this] { LoadTimedOut(); };
  // Last, because Layout places the panels and debug buttons without testing each one for null.
  Layout();
}

bool TFrmBaseWebCore::HeadBarVisible() const { return pnlHead && pnlHead->Visible(); }

// Stacks title bar, page area and progress panel from top to bottom, then has the core fit its
// page control through PageResized. Call it after anything that shows or hides a panel. Before the
// root panel exists it does nothing.
void TFrmBaseWebCore::Layout() {
  if (!pnlRoot) return;
  RECT rc;
  ::GetClientRect(Handle(), &rc);
  int top = 0, bottom = rc.bottom;
  if (HeadBarVisible()) {
    pnlHead->SetBounds(0, 0, rc.right, windows::kHeadHeight);
    top = windows::kHeadHeight;
  }
  if (pnlProgress->Visible()) {
    // With a client height of 412 the panel starts at 412 - 17 = 395. In a very low window it
    // starts at the title bar's lower edge instead, so the page area's height never turns
    // negative.
    bottom = std::max<LONG>(top, rc.bottom - kProgressHeight);
    pnlProgress->SetBounds(0, bottom, rc.right, rc.bottom - bottom);
  }
  pnlRoot->SetBounds(0, top, rc.right, bottom - top);
  // The three buttons lie over the page's top left corner, 2 pixels apart: their left edges are at
  // 2, 44 and 86.
  for (int i = 0; i < 3; ++i)
    debugButtons_[i]->SetBounds(2 + i * (kDebugButtonWidth + 2), top + 2, kDebugButtonWidth,
                                kDebugButtonHeight);
  LayoutButtons();
  PageResized();
}

void TFrmBaseWebCore::LayoutButtons() {
  if (!pnlHead) return;
  windows::LayoutCaptionButtons(*pnlHead, {*btnClose, *btnResize, *btnMax, *btnMin, *lblTitle},
                                FOpenFormSet.bHideActionButton,
                                WindowState() == forms::TWindowState::wsMaximized);
}

HWND TFrmBaseWebCore::PageParent() const { return pnlRoot ? pnlRoot->Handle() : nullptr; }

// In the root panel's own client coordinates, inside its border; empty while there is no root
// panel.
RECT TFrmBaseWebCore::PageBounds() const {
  RECT rc{};
  if (!pnlRoot) return rc;
  ::GetClientRect(pnlRoot->Handle(), &rc);
  const int b = pnlRoot->BorderWidth;
  // The maximum keeps the rectangle from turning inside out: with a border of 4 and a client width
  // of 5, left is 4 and right is max(4, 1) = 4, a width of 0.
  return {rc.left + b, rc.top + b, std::max(rc.left + b, rc.right - b),
          std::max(rc.top + b, rc.bottom - b)};
}

// The layout runs only when the panel appears or disappears, not at each percentage. Progress()
// returns the value as given, while the text stops at 100: for 150 the panel reads "100%".
void TFrmBaseWebCore::ShowProgress(int percent) {
  progress_ = percent;
  const bool show = percent >= 0;
  if (pnlProgress->Visible() != show) {
    pnlProgress->SetVisible(show);
    Layout();
  }
  if (show) pnlProgress->SetText(std::to_wstring(std::min(percent, 100)) + L"%");
}

std::wstring TFrmBaseWebCore::Title() const { return lblTitle ? lblTitle->Text() : L""; }

void TFrmBaseWebCore::SetTitle(const std::wstring& title) {
  if (FTitleCanChg && lblTitle) lblTitle->SetText(title);
}

// ---- Navigation ----

void TFrmBaseWebCore::SetUrl(const std::string& ansiUrl) {
  if (FOfflineURl.empty()) FOfflineURl = DefaultOfflinePage();
  const bridge::FrameUrl parts = bridge::SplitOfflineMarker(win::AnsiToWide(ansiUrl));
  // The marker replaces the offline page set before, even when it names none; LoadFailed then
  // falls back to the default page.
  if (ansiUrl.find("#KQ_OffLinePage=") != std::string::npos) FOfflineURl = parts.offlinePage;
  Furl = parts.url.empty() ? "about:blank" : win::WideToAnsi(parts.url);
  FOfflined = false;
  // Setting the same URL twice loads it once; RefreshWeb is the way to reload. After LoadFailed
  // has opened the offline page, FLastUrl holds that page while Furl keeps the wanted one, so
  // setting the same URL again does load it.
  if (Furl != FLastUrl) OpenUrl(Furl);
}

void TFrmBaseWebCore::OpenUrl(const std::string& ansiUrl) {
  FLastUrl = ansiUrl;
  // Switched off and on again so that each load gets the full time-out, whatever was left of the
  // previous one.
  tmrLoadUrlTimeOut.SetEnabled(false);
  tmrLoadUrlTimeOut.SetInterval(LoadTimeOutMs());
  tmrLoadUrlTimeOut.SetEnabled(true);
}

void TFrmBaseWebCore::RefreshWeb() { ::PostMessageW(Handle(), kWmReload, 0, 0); }

// The timer stops even without a host handler. A status of 404 or 500 raises two events in this
// order, OnLoadError and then OnDocumentComplete; other statuses raise only the second.
void TFrmBaseWebCore::OnWebEventComplete(int status, const std::string& ansiUrl) {
  tmrLoadUrlTimeOut.SetEnabled(false);
  if (!isNeedEvent()) return;
  const std::string code = std::to_string(status);
  if (status == 404 || status == 500)
    PostEvent(13, "OnLoadError", {{"URL", ansiUrl}, {"httpStatusCode", code}});
  PostEvent(3, "OnDocumentComplete", {{"URL", ansiUrl}, {"httpStatusCode", code}});
}

// Fires once per load, as it switches its own timer off. It only tells the host, with "999" in
// place of an HTTP status; the load itself is not stopped.
void TFrmBaseWebCore::LoadTimedOut() {
  tmrLoadUrlTimeOut.SetEnabled(false);
  if (isNeedEvent()) PostEvent(13, "OnLoadError", {{"URL", Furl}, {"httpStatusCode", "999"}});
}

// The host is told before the reason is looked at, so it hears of failures that never lead to the
// offline page too. A blank page raises nothing.
void TFrmBaseWebCore::LoadFailed(unsigned reason) {
  if (Furl.empty() || Furl == "about:blank") return;
  if (FOfflineURl.empty()) FOfflineURl = DefaultOfflinePage();
  if (isNeedEvent())
    PostEvent(11, "OnLoadFailed", {{"URL", Furl}, {"OfflineUrl", win::WideToAnsi(FOfflineURl)}});
  if (reason == kFailNoOffline1 || reason == kFailNoOffline2) return;
  if (!FOfflineURl.empty() && win::FileExists(FOfflineURl)) {
    OpenUrl(win::WideToAnsi(FOfflineURl));
    // Set after OpenUrl; the next SetUrl clears it.
    FOfflined = true;
  }
}

// ---- Web events ----

bool TFrmBaseWebCore::isNeedEvent() const {
  // A null handler fails this test as well. CallHandler does not test again, so its callers must
  // check here first.
  return reinterpret_cast<std::uintptr_t>(FOnWebEventEx.Code) > 0xFFFF;
}

// A std::exception from the host's handler ends here as a log line, so it does not unwind through
// the form's message handling.
void TFrmBaseWebCore::CallHandler(int type, const std::string& name, shell::TAppcontext& context) {
  try {
    auto code = reinterpret_cast<corvane::WebBrowserEventCode>(FOnWebEventEx.Code);
    code(FOnWebEventEx.Data, Handle(), FuserContext, type, name.c_str(), &context);
  } catch (const std::exception& e) {
    win::WriteLogMsgW(L"异常 FOnWebEventEx：" + win::AnsiToWide(e.what()));
  }
}

// Stamps the caller number into the context, then takes one of two ways. A posted event is stored
// in posted_ and only its id travels in the message; DeliverPosted picks it up. A synchronous one
// calls the handler now and replaces `params` with its result; without a handler `params` stays as
// it was.
bool TFrmBaseWebCore::SendEvent(int type, const std::string& name, std::string& params, bool sync,
                                shell::TAppcontext& context, int callerNo) {
  shell::TJsCallerInf& caller = context.FJsCallerInf();
  context.SetCaller(callerNo, context.WebID());
  // Only the number changes; web ID, function name and parameters are written back as they were.
  caller.SetCall(callerNo, caller.WebID(), caller.FunName(), caller.JsonParams());
  if (!sync) {
    // Attach takes over a reference without adding one, so the stored event needs this one of its
    // own. The caller may then release its context before delivery.
    context.AddRef();
    TEventData data{callerNo, Handle(), FuserContext,
                    type,     name,     shell::ComRef<shell::TAppcontext>::Attach(&context),
                    params};
    const std::uintptr_t id = posted_.Add(std::move(data));
    // If the message cannot be posted, nobody would ever fetch the entry, so it is taken out again
    // and its context released.
    if (!::PostMessageW(Handle(), kWmPostedEvent, WPARAM(id), 0)) posted_.Take(id);
    return true;
  }
  if (isNeedEvent()) {
    CallHandler(type, name, context);
    params = caller.GetRetData();
  }
  return true;
}

// Take removes the entry, so an id is delivered at most once, and an unknown id is ignored. The
// handler is tested anew because it may have been changed since the event was posted.
void TFrmBaseWebCore::DeliverPosted(std::uintptr_t id) {
  auto data = posted_.Take(id);
  if (!data || !isNeedEvent()) return;
  CallHandler(data->iEventType, data->sEventName, *data->aAppContext.get());
}

shell::ComRef<shell::TAppcontext> TFrmBaseWebCore::GetCallerParamInf(EventParams params) {
  auto ctx = bridge::NewEventContext(*this);
  for (const auto& [key, value] : params) ctx->FControlParamsInf().Bag().Set(key, value);
  return ctx;
}

// The pairs reach the handler inside the context, not as the event's text, which stays empty. The
// local reference ends here; the stored event keeps its own.
void TFrmBaseWebCore::PostEvent(int type, const std::string& name, EventParams params,
                                int callerNo) {
  auto ctx = GetCallerParamInf(params);
  std::string text;
  SendEvent(type, name, text, false, *ctx.get(), callerNo);
}

// The event is posted, so the handler normally runs after the caption and label have changed. The
// caption follows every page title, the label only while FTitleCanChg is set.
void TFrmBaseWebCore::ChangeTitle(const std::wstring& title) {
  win::WriteLogMsgW(L"ChangeTitle = trd=[" + std::to_wstring(::GetCurrentThreadId()) + L" " +
                    title);
  if (isNeedEvent()) PostEvent(1, "OnTitleChange", {{"Text", win::WideToAnsi(title)}});
  SetCaption(title);
  SetTitle(title);
}

// The chosen command travels as the caller number, since the event carries no parameters of its
// own.
void TFrmBaseWebCore::OnWebEventPopupMenuClick(int command) {
  PostEvent(12, "OnPopupMenuClick", {}, command);
}

void TFrmBaseWebCore::SendWindowCloseEvent() {
  PostEvent(8, "OnEventWindowClose", {{"URL", Furl}});
}

// ---- Style, pop-ups, replies ----

void TFrmBaseWebCore::SetFormStyle(TFrmBaseWebCore* parent, void* userContext, bool useIE,
                                   corvane::TProcWebBrowserEventEx handler,
                                   IControlParamsInf* params) {
  windows::WindowOptions read = windows::ReadWindowOptions(params);
  // Replaces the whole record, so the opener, core and URL must be filled in after it.
  FOpenFormSet = read.record;
  FOpenFormSet.CallerHd = parent ? win::HandleField(parent->Handle()) : 0;
  FOpenFormSet.bUseIE = useIE;
  const char* url = params ? params->GetParamValue("URL") : nullptr;
  FOpenFormSet.SetUrl(url ? url : "");
  FbFixed = FOpenFormSet.bFixed != 0;
  // The form takes the size where it is; one never shown yet is centred at its new size, as a
  // new form comes up. A form shown again (a named form a page asks for anew) stays in place.
  const int width = FOpenFormSet.iWidth > 0 ? FOpenFormSet.iWidth : Width();
  // A size of 0 or less keeps the form's present one.
  const int height = FOpenFormSet.iHeight > 0 ? FOpenFormSet.iHeight : Height();
  const RECT at = shownOnce_ ? BoundsRect() : Centred(width, height);
  SetBounds(at.left, at.top, width, height);
  pnlHead->SetVisible(!FOpenFormSet.bHideHeadBar);
  // Any value but "0" counts as yes. The owner is then the application's main form or, without
  // one, the opener; a form is never made its own owner.
  FbSubFormStayTop = read.stayOnTop != "0";
  if (FbSubFormStayTop) {
    forms::TForm* main = forms::Application().MainForm();
    const HWND owner = main ? main->Handle() : parent ? parent->Handle() : nullptr;
    if (owner && owner != Handle()) SetOwner(owner);
  }
  SetCaption(Params().sGlobalTitle);
  FuserContext = userContext;
  FOnWebEventEx = handler;
  // Needed here because the title bar may have been shown or hidden above, and the buttons depend
  // on the new record.
  Layout();
  EnableShowDown();
  if (FOpenFormSet.popMax) SetWindowState(forms::TWindowState::wsMaximized);
}

void TFrmBaseWebCore::EnableShowDown() {
  if (!FormShadow) {
    FormShadow = std::make_unique<borderless::TFormShadow>();
    FormShadow->SetParentForm(Handle());
  }
  FormShadow->SetActive(true);
}

void TFrmBaseWebCore::AsyOpenPopForm(bool useIE, const std::string& ansiUrl,
                                     IControlParamsInf* params) {
  // The options are carried over key by key into an object of the request's own, as the pop-up
  // opens only after this call has returned. Without options the object stays empty.
  WaitingPopup popup{useIE, ansiUrl, shell::TControlParamsInf::Create()};
  if (params) {
    for (int i = 0; i < params->GetKeyCount(); ++i) {
      const char* key = params->GetKey(i);
      if (key) popup.params->SetParamValue(key, params->GetParamValue(key));
    }
  }
  // Queued before the message is posted, so the request is there when the message arrives.
  waitingPopups_.push_back(std::move(popup));
  ::PostMessageW(Handle(), kWmOpenPopup, reinterpret_cast<WPARAM>(Handle()), kOwnRequest);
}

void TFrmBaseWebCore::AddPopup(HWND popup) {
  // Null handles and repeats are left out, so the destructor posts one close per pop-up.
  if (popup && std::find(popups_.begin(), popups_.end(), popup) == popups_.end())
    popups_.push_back(popup);
}

void TFrmBaseWebCore::TrySetCallEvent(int, const std::string& funName, const std::string& eventName,
                                      const std::string& reply) {
  if (eventName.empty()) return;
  // Remembered because Write may put another block in its place; comparing the two shows whether
  // that happened. From then on the old pointer serves only as a number for the log.
  const shell::TShareMem* before = FRetDataMem.Block();
  const auto result = FRetDataMem.Write(eventName, reply);
  const shell::TShareMem* block = FRetDataMem.Block();
  if (block != before) {
    // The page's calls now come from another render process: its block replaced the last.
    if (before) LogDataMem("DataMem Free ", before);
    LogDataMem("DataMem Create ", block);
  }
  using Result = bridge::TReplyWriter::Result;
  // Three outcomes: a written reply is logged as such, one that is no longer awaited passes
  // silently, and anything else is logged as an error with the block's own error text, if there is
  // a block.
  if (result == Result::Written) {
    bridge::LogReplyWritten(eventName, funName, reply);
  } else if (result != Result::NotAwaited) {
    // ANSI throughout, as the reply's own line: the reply may be long. A page that no longer
    // waits for the reply (its call timed out) is no failure.
    static const std::string kFailed = win::WideToAnsi(L"错误，无法打开共享内存 evName=");
    win::WriteLogMsg(kFailed + eventName + " sFunName = " + funName + " data=" + reply + " " +
                     (block ? win::WideToAnsi(block->FsErr()) : std::string()));
  }
}

// Prints the address alone and never reads the block, so it may be given one that has already been
// replaced.
void TFrmBaseWebCore::LogDataMem(const char* what, const shell::TShareMem* block) {
  win::WriteLogMsg(what + std::to_string(reinterpret_cast<std::uintptr_t>(block)));
}

}  // namespace webcore
