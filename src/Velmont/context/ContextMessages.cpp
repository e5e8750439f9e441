// The main context window's messages: a signed-in user handed over by another program, results
// of finished calls, the message center's start and the login form.
#include <string_view>

#include "Win/Ansi.h"
#include "context/VeskContext.h"
#include "corvane/HostHandler.h"
#include "framework/Corvane.h"
#include "logic/LoginHandOverRules.h"

namespace velmont::context {
namespace {

// The login form (its page lies in the program's folder) and its window.
const wchar_t kLoginPage[] = L"Login\\index.html";
constexpr int kLoginWidth = 500;
constexpr int kLoginHeight = 400;
constexpr int kLoginHideActionButton = 5;

void Log(const std::wstring& text) { framework::Corvane().WriteLogW(text); }

}  // namespace

LRESULT TVeskContext::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  switch (message) {
    case WM_COPYDATA: return OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_CTX_UPDATE_LOGIN_USER: return OnUpdateLoginUser(wParam);
    case WM_CTX_CALL_RESULT: return OnCallResult(wParam);
    case WM_CTX_INIT_MESSAGE_CENTER: CallActionFun("msg.InitEnvironment", {}); return 0;
    case WM_CTX_OPEN_LOGIN: OpenLoginForm(); return 0;
    case WM_TIMER: OnSplashTimeout(); return 0;
    default: handled = false; return 0;
  }
}

// The sender's text is read within the length it gave (it need not be zero-terminated); the
// check answers 202 to 205 for a text that does not carry a signed-in user.
LRESULT TVeskContext::OnCopyData(const COPYDATASTRUCT* data) {
  std::string text;
  if (data && data->lpData && data->cbData > 0) {
    const std::string_view bytes(static_cast<const char*>(data->lpData), data->cbData);
    text.assign(bytes.substr(0, bytes.find('\0')));
  }
  Log(L"收到WM_COPYDATA，dataLen=" + std::to_wstring(text.size()));
  const int check = logic::CheckLoginHandOver(win::AnsiToWide(text));
  if (check != logic::kLoginTextOk) return check;
  const WPARAM id = nextId_++;
  pendingLogins_[id] = text;
  const LRESULT result = ::SendMessageW(window_, WM_CTX_UPDATE_LOGIN_USER, id, 0);
  pendingLogins_.erase(id);
  return result;
}

// Only a text this window holds under the id is used: the message may come from anywhere.
LRESULT TVeskContext::OnUpdateLoginUser(WPARAM id) {
  const auto it = pendingLogins_.find(id);
  if (it == pendingLogins_.end()) return kCtxLoginNotUpdated;
  const std::string answer =
      CallActionFun("app.UpdateLoginUser", {framework::Arg(win::AnsiToWide(it->second))});
  return win::AnsiEqualsNoCase(answer, "true") ? kCtxHandled : kCtxLoginNotUpdated;
}

void TVeskContext::PostCallResult(std::unique_ptr<actions::TCallerContext> context) {
  const WPARAM id = nextId_++;
  {
    std::lock_guard lock(resultsLock_);
    pendingResults_[id] = std::move(context);
  }
  ::PostMessageW(window_, WM_CTX_CALL_RESULT, id, 0);
}

LRESULT TVeskContext::OnCallResult(WPARAM id) {
  std::unique_ptr<actions::TCallerContext> context;
  {
    std::lock_guard lock(resultsLock_);
    const auto it = pendingResults_.find(id);
    if (it == pendingResults_.end()) return 0;
    context = std::move(it->second);
    pendingResults_.erase(it);
  }
  framework::Corvane().JsCaller().CallJsFunction(context->WebID(), context->CallerNO(),
                                                 context->FRetValue);
  return kCtxHandled;
}

void TVeskContext::OpenLoginForm() {
  framework::ComPtr<IAppContext> form = framework::Corvane().GetAppContext();
  if (!form) return;
  if (auto params = framework::ControlParamsOf(*form.Get())) {
    params->SetIntParamValue("Width", kLoginWidth);
    params->SetIntParamValue("Height", kLoginHeight);
    params->SetIntParamValue("HideActionButton", kLoginHideActionButton);
    params->SetBooleanParamValue("Fixed", 1);
  }
  const int modalResult = framework::Corvane().FormShowModal(
      this, false, win::WideToAnsi(FappPath + kLoginPage),
      corvane::MakeEventHandler<TVeskContext, &TVeskContext::OnLoginFormEvent>(this), form.Get());
  Log(L"OpenLogin iRet=" + std::to_wstring(modalResult));
}

}  // namespace velmont::context
