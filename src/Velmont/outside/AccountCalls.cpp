/*
 * Turns the account module's out-parameter calls into owned values, interface pointers as ComPtr
 * and texts as std::wstring. Lookups start at KQAccountService, go on to the login manager and
 * from there to the current user. Nothing is cached here, so each lookup asks the module again.
 */
#include "outside/AccountCalls.h"

#include "outside/AccountBinder.h"

namespace velmont::outside {
namespace {

// A BSTR handed out by the module, freed here.
std::wstring TakeText(BSTR text) {
  // Taking the stored length instead of searching for a terminator keeps embedded zero characters.
  std::wstring out = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
  if (text) ::SysFreeString(text);
  return out;
}

// One of the user's texts.
std::wstring UserText(ka::IKQAUser& user, HRESULT (STDMETHODCALLTYPE ka::IKQAUser::*get)(BSTR*)) {
  // Starts null because the call's result is not examined: a failing call that leaves it untouched
  // gives "".
  BSTR text = nullptr;
  (user.*get)(&text);
  return TakeText(text);
}

}  // namespace

ComPtr<ka::IKQALoginManager> AccountLoginManager() {
  ka::IKQABase* service = KQAccountService();
  if (!service) return {};
  // Starts null so that a call that sets nothing leaves no stray address for Adopt.
  ka::IKQALoginManager* raw = nullptr;
  service->LoginManager(&raw);
  return framework::Adopt(raw);
}

ComPtr<ka::IKQAUser> CurrentAccountUser() {
  auto manager = AccountLoginManager();
  if (!manager) return {};
  ka::IKQAUser* raw = nullptr;
  manager->CurrentUser(&raw);
  return framework::Adopt(raw);
}

bool AccountSignedIn() {
  auto manager = AccountLoginManager();
  // An unbound module counts as not signed in; the first test keeps SignedIn from being called
  // through an empty pointer.
  return manager && manager->SignedIn() != 0;
}

std::wstring UserJson(ka::IKQAUser& user) { return UserText(user, &ka::IKQAUser::UserJson); }
std::wstring UserToken(ka::IKQAUser& user) { return UserText(user, &ka::IKQAUser::Token); }
std::wstring UserAccountId(ka::IKQAUser& user) { return UserText(user, &ka::IKQAUser::AccountId); }

std::wstring ErrorMessage(ka::IKQAError& error) {
  BSTR text = nullptr;
  error.Message(&text);
  return TakeText(text);
}

}  // namespace velmont::outside
