// TMyBrowser: events of the Chromium and Internet Explorer controls, pop-ups, the context menu,
// dialogs, downloads, resource routing and saving a text file a page opened.
#include <objidl.h>

#include "Http/HttpClientIntf.h"
#include "Win/Ansi.h"
#include "Win/AtomicFile.h"
#include "Win/BoundaryGuard.h"
#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "bridge/ProgramLaunch.h"
#include "bridge/TamberkActions.h"
#include "bridge/WebEvents.h"
#include "forms/Application.h"
#include "forms/Seams.h"
#include "frame/FrameText.h"
#include "frame/InstanceMgnt.h"
#include "frame/LoadState.h"
#include "frame/MyBrowser.h"
#include "frame/SaveDialog.h"
#include "shell/Quillon.h"
#include "windows/MainForm.h"
#include "windows/WindowServices.h"

namespace frame {
namespace {

rules::TControlParams& Params() { return windows::WindowServices().ControlParams(); }

// Events of a window opened for a pop-up go to the opener's host, marked as a sub-window's. The
// receiver is the opening frame, used only while it is alive.
void __stdcall SubWindowEvent(void* self, HWND sender, void* user, int type, const char* name,
                              IAppContext* context) {
  auto* frame = static_cast<TMyBrowser*>(self);
  if (!TInstanceMgnt::Get().IsExistInstance(frame)) return;
  const corvane::TProcWebBrowserEventEx host = frame->EventHandler();
  if (!host.Code) return;
  if (context) {
    IControlParamsInf* params = nullptr;
    context->ControlParams(&params);
    if (params) {
      params->SetParamValue("isSubWindow", "1");
      params->Release();
    }
  }
  reinterpret_cast<corvane::WebBrowserEventCode>(host.Code)(host.Data, sender, user, type, name,
                                                            context);
}

bool AnswerBool(shell::TAppcontext& ctx, const char* key, bool def) {
  const std::string& v = ctx.FControlParamsInf().Bag().Get(key);
  if (win::AnsiEqualsNoCase(v, "true") || v == "-1" || v == "1") return true;
  if (win::AnsiEqualsNoCase(v, "false") || v == "0") return false;
  return def;
}

// Reads the whole body of a GET as the server sent it.
bool HttpGetBytes(const std::wstring& url, std::string& bytes) {
  IStream* raw = nullptr;
  if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, &raw))) return false;
  http::ComRef<IStream> stream;
  stream.Attach(raw);
  http::ComRef<http::IHttpClient> client = http::NewHttpClient();
  if (!client || !client->GetStream(url, nullptr, nullptr, stream.Get())) return false;
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  char buf[65536];
  ULONG n = 0;
  while (SUCCEEDED(stream->Read(buf, sizeof buf, &n)) && n) bytes.append(buf, n);
  return true;
}

}  // namespace

// ---- Chromium events ----

void TMyBrowser::OnAfterCreated(CefRefPtr<CefBrowser>) { ::PostMessageW(hwnd_, kWmLoadUrl, 1, 1); }

void TMyBrowser::OnAddressChange(CefRefPtr<CefFrame> frame, const std::wstring& url) {
  if (frame && frame->IsMain()) FCurBrowserUrl = win::WideToAnsi(url);
}

void TMyBrowser::OnTitleChange(const std::wstring& title) { TitleChange(title); }

void TMyBrowser::TitleChange(const std::wstring& text) {
  FTitle = text;
  windows::TMainForm* root = findRootForm();
  if (root && !text.empty()) root->SetTitle(text);
  if (!IsNeedEvent()) return;
  shell::ComRef<shell::TAppcontext> ctx;
  if (RaiseEvent(bridge::kEvTitleChange, "OnTitleChange", {{"Text", win::WideToAnsi(text)}},
                 &ctx)) {
    const std::string answer = ctx->FControlParamsInf().Bag().Get("Text");
    if (root && answer != win::WideToAnsi(text)) root->SetTitle(win::AnsiToWide(answer));
  }
}

void TMyBrowser::OnLoadStart(CefRefPtr<CefFrame>) { RefreshBackForward(); }

bool TMyBrowser::OnBeforeBrowse(CefRefPtr<CefFrame>, const std::wstring& url) {
  if (OpensInInternetExplorer(url) || bridge::ExecuteTamberkAction(*this, url)) return true;
  if (!IsNeedEvent()) return false;
  shell::ComRef<shell::TAppcontext> ctx;
  if (!RaiseEvent(bridge::kEvBeforeNavigate, "OnBeforeNavigate2",
                  {{"URL", win::WideToAnsi(url)}, {"Cancel", "0"}}, &ctx))
    return false;
  return AnswerBool(*ctx.get(), "Cancel", false);
}

