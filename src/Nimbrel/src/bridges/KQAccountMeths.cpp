#include "KQAccountMeths.h"

#include <windows.h>

#include "Binders/KQAccountBinder.h"
#include "Json/JsonIntf.h"
#include "Text/PathText.h"
#include "Win/BoundaryGuard.h"
#include "Win/ComObject.h"
#include "Win/GuardedCall.h"
#include "Win/ModulePath.h"
#include "machine/JobWorkers.h"
#include "workers/CallbackTargets.h"

namespace nimbrel::bridges {
namespace {

namespace ka = binders::kqaccount;

bool NoText(const std::wstring& text) { return text.empty() || text == L"undefined"; }

// A text the module answers through an out-argument.
template <typename Object>
std::wstring OutText(const char* where, Object* object,
                     HRESULT (STDMETHODCALLTYPE Object::*get)(BSTR*)) {
  if (!object) return L"";
  BSTR text = nullptr;
  BSTR* out = &text;
  win::CallOutside(where, [&] { return (object->*get)(out); });
  return binders::TakeAccountText(text);
}

// Registers (or, with nullptr, withdraws) the change event.
void SetChangeEvent(ka::IKQALoginManager* manager, ka::LoginChangeProc event, void* data) {
  win::CallOutside("KQAccount.SetLoginChangeEvent",
                   [&] { return manager->SetLoginChangeEvent(event, data); });
}

// A user's JSON text as a value of the change object; nothing for an empty text.
void AddUser(const json::IJsonObjectPtr& change, const wchar_t* key, const wchar_t* userJson) {
  if (!userJson || !*userJson) return;
  try {
    change->AddValue(key, json::JsonValueFromText(std::wstring(userJson)));
  } catch (const std::exception&) {
    change->AddString(key, userJson);
  }
}

// The page objects the module may still call: never destroyed, since the module may raise its
// event while the process ends.
workers::CallbackTargets<TKQAccountMeths>& Targets() {
  static auto* targets = new workers::CallbackTargets<TKQAccountMeths>;
  return *targets;
}

}  // namespace

TKQAccountMeths::TKQAccountMeths() {
  binders::LoadKQAccount(text::FolderOf(win::ModulePath(nullptr)) + L"KQAccount.dll", L"");
}

TKQAccountMeths::~TKQAccountMeths() {
  // First out of reach: a module that faults while withdrawing keeps the event, and its later
  // calls then find nothing instead of this object's freed memory.
  if (eventToken_) Targets().Remove(eventToken_);
  win::GuardedVoid("TKQAccountMeths.Destroy", [&] {
    if (eventToken_) {
      if (auto manager = binders::AccountLoginManager())
        SetChangeEvent(manager.Get(), nullptr, nullptr);
    }
    binders::UnloadKQAccount();
  });
}

bool TKQAccountMeths::Enable() {
  return binders::IsKQAccountBound() && binders::KQAccountClassRegistered();
}

bool TKQAccountMeths::Config(const std::wstring& appId, const std::wstring& appSecret) {
  if (NoText(appId) || NoText(appSecret)) return false;
  if (!binders::KQAccountService()) return false;
  binders::InitializeAccount(appId, appSecret, L"");
  return true;
}

std::wstring TKQAccountMeths::AppId() {
  return OutText("KQAccount.AppId", binders::KQAccountService(), &ka::IKQABase::AppId);
}

std::wstring TKQAccountMeths::AppSecret() {
  return OutText("KQAccount.AppSecret", binders::KQAccountService(), &ka::IKQABase::AppSecret);
}

std::wstring TKQAccountMeths::Domain() {
  return OutText("KQAccount.Domain", binders::AccountLoginManager().Get(),
                 &ka::IKQALoginManager::Domain);
}

void TKQAccountMeths::SetDomain(const std::wstring& domain) { binders::SetAccountAppId(domain); }

bool TKQAccountMeths::Logined() { return binders::AccountSignedIn(); }

std::wstring TKQAccountMeths::LoginedUser() {
  auto user = binders::CurrentAccountUser();
  return user ? binders::UserJson(*user.Get()) : L"";
}

void TKQAccountMeths::SetLoginedUser(const std::wstring& userJson) {
  if (userJson.empty() || userJson == L"null" || userJson == L"undefined") {
    binders::SetAccountUser(nullptr);
    return;
  }
  auto user = binders::AccountUserFromJson(userJson);
  if (!user) return;
  if (binders::UserToken(*user.Get()).empty() || binders::UserAccountId(*user.Get()).empty() ||
      binders::UserName(*user.Get()).empty()) {
    return;
  }
  binders::SetAccountUser(user.Get());
}

bool TKQAccountMeths::OnLoginUserChanged(const ostools::OleVariant& callback) {
  callback_ = callback;
  if (auto manager = binders::AccountLoginManager()) {
    if (!eventToken_) eventToken_ = Targets().Add(this);
    SetChangeEvent(manager.Get(), &LoginChanged, eventToken_);
  }
  return true;
}

// Called by the account module with the object's token: an outside caller, so nothing escapes.
// The change is described here, on the module's thread; the page hears of it on the main thread,
// where the callback in force then is called.
void __stdcall TKQAccountMeths::LoginChanged(void* token, const wchar_t* oldUser,
                                             const wchar_t* newUser, std::uint32_t processId,
                                             const wchar_t* appId) {
  win::GuardedVoid("TKQAccountMeths.LoginUserChanged", [&] {
    if (!token) return;
    json::IJsonObjectPtr change = json::NewJsonObject();
    AddUser(change, L"oldUser", oldUser);
    AddUser(change, L"newUser", newUser);
    json::IJsonObjectPtr changer = json::NewJsonObject();
    changer->AddBoolean(L"isCurrentProcess", processId == ::GetCurrentProcessId());
    changer->AddInteger(L"processId", processId);
    changer->AddString(L"appId", appId ? appId : L"");
    change->AddObject(L"changer", changer);
    Targets().With(token, "TKQAccountMeths.LoginUserChanged",
                   [text = change->ToString()](TKQAccountMeths& meths) {
                     meths.pageCalls_.Run([&meths, text] {
                       machine::CallPage(meths.callback_,
                                         {ostools::OleVariant(std::wstring_view(text))});
                     });
                   });
  });
}

}  // namespace nimbrel::bridges
