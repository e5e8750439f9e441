// TMyBrowser: events of the Chromium and Internet Explorer controls, pop-ups, the context menu,
// dialogs, downloads, resource routing and saving a text file a page opened.
#include "Win/Ansi.h"
#include "Win/BoundaryGuard.h"
#include "Win/DayLog.h"
#include "bridge/EngineUi.h"
#include "bridge/FrameText.h"
#include "bridge/RouterCore.h"
#include "bridge/TamberkActions.h"
#include "bridge/WebEvents.h"
#include "cache/CacheText.h"
#include "cache/LoadState.h"
#include "cache/PreLoadWindow.h"
#include "forms/Application.h"
#include "frame/InstanceMgnt.h"
#include "frame/MyBrowser.h"
#include "native/NativePath.h"
#include "native/WebNativeScheme.h"
#include "shell/FrameMessages.h"
#include "shell/Quillon.h"
#include "windows/MainForm.h"
#include "windows/WindowServices.h"
#include "engine/EngineObjects.h"

namespace frame {
namespace {

rules::TControlParams& Params() { return windows::WindowServices().ControlParams(); }

// Events of a window opened for a pop-up go to the opener's host, marked as a sub-window's. The
// receiver is the opening frame, used only while it is alive.
void __stdcall SubWindowEvent(void* self, HWND sender, void* user, int type, const char* name,
                              IAppContext* context) {
  // The receiver arrives as a bare pointer and its frame may be gone by now. It goes to
  // IsExistInstance first and is dereferenced only when that confirms the frame; otherwise the
  // event is dropped.
  auto* frame = static_cast<TMyBrowser*>(self);
  if (!TInstanceMgnt::Get().IsExistInstance(frame)) return;
  const corvane::TProcWebBrowserEventEx host = frame->EventHandler();
  if (!host.Code) return;
  if (context) {
    // The interface is asked for and released here. The mark is set before the call below so that
    // the host already finds it when its handler runs. An event without a context is passed on
    // unmarked.
    IControlParamsInf* params = nullptr;
    context->ControlParams(&params);
    if (params) {
      params->SetParamValue("isSubWindow", "1");
      params->Release();
    }
  }
  // The host's own Data replaces `self` as the first argument: the pop-up was given this frame as
  // receiver, while the host expects the value it registered.
  reinterpret_cast<corvane::WebBrowserEventCode>(host.Code)(host.Data, sender, user, type, name,
                                                            context);
}

}  // namespace

// ---- Chromium events ----

void TMyBrowser::OnAfterCreated(CefRefPtr<CefBrowser>) {
  ::PostMessageW(hwnd_, shell::kWmLoadUrl, 1, 1);
}

// Subframes report address changes too. Taking them would replace the page's address with that of
// an embedded frame.
void TMyBrowser::OnAddressChange(CefRefPtr<CefFrame> frame, const std::wstring& url) {
  if (frame && frame->IsMain()) FCurBrowserUrl = win::WideToAnsi(url);
}

void TMyBrowser::OnTitleChange(const std::wstring& title) { TitleChange(title); }

// Both engines end here, since OnTitleChange forwards to it. The page's title is applied first and
// the host is asked afterwards, so the window has a title even when no events are wanted; an empty
// text leaves the window title alone.
void TMyBrowser::TitleChange(const std::wstring& text) {
  FTitle = text;
  windows::TMainForm* root = findRootForm();
  if (root && !text.empty()) root->SetTitle(text);
  if (!IsNeedEvent()) return;
  shell::ComRef<shell::TAppcontext> ctx;
  if (RaiseEvent(corvane::kEvTitleChange, "OnTitleChange", {{"Text", win::WideToAnsi(text)}},
                 &ctx)) {
    const std::string answer = ctx->FControlParamsInf().Bag().Get("Text");
    // The event goes out with the page's text, so an unchanged answer equals it and needs no
    // second SetTitle.
    if (root && answer != win::WideToAnsi(text)) root->SetTitle(win::AnsiToWide(answer));
  }
}

void TMyBrowser::OnLoadStart(CefRefPtr<CefFrame>) { RefreshBackForward(); }

// True stops the navigation. Special URLs are taken before the event check, so they work for
// frames whose host wants no events, and the host is not asked about them. "Cancel" goes out as
// "0", so a host that leaves it alone lets the page load.
bool TMyBrowser::OnBeforeBrowse(CefRefPtr<CefFrame>, const std::wstring& url) {
  if (bridge::OpensInInternetExplorer(url) || bridge::ExecuteTamberkAction(*this, url)) return true;
  if (!IsNeedEvent()) return false;
  shell::ComRef<shell::TAppcontext> ctx;
  if (!RaiseEvent(corvane::kEvBeforeNavigate, "OnBeforeNavigate2",
                  {{"URL", win::WideToAnsi(url)}, {"Cancel", "0"}}, &ctx))
    return false;
  return bridge::AnswerBool(*ctx.get(), "Cancel", false);
}

bool TMyBrowser::OnProcessMessage(CefRefPtr<CefProcessMessage> message) {
  router_.Post(message);
  return true;
}

// True tells the engine that the close is dealt with here: the host is sent the close event and
// acts on it. With false the engine goes on with its normal close.
bool TMyBrowser::DoClose() {
  if (!IsIncSubProcForm()) return false;
  SendWindowCloseEvent();
  return true;
}

void TMyBrowser::SendWindowCloseEvent() {
  RaiseEvent(corvane::kEvWindowClose, "OnEventWindowClose", {{"URL", Furl}});
}

void TMyBrowser::OnBeforeContextMenu(CefRefPtr<CefMenuModel> model) {
  bridge::BuildContextMenu(model, Params().lstPopupMenus);
}

// Reload and print are handled here; any other id goes to the host as a menu click carrying that
// id. True is returned for all of them, which keeps the engine from running a default action of
// its own.
bool TMyBrowser::OnContextMenuCommand(int commandId) {
  if (commandId == bridge::kMenuReload) {
    ::PostMessageW(hwnd_, shell::kWmLoadUrl, 1, 1);
  } else if (commandId == bridge::kMenuPrint) {
    if (CefRefPtr<CefBrowserHost> host = engine::HostOf(EngineBrowser())) host->Print();
  } else {
    auto ctx = bridge::NewEventContext(*this);
    std::string reply;
    router_.SendEvent(corvane::kEvPopupMenuClick, "OnPopupMenuClick", reply, *ctx.get(), commandId);
  }
  return true;
}

bool TMyBrowser::OnJSDialog(cef_jsdialog_type_t type, const std::wstring& message,
                            CefRefPtr<CefJSDialogCallback> callback) {
  return bridge::AnswerJsDialog(hwnd_, type, message, callback);
}

void TMyBrowser::OnBeforeDownload(CefRefPtr<CefDownloadItem>, const std::wstring& suggestedName,
                                  CefRefPtr<CefBeforeDownloadCallback> callback) {
  // The second argument makes the engine show its save dialog, with the computed target as the
  // proposal.
  callback->Continue(bridge::DownloadTarget(suggestedName), true);
}

// A negative progress means there is nothing to show. The layout is redone only when the panel
// appears or disappears, not on each progress report: going from -1 to 0 shows the panel with
// "0%", going from 40 to 41 changes just the text.
void TMyBrowser::OnDownloadUpdated(CefRefPtr<CefDownloadItem> item) {
  progressPercent_ = bridge::DownloadProgress(item);
  const bool show = progressPercent_ >= 0;
  if (pnlProgress->Visible() != show) {
    pnlProgress->SetVisible(show);
    LayoutPage();
  }
  if (show) pnlProgress->SetText(std::to_wstring(progressPercent_) + L"%");
}

// Returning true always suppresses the engine's own pop-up. Whether and where the page opens is
// settled later by PopupInMainThread, so this method cannot report the outcome.
bool TMyBrowser::OnBeforePopup(const std::wstring& url, const std::wstring& frameName) {
  // I/O thread: the decision needs the windows, so the main thread takes the pop-up over.
  CefRefPtr<CefTask> task;
  // The task keeps the window handle and copies of the strings, not `this`, because the frame can
  // be destroyed before the task runs. Execute finds the frame again through the window's user
  // data, which reads as null once the window is gone, and checks it against the live instances.
  struct PopupTask : CefTask {
    HWND frameWindow;
    std::wstring url, name;
    void Execute() override {
      auto* self = reinterpret_cast<TMyBrowser*>(::GetWindowLongPtrW(frameWindow, GWLP_USERDATA));
      if (self && TInstanceMgnt::Get().IsExistInstance(self)) {
        win::GuardedVoid("TMyBrowser.Popup", [&] { self->PopupInMainThread(url, name); });
      }
    }
    IMPLEMENT_REFCOUNTING(PopupTask)
  };
  CefRefPtr<PopupTask> t = new PopupTask;
  t->frameWindow = hwnd_;
  t->url = url;
  t->name = frameName;
  CefPostTask(TID_UI, t.get());
  return true;
}

// Order matters: file pop-ups are taken first, then a frame set to OSInSelf loads the URL itself
// without asking the host. Only after that is the host asked, and its cancel returns at once, so
// it never reaches the engine window at the end.
void TMyBrowser::PopupInMainThread(const std::wstring& url, const std::wstring& frameName) {
  if (bridge::TakeFilePopup(url, EngineBrowser(), hwnd_, FcurTxtUrl)) return;
  if (OwnerFormSet().iOpenStat == rules::OSInSelf) {
    if (CefRefPtr<CefFrame> main = engine::MainFrame(EngineBrowser())) main->LoadURL(url);
    return;
  }
  bool opened = false;
  shell::ComRef<shell::TAppcontext> ctx;
  if (IsNeedEvent() &&
      RaiseEvent(corvane::kEvNewWindow, "OnNewWindow2",
                 {{"URL", win::WideToAnsi(url)}, {"targetFrameName", win::WideToAnsi(frameName)}},
                 &ctx, true)) {
    if (bridge::AnswerBool(*ctx.get(), "Cancel", false)) return;
    std::string answered = ctx->FControlParamsInf().Bag().Get("URL");
    // An empty answer means the host did not choose another address, so the requested one is used.
    // NewWindow2 treats an empty answer differently: there it cancels.
    if (answered.empty()) answered = win::WideToAnsi(url);
    opened = OpenInFrameworkWindow(answered, ctx.get());
  } else {
    opened = OpenInFrameworkWindow(win::WideToAnsi(url), nullptr);
  }
  if (!opened) {
    // No framework window took it: the engine shows the page in a window of its own.
    CefWindowInfo info;
    // No parent and no client are given, so the window stands alone and this frame receives none
    // of its events.
    info.SetAsPopup(nullptr, frameName);
    CefBrowserHost::CreateBrowser(info, nullptr, url, CefBrowserSettings{});
  }
}

// Changes the root's settings for the length of one `open` call and then puts them back. With
// OSAuto, for example, the root reads OSNewWindow while `open` runs and OSAuto again afterwards.
// For states other than OSNewWindow and OSAuto the root is left untouched and the frame's own
// handler is passed on.
bool TMyBrowser::WithPopoutRules(shell::TAppcontext* answered, const PopoutOpener& open) {
  windows::TMainForm* root = findRootForm();
  if (!root) return false;
  windows::TOpenNewFormSet& set = root->MutableOpenFormSet();
  // Both values must be read before the block below overwrites them; they are what the restore
  // writes back.
  const std::uint8_t openStat = set.iOpenStat;
  const bool popout = root->IsPopout();
  const bool popupRules = openStat == rules::OSNewWindow || openStat == rules::OSAuto;
  corvane::TProcWebBrowserEventEx handler = FOnWebEventEx;
  if (popupRules) {
    root->SetPopout(true);
    set.iOpenStat = rules::OSNewWindow;
    if (answered) root->SetSubFormParams(&answered->FControlParamsInf());
    // `this` becomes the receiver that SubWindowEvent gets as `self` and checks for being alive.
    handler = {reinterpret_cast<void*>(&SubWindowEvent), this};
    root->SetSubWebEventHandler(handler);
  }
  // Copied after the changes above so that the new window inherits them. The open state is then
  // altered in the copy alone; the root keeps its own.
  windows::TOpenNewFormSet copy = set;
  copy.iOpenStat = rules::OSInSelf;
  const bool opened = open(*root, copy, handler);
  // The root may have been closed while `open` ran, so it is checked before being touched, and its
  // set is fetched again instead of going through `set`. Parameters and handler are cleared so
  // that a later window does not inherit those of this pop-up.
  if (popupRules && windows::IsLiveForm(root)) {
    root->MutableOpenFormSet().iOpenStat = openStat;
    root->SetPopout(popout);
    root->SetSubFormParams(nullptr);
    root->SetSubWebEventHandler({});
  }
  return opened;
}

bool TMyBrowser::OpenInFrameworkWindow(const std::string& url, shell::TAppcontext* answered) {
  return WithPopoutRules(answered, [&](windows::TMainForm& root, windows::TOpenNewFormSet& copy,
                                       corvane::TProcWebBrowserEventEx handler) {
    windows::TMainForm* form = nullptr;
    return root.showUrlInNewForm(url, copy, handler, &form);
  });
}

void TMyBrowser::SaveTextFile() { bridge::SaveTextFromUrl(hwnd_, win::AnsiToWide(FcurTxtUrl)); }

// The engine calls this on its I/O thread, which is why the times and flags shared with the main
// thread are atomic. There are three outcomes: a native URL gets its own handler, a URL with
// neither buffer folder nor page script returns null and is loaded by the engine itself, and the
// rest is served through a record.
CefRefPtr<CefResourceHandler> TMyBrowser::GetResourceHandler(CefRefPtr<CefBrowser> browser,
                                                             CefRefPtr<CefFrame> frame,
                                                             CefRefPtr<CefRequest> request) {
  const DWORD now = ::GetTickCount();
  // Stamped before any decision, so requests left to the engine count as access as well.
  FPreUrlAccessTime = now;
  const std::wstring url = request->GetURL().ToWString();
  win::WriteLogMsgW(L"请求:" + url);
  if (native::IsNativeHttpForm(url)) {
    ++cache::ServedResourceCount();
    return native::CreateNativeSchemeHandler(browser, frame, request);
  }
  const bool pageScript = IsPageScriptRequest(request);
  std::wstring host;
  const std::wstring folder = shell::GetQuillon().GetBufferDir(url, &host);
  // A page script goes through a record even without a buffer folder, because the frame has to
  // keep its record.
  if (folder.empty() && !pageScript) {
    ++cache::ServedResourceCount();
    return nullptr;
  }
  const cache::ResourceDataPtr record =
      cache::NewFrameRecord(url, hwnd_, Params().BufferDir, folder, host, pageScript);
  // Pre-load while the frame's first page shows, and within a short window after each cached
  // request of it (the scripts of a page shown from the cache ask for more right after).
  std::uint32_t windowStart = FiCanPreLoadSetTime;
  // The window start is passed as a local copy because the call may move it; the result is stored
  // back for the next request.
  const bool preLoad = cache::TakePreLoad(FbCanPreLoad, FbDiableBuffer, now, windowStart);
  FiCanPreLoadSetTime = windowStart;
  // Only page scripts are kept in the frame's list; other records are handed just to their
  // handler.
  if (pageScript) FlstResDatas.Add(record);
  return cache::NewResourceHandle(record, preLoad);
}

// ---- Internet Explorer events ----

void TMyBrowser::BeforeNavigate2(const std::wstring& url, bool& cancel) {
  // Special actions come before the event check, as in OnBeforeBrowse. When no event is raised,
  // `cancel` keeps the value the control passed in.
  if (bridge::ExecuteTamberkAction(*this, url)) {
    cancel = true;
    return;
  }
  if (!IsNeedEvent()) return;
  shell::ComRef<shell::TAppcontext> ctx;
  if (RaiseEvent(corvane::kEvBeforeNavigate, "OnBeforeNavigate2",
                 {{"URL", win::WideToAnsi(url)}, {"Cancel", "0"}}, &ctx))
    cancel = bridge::AnswerBool(*ctx.get(), "Cancel", false);
}

void TMyBrowser::StatusTextChange(const std::wstring& text) {
  // While the mouse is over a link, the status text is its URL, and NewWindow2 relies on the last
  // one seen. Texts starting with the "done" word are skipped so that a finished load does not
  // overwrite it; an empty text does clear it.
  if (text.rfind(L"完成", 0) != 0) sCurOverUrl = win::WideToAnsi(text);
  if (IsNeedEvent())
    RaiseEvent(corvane::kEvStatusTextChange, "OnStatusTextChange",
               {{"Text", win::WideToAnsi(text)}});
}

void TMyBrowser::CommandStateChange(int command, bool enabled) {
  if (command == ie::CSC_NAVIGATEFORWARD) FGoForwardEnabled = enabled;
  if (command == ie::CSC_NAVIGATEBACK) FGoBackEnabled = enabled;
}

// The control's event names no URL, so the last status text stands in for it. The outcome is
// reported through the arguments: `target` is the control that will load the new page, and
// `cancel` stops the opening.
void TMyBrowser::NewWindow2(ie::IIeBrowser*& target, bool& cancel) {
  std::string url = sCurOverUrl;
  shell::ComRef<shell::TAppcontext> ctx;
  if (IsNeedEvent()) {
    if (RaiseEvent(corvane::kEvNewWindow, "OnNewWindow2", {{"URL", url}}, &ctx)) {
      url = ctx->FControlParamsInf().Bag().Get("URL");
      if (url.empty()) {
        cancel = true;
        return;
      }
    }
  }
  // The root is required as well, since WithPopoutRules opens nothing without one; such a frame
  // falls through to opening the page in itself.
  if (OwnerFormSet().iOpenStat != rules::OSInSelf && findRootForm()) {
    if (url != sCurOverUrl) {
      // The control's new window would load the page's own URL: the URL the host answered
      // opens in a framework window of its own instead.
      cancel = true;
      OpenInFrameworkWindow(url, ctx.get());
      return;
    }
    ie::IIeBrowser* page = nullptr;
    WithPopoutRules(ctx.get(), [&](windows::TMainForm& root, windows::TOpenNewFormSet& copy,
                                   corvane::TProcWebBrowserEventEx) {
      copy.bUseIE = 1;
      // A window without a head bar still shows its action buttons and page control: both hide
      // flags are reset, in the copy only.
      if (copy.bHideHeadBar) {
        copy.bHideActionButton = 0;
        copy.bHidePageControl = 0;
      }
      return root.showUrlInNewFormForIE(&page, copy, nullptr);
    });
    target = page;
    // Without a target and without a cancel, Internet Explorer would open a window of its own.
    if (!page) cancel = true;
    return;
  }
  // In this frame: the current control stays alive behind the page's new window (which is not
  // opened when no control can be made for it).
  if (!oleInitialized_) oleInitialized_ = SUCCEEDED(::OleInitialize(nullptr));
  // The new control is made before the current one is moved away, so a failure leaves the frame
  // with its present page.
  std::unique_ptr<ie::IIeBrowser> page = ie::CreateIeBrowser(pnlArea->Handle(), this);
  if (!page) {
    cancel = true;
    return;
  }
  // The old control is parked, not destroyed: this event may still be running inside it, and its
  // page is the opener of the new one.
  if (ieWebBrowser) lstBrowsers.push_back(std::move(ieWebBrowser));
  ieWebBrowser = std::move(page);
  target = ieWebBrowser.get();
  ApplyPageSize();
  // The same timer serves two cases told apart by the tag: 2 for a page that replaced its opener
  // in this frame, 1 when DocumentComplete starts it.
  chkWebIsCloseTag_ = 2;
  tmrChkWebIsClose.SetEnabled(true);
}

void TMyBrowser::DownloadBegin() {
  if (IsNeedEvent()) RaiseEvent(corvane::kEvDownloadBegin, "OnDownloadBegin", {});
}

void TMyBrowser::DownloadComplete() {
  if (IsNeedEvent()) RaiseEvent(corvane::kEvDownloadComplete, "OnDownloadComplete", {});
}

void TMyBrowser::DocumentComplete(const std::wstring& url) {
  if (bridge::IsIeErrorPage(url)) {
    const std::wstring page = DefaultOfflinePage();
    // An offline address that is already set is kept; the default only fills a gap. The message is
    // posted, not sent, so the control's event returns before the page is replaced.
    if (FOfflineURl.empty()) FOfflineURl = page;
    ::PostMessageW(hwnd_, shell::kWmShowOfflinePage, 1, 1);
  }
  windows::TMainForm* root = findRootForm();
  if (windows::WindowServices().DebugEnabled() && Params().Browser.AutoTestCnt > 0 && root &&
      forms::Application().MainForm() != root) {
    // A CloseDelay of 0 counts as not set and gives 1300; a value of 500 is used as it is. The
    // main form is excluded above, so this timer starts only for other windows.
    tmrTest.SetInterval(Params().Browser.CloseDelay ? Params().Browser.CloseDelay : 1300);
    tmrTest.SetEnabled(true);
  }
  if (OwnerFormSet().iOpenStat != rules::OSInSelf) {
    chkWebIsCloseTag_ = 1;
    tmrChkWebIsClose.SetEnabled(true);
  }
  win::WriteLogMsgW(std::wstring(L"wbBrowserDocumentComplete bInSubProc=") +
                    (IsNeedEvent() ? L"True" : L"False"));
  if (IsNeedEvent())
    RaiseEvent(corvane::kEvDocumentComplete, "OnDocumentComplete", {{"URL", win::WideToAnsi(url)}});
  win::WriteLogMsgW(L"end browser URL:" + url);
}

}  // namespace frame