bool TMyBrowser::OnProcessMessage(CefRefPtr<CefProcessMessage> message) {
  router_.Post(message);
  return true;
}

bool TMyBrowser::DoClose() {
  if (!IsIncSubProcForm()) return false;
  SendWindowCloseEvent();
  return true;
}

void TMyBrowser::SendWindowCloseEvent() {
  RaiseEvent(bridge::kEvWindowClose, "OnEventWindowClose", {{"URL", Furl}});
}

void TMyBrowser::OnBeforeContextMenu(CefRefPtr<CefMenuModel> model) {
  for (int i = 0; i < model->GetCount(); ++i) {
    const std::wstring label = model->GetLabelAt(i).ToWString();
    if (label.find(L"复制") != std::wstring::npos ||
        LowerCase(label).find(L"copy") != std::wstring::npos)
      return;
  }
  model->Clear();
  for (const std::wstring& item : Params().lstPopupMenus) {
    const size_t eq = item.find(L'=');
    const std::wstring name = item.substr(0, eq);
    if (name == L"分隔线") {
      model->AddSeparator();
      continue;
    }
    const std::wstring value = eq == std::wstring::npos ? L"" : item.substr(eq + 1);
    wchar_t* end = nullptr;
    long id = std::wcstol(value.c_str(), &end, 10);
    if (value.empty() || (end && *end)) id = 0;
    model->AddItem(int(id), name);
  }
}

bool TMyBrowser::OnContextMenuCommand(int commandId) {
  if (commandId == 1001) {
    ::PostMessageW(hwnd_, kWmLoadUrl, 1, 1);
  } else if (commandId == 1002) {
    if (CefRefPtr<CefBrowser> b = EngineBrowser()) b->GetHost()->Print();
  } else {
    auto ctx = bridge::NewEventContext(*this);
    std::string reply;
    router_.SendEvent(bridge::kEvPopupMenuClick, "OnPopupMenuClick", reply, *ctx.get(), commandId);
  }
  return true;
}

