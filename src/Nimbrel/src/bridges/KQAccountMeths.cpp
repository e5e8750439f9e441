#include "KQAccountMeths.h"

#include <windows.h>

#include "Binders/KQAccountBinder.h"
#include "Json/JsonIntf.h"
#include "Text/PathText.h"
#include "Win/BoundaryGuard.h"
#include "Win/ComObject.h"
#include "Win/ModulePath.h"
#include "ops/JobWorkers.h"

namespace nimbrel::bridges {
namespace {

namespace ka = binders::kqaccount;

bool NoText(const std::wstring& text) { return text.empty() || text == L"undefined"; }

// A text the module answers through an out-argument.
template <typename Object>
std::wstring OutText(Object* object, HRESULT (STDMETHODCALLTYPE Object::*get)(BSTR*)) {
  if (!object) return L"";
  BSTR text = nullptr;
  (object->*get)(&text);
  return binders::TakeAccountText(text);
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

}  // namespace

TKQAccountMeths::TKQAccountMeths() {
  binders::LoadKQAccount(text::FolderOf(win::ModulePath(nullptr)) + L"KQAccount.dll", L"");
}

TKQAccountMeths::~TKQAccountMeths() {
  win::GuardedVoid("TKQAccountMeths.Destroy", [&] {
    if (eventSet_) {
      if (auto manager = binders::AccountLoginManager())
        manager->SetLoginChangeEvent(nullptr, nullptr);
    }
    binders::UnloadKQAccount();
  });
}

bool TKQAccountMeths::Enable() {
  return binders::IsKQAccountBound() && binders::KQAccountClassRegistered();
}

bool TKQAccountMeths::Config(const std::wstring& appId, const std::wstring& appSecret) {
  if (NoText(appId) || NoText(appSecret)) return false;
  ka::IKQABase* service = binders::KQAccountService();
  if (!service) return false;
  service->Initialize(appId.c_str(), appSecret.c_str(), L"");
  return true;
}

std::wstring TKQAccountMeths::AppId() {
  return OutText(binders::KQAccountService(), &ka::IKQABase::AppId);
}

std::wstring TKQAccountMeths::AppSecret() {
  return OutText(binders::KQAccountService(), &ka::IKQABase::AppSecret);
}

std::wstring TKQAccountMeths::Domain() {
  return OutText(binders::AccountLoginManager().Get(), &ka::IKQALoginManager::Domain);
}

void TKQAccountMeths::SetDomain(const std::wstring& domain) {
  if (auto manager = binders::AccountLoginManager()) manager->SetAppId(domain.c_str());
}

bool TKQAccountMeths::Logined() { return binders::AccountSignedIn(); }

std::wstring TKQAccountMeths::LoginedUser() {
  auto user = binders::CurrentAccountUser();
  return user ? binders::UserJson(*user.Get()) : L"";
}

void TKQAccountMeths::SetLoginedUser(const std::wstring& userJson) {
  auto manager = binders::AccountLoginManager();
  if (!manager) return;
  if (userJson.empty() || userJson == L"null" || userJson == L"undefined") {
    manager->SetCurrentUser(nullptr);
    return;
  }
  ka::IKQABase* service = binders::KQAccountService();
  ka::IKQAUser* raw = nullptr;
  if (service) service->UserFromJson(userJson.c_str(), &raw);
  auto user = win::Adopt(raw);
  if (!user) return;
  if (binders::UserToken(*user.Get()).empty() || binders::UserAccountId(*user.Get()).empty() ||
      binders::UserName(*user.Get()).empty()) {
    return;
  }
  manager->SetCurrentUser(user.Get());
}

bool TKQAccountMeths::OnLoginUserChanged(const nativepublic::OleVariant& callback) {
  callback_ = callback;
  if (auto manager = binders::AccountLoginManager()) {
    manager->SetLoginChangeEvent(&LoginChanged, this);
    eventSet_ = true;
  }
  return true;
}

// Called by the account module: an outside caller, so nothing escapes.
void __stdcall TKQAccountMeths::LoginChanged(void* self, const wchar_t* oldUser,
                                             const wchar_t* newUser, std::uint32_t processId,
                                             const wchar_t* appId) {
  win::GuardedVoid("TKQAccountMeths.LoginUserChanged", [&] {
    auto* meths = static_cast<TKQAccountMeths*>(self);
    if (!meths || meths->callback_.type() == VT_EMPTY) return;
    json::IJsonObjectPtr change = json::NewJsonObject();
    AddUser(change, L"oldUser", oldUser);
    AddUser(change, L"newUser", newUser);
    json::IJsonObjectPtr changer = json::NewJsonObject();
    changer->AddBoolean(L"isCurrentProcess", processId == ::GetCurrentProcessId());
    changer->AddInteger(L"processId", processId);
    changer->AddString(L"appId", appId ? appId : L"");
    change->AddObject(L"changer", changer);
    ops::CallPage(meths->callback_,
                  {nativepublic::OleVariant(std::wstring_view(change->ToString()))});
  });
}

}  // namespace nimbrel::bridges
