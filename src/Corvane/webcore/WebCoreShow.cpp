#include "webcore/WebCoreShow.h"

#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "bridge/RouterCore.h"
#include "shell/Quillon.h"
#include "webcore/FrmBaseWebCore.h"
#include "webcore/WebCoreForms.h"
#include "windows/NamedWindows.h"

namespace webcore {
namespace {

std::wstring Id(const void* p) { return std::to_wstring(reinterpret_cast<std::uintptr_t>(p)); }

// Web event 2 for a window without a title bar: false when the host cancelled it; a URL it
// names replaces `url`.
bool AskHost(TFrmBaseWebCore& opener, std::string& url, const std::string& windowName) {
  auto ctx = opener.GetCallerParamInf();
  shell::SetDefaultControlParams(ctx->FControlParamsInf());
  ctx->FControlParamsInf().Bag().Set("URL", url);
  ctx->FControlParamsInf().Bag().Set("targetFrameName", windowName);
  std::string answer;
  opener.SendEvent(2, "OnNewWindow2", answer, true, *ctx.get(), 0);
  return bridge::AcceptNewWindow(*ctx.get(), url);
}

// The live web-core form registered under the name; a modal request for one that shows is an
// error the page is told about. A browser window that holds the name shows again (a modal
// request for it is refused the same way): no second window opens. Null when there is no
// web-core form to go on with (`*done` when the request was dealt with).
TFrmBaseWebCore* NamedForm(TFrmBaseWebCore& opener, const std::string& name, bool modal,
                           const windows::NamedShow& show, bool* done) {
  win::WriteLogMsgW(L"get " + win::AnsiToWide(name) + L" in");
  forms::TForm* holder = windows::LiveNamedForm(name);
  auto* named = dynamic_cast<TFrmBaseWebCore*>(holder);
  win::WriteLogMsgW(L"get " + win::AnsiToWide(name) + L" Out" + Id(holder));
  if (holder && modal && (!named || named->Visible())) {
    bridge::ShowNameTakenError(opener.Handle(), name);
    *done = true;
  } else if (holder && !named) {
    *done = windows::ShowNamedWindow(holder, show);
  }
  return *done ? nullptr : named;
}

}  // namespace

void ShowWebCoreWindow(TFrmBaseWebCore& opener, const bridge::ShowRequest& r) {
  try {
    auto options = bridge::ShowWindowOptions(r);
    rules::ParamBag& bag = options->Bag();
    std::string url = win::WideToAnsi(shell::GetQuillon().SetMacroValue(r.url));
    const std::string windowName = win::WideToAnsi(r.windowName);
    if (bag.Get("HideHeadBar") == "1" && opener.isNeedEvent() && !AskHost(opener, url, windowName))
      return;
    bag.Set("URL", url);
    TFrmBaseWebCore* form = nullptr;
    if (!windowName.empty()) {
      bool done = false;
      form = NamedForm(
          opener, windowName, r.modal,
          {url, bag.GetInt("KeepSession", 0), win::WideToAnsi(r.windowData), r.hasTitle, r.title},
          &done);
      if (done) return;
      if (form) {
        if (form->WindowState() == forms::TWindowState::wsMinimized) form->Restore();
        form->SetKeepSession(bag.GetInt("KeepSession", 0));
        form->BringToFront();
      }
    }
    if (!form) {
      form = NewWebCoreForm(r.useIE);
      form->SetIsPopForm(true);
      opener.AddPopup(form->Handle());
      if (!windowName.empty() && windows::RegisterFormName(windowName, form)) {
        form->SetFormName(windowName);
        win::WriteLogMsgW(L"记忆 " + win::AnsiToWide(windowName) + L" 成功 " + Id(form));
      }
      form->SetKeepSession(bag.GetInt("KeepSession", 0));
    }
    form->SetFormData(win::WideToAnsi(r.windowData));
    if (r.hasTitle) {
      form->SetTitle(r.title);
      form->SetTitleCanChg(false);
    }
    if (r.modal) {
      bag.Set("StayOnTop", "1");
      ::EnableWindow(opener.Handle(), FALSE);
      form->SetParentWebForm(opener.Handle());
    }
    form->SetFormStyle(&opener, opener.UserContext(), r.useIE, opener.OnWebEventEx(),
                       options.get());
    form->Show();
    form->SetUrl(url);
    ::SetForegroundWindow(form->Handle());
    if (bag.Get("FullScreen") == "1") form->SetWindowState(forms::TWindowState::wsMaximized);
  } catch (const std::exception& e) {
    win::WriteLogMsgW(L"ShowForm异常：" + win::AnsiToWide(e.what()));
  }
}

}  // namespace webcore