bool TMyBrowser::OnJSDialog(cef_jsdialog_type_t type, const std::wstring& message,
                            CefRefPtr<CefJSDialogCallback> callback) {
  const std::wstring title = forms::Application().Title();
  if (type == JSDIALOGTYPE_ALERT) {
    forms::MessageBoxTopmost(hwnd_, message, title, MB_ICONINFORMATION | MB_DEFBUTTON2);
  } else if (type == JSDIALOGTYPE_CONFIRM) {
    if (forms::MessageBoxTopmost(hwnd_, message, title,
                                 MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK)
      callback->Continue(true, L"true");
  }
  return true;
}

void TMyBrowser::OnBeforeDownload(CefRefPtr<CefDownloadItem>, const std::wstring& suggestedName,
                                  CefRefPtr<CefBeforeDownloadCallback> callback) {
  callback->Continue(shell::TQuillon::LibraryFolder() + suggestedName, true);
}

void TMyBrowser::OnDownloadUpdated(CefRefPtr<CefDownloadItem> item) {
  const int percent = item->GetPercentComplete();
  const bool show = item->IsInProgress() && percent < 100;
  progressPercent_ = show ? std::min(percent, 100) : -1;
  if (pnlProgress->Visible() != show) {
    pnlProgress->SetVisible(show);
    LayoutPage();
  }
  if (show) pnlProgress->SetText(std::to_wstring(std::max(percent, 0)) + L"%");
}

bool TMyBrowser::OnBeforePopup(const std::wstring& url, const std::wstring& frameName) {
  // I/O thread: the decision needs the windows, so the main thread takes the pop-up over.
  CefRefPtr<CefTask> task;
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

void TMyBrowser::PopupInMainThread(const std::wstring& url, const std::wstring& frameName) {
  if (OpensInInternetExplorer(url)) {
    bridge::ShellOpen(L"iexplore.exe", url, L"", SW_SHOWNORMAL);
    return;
  }
  win::WriteLogMsgW(L"cefBrowserBeforePopup " + url);
  if (url.empty()) return;
  std::wstring ext;
  if (IsListedFileUrl(url, &ext)) {
    if (ext == L"txt") {
      FcurTxtUrl = win::WideToAnsi(url);
      ::PostMessageW(hwnd_, kWmSaveTextFile, 1, 1);
    } else if (CefRefPtr<CefBrowser> b = EngineBrowser()) {
      b->GetMainFrame()->LoadURL(url);  // the engine downloads it
    }
    return;
  }
  if (OwnerFormSet().iOpenStat == rules::OSInSelf) {
    if (CefRefPtr<CefBrowser> b = EngineBrowser()) b->GetMainFrame()->LoadURL(url);
    return;
  }
  bool opened = false;
  shell::ComRef<shell::TAppcontext> ctx;
  if (IsNeedEvent() &&
      RaiseEvent(bridge::kEvNewWindow, "OnNewWindow2",
                 {{"URL", win::WideToAnsi(url)}, {"targetFrameName", win::WideToAnsi(frameName)}},
                 &ctx, true)) {
    if (AnswerBool(*ctx.get(), "Cancel", false)) return;
    std::string answered = ctx->FControlParamsInf().Bag().Get("URL");
    if (answered.empty()) answered = win::WideToAnsi(url);
    opened = OpenInFrameworkWindow(answered, ctx.get());
  } else {
    opened = OpenInFrameworkWindow(win::WideToAnsi(url), nullptr);
  }
  if (!opened) {
    // No framework window took it: the engine shows the page in a window of its own.
    CefWindowInfo info;
    info.SetAsPopup(nullptr, frameName);
    CefBrowserHost::CreateBrowser(info, nullptr, url, CefBrowserSettings{});
  }
}

bool TMyBrowser::OpenInFrameworkWindow(const std::string& url, shell::TAppcontext* answered) {
  windows::TMainForm* root = findRootForm();
  if (!root) return false;
  windows::TOpenNewFormSet& set = root->MutableOpenFormSet();
  const std::uint8_t openStat = set.iOpenStat;
  const bool popout = root->IsPopout();
  const bool popupRules = openStat == rules::OSNewWindow || openStat == rules::OSAuto;
  corvane::TProcWebBrowserEventEx handler = FOnWebEventEx;
  if (popupRules) {
    root->SetPopout(true);
    set.iOpenStat = rules::OSNewWindow;
    if (answered) root->SetSubFormParams(&answered->FControlParamsInf());
    handler = {reinterpret_cast<void*>(&SubWindowEvent), this};
    root->SetSubWebEventHandler(handler);
  }
  windows::TOpenNewFormSet copy = set;
  copy.iOpenStat = rules::OSInSelf;
  windows::TMainForm* form = nullptr;
  const bool opened = root->showUrlInNewForm(url, copy, handler, &form);
  if (popupRules && windows::IsLiveForm(root)) {
    root->MutableOpenFormSet().iOpenStat = openStat;
    root->SetPopout(popout);
    root->SetSubFormParams(nullptr);
    root->SetSubWebEventHandler({});
  }
  return opened;
}

void TMyBrowser::SaveTextFile() {
  const std::wstring url = win::AnsiToWide(FcurTxtUrl);
  std::string bytes;
  if (!HttpGetBytes(url, bytes)) return;
  std::wstring file = LastUrlSegment(url);
  if (!RunSaveDialog(hwnd_, file)) return;
  if (win::FileExists(file) &&
      forms::MessageBoxTopmost(hwnd_, L"您要保存的文件已经存在，是否复盖？", L"提示",
                               MB_OKCANCEL | MB_ICONWARNING) != IDOK)
    return;
  // The server's bytes, unchanged: no re-encoding of the text.
  win::WriteFileAtomic(file, bytes);
}

CefRefPtr<CefResourceHandler> TMyBrowser::GetResourceHandler(CefRefPtr<CefBrowser> browser,
                                                             CefRefPtr<CefFrame> frame,
                                                             CefRefPtr<CefRequest> request) {
  FPreUrlAccessTime = ::GetTickCount();
  const std::wstring url = request->GetURL().ToWString();
  if (url.rfind(L"https://native//", 0) == 0 || url.rfind(L"http://native//", 0) == 0) {
    const NativeHandlerMaker maker = NativeHandler();
    ++ServedResourceCount();
    return maker ? maker(browser, frame, request) : nullptr;
  }
  if (IsPageScriptRequest(request)) {
    auto record = std::make_shared<TKqResoureData>();
    record->url = url;
    FlstResDatas.Add(record);
    return NewPageScriptHandler(request, record);
  }
  ++ServedResourceCount();
  return nullptr;
}

// ---- Internet Explorer events ----

void TMyBrowser::BeforeNavigate2(const std::wstring& url, bool& cancel) {
  if (bridge::ExecuteTamberkAction(*this, url)) {
    cancel = true;
    return;
  }
  if (!IsNeedEvent()) return;
  shell::ComRef<shell::TAppcontext> ctx;
  if (RaiseEvent(bridge::kEvBeforeNavigate, "OnBeforeNavigate2",
                 {{"URL", win::WideToAnsi(url)}, {"Cancel", "0"}}, &ctx))
    cancel = AnswerBool(*ctx.get(), "Cancel", false);
}

void TMyBrowser::StatusTextChange(const std::wstring& text) {
  if (text.rfind(L"完成", 0) != 0) sCurOverUrl = win::WideToAnsi(text);
  if (IsNeedEvent())
    RaiseEvent(bridge::kEvStatusTextChange, "OnStatusTextChange",
               {{"Text", win::WideToAnsi(text)}});
}

void TMyBrowser::CommandStateChange(int command, bool enabled) {
  if (command == ie::CSC_NAVIGATEFORWARD) FGoForwardEnabled = enabled;
  if (command == ie::CSC_NAVIGATEBACK) FGoBackEnabled = enabled;
}

void TMyBrowser::NewWindow2(ie::IIeBrowser*& target, bool& cancel) {
  std::string url = sCurOverUrl;
  if (IsNeedEvent()) {
    shell::ComRef<shell::TAppcontext> ctx;
    if (RaiseEvent(bridge::kEvNewWindow, "OnNewWindow2", {{"URL", url}}, &ctx)) {
      url = ctx->FControlParamsInf().Bag().Get("URL");
      if (url.empty()) {
        cancel = true;
        return;
      }
    }
  }
  windows::TMainForm* root = findRootForm();
  if (OwnerFormSet().iOpenStat != rules::OSInSelf && root) {
    windows::TOpenNewFormSet& set = root->MutableOpenFormSet();
    const std::uint8_t openStat = set.iOpenStat;
    const bool popout = root->IsPopout();
    const bool popupRules = openStat == rules::OSNewWindow || openStat == rules::OSAuto;
    if (popupRules) {
      root->SetPopout(true);
      set.iOpenStat = rules::OSNewWindow;
    }
    windows::TOpenNewFormSet copy = set;
    copy.iOpenStat = rules::OSInSelf;
    copy.bUseIE = 1;
    if (copy.bHideHeadBar) {
      copy.bHideActionButton = 0;
      copy.bHidePageControl = 0;
    }
    ie::IIeBrowser* page = nullptr;
    root->showUrlInNewFormForIE(&page, copy, nullptr);
    if (popupRules && windows::IsLiveForm(root)) {
      root->MutableOpenFormSet().iOpenStat = openStat;
      root->SetPopout(popout);
    }
    target = page;
    if (!page) cancel = true;
    return;
  }
  // In this frame: the current control stays alive behind the page's new window.
  if (ieWebBrowser) lstBrowsers.push_back(std::move(ieWebBrowser));
  if (!oleInitialized_) oleInitialized_ = SUCCEEDED(::OleInitialize(nullptr));
  ieWebBrowser = ie::CreateIeBrowser(pnlArea->Handle(), this);
  target = ieWebBrowser.get();
  ApplyPageSize();
  chkWebIsCloseTag_ = 2;
  tmrChkWebIsClose.SetEnabled(true);
}

void TMyBrowser::DownloadBegin() {
  if (IsNeedEvent()) RaiseEvent(bridge::kEvDownloadBegin, "OnDownloadBegin", {});
}

void TMyBrowser::DownloadComplete() {
  if (IsNeedEvent()) RaiseEvent(bridge::kEvDownloadComplete, "OnDownloadComplete", {});
}

void TMyBrowser::DocumentComplete(const std::wstring& url) {
  if (IsIeErrorPage(url)) {
    const std::wstring page = DefaultOfflinePage();
    if (FOfflineURl.empty()) FOfflineURl = page;
    ::PostMessageW(hwnd_, kWmShowOfflinePage, 1, 1);
  }
  windows::TMainForm* root = findRootForm();
  if (windows::WindowServices().DebugEnabled() && Params().Browser.AutoTestCnt > 0 && root &&
      forms::Application().MainForm() != root) {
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
    RaiseEvent(bridge::kEvDocumentComplete, "OnDocumentComplete", {{"URL", win::WideToAnsi(url)}});
  win::WriteLogMsgW(L"end browser URL:" + url);
}

}  // namespace frame
