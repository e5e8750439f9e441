/*
 * Lets the page open the web-login module's forms and hear its events. The constructor binds the
 * module, takes a token from the shared target table and registers static callbacks under that
 * token. Calls to the module go through guarded wrappers. An event comes back with the token,
 * which is looked up in the table; its texts are then queued for the main thread, where the page's
 * stored callback runs. The token must exist before registration and leave the table before
 * withdrawal, so that late events find no object.
 */
#include "WebFormMethods.h"

#include <windows.h>

#include <algorithm>

#include "Binders/KQWebLoginIntf.h"
#include "Json/JsonIntf.h"
#include "OsTools/AnonymousFunction.h"
#include "OsTools/FileFacts.h"
#include "Text/PathText.h"
#include "Win/BoundaryGuard.h"
#include "Win/ComObject.h"
#include "Win/GuardedCall.h"
#include "Win/ModulePath.h"
#include "machine/JobWorkers.h"
#include "ops/NativeMethod.h"
#include "workers/CallbackTargets.h"

namespace nimbrel::bridges {
namespace {

namespace kw = binders::kqweblogin;

// Callers append a file name directly, so the result must end with its delimiter.
std::wstring HostFolder() { return text::FolderOf(win::ModulePath(nullptr)); }

// The function's own address picks the module containing this code, whose folder may differ from
// the program's.
std::wstring OwnFolder() {
  return text::FolderOf(
      win::ModulePath(win::ModuleOfAddress(reinterpret_cast<const void*>(&OwnFolder))));
}

// The module's service; raises when the module is not bound.
kw::IKQWebLoginService& Service() {
  kw::IKQWebLoginService* service = binders::WebLoginModule();
  if (!service) throw std::runtime_error("WebForm module not bound");
  return *service;
}

// Building a std::wstring from a null pointer is undefined, so a null text becomes an empty one.
std::wstring Text(const wchar_t* text) { return text ? text : L""; }

// The page objects the module may still call: never destroyed, since the module may raise its
// events while the process ends.
workers::CallbackTargets<TWebFormMethods>& Targets() {
  static auto* targets = new workers::CallbackTargets<TWebFormMethods>;
  return *targets;
}

}  // namespace

// Replaces throughout the text, the query part included: `a\b?c=d\e` becomes `a/b?c=d/e`.
std::wstring SlashedUrl(std::wstring url) {
  std::replace(url.begin(), url.end(), L'\\', L'/');
  return url;
}

TWebFormMethods::TWebFormMethods() {
  binders::LoadKQWebLoginBesideProgram(HostFolder(), OwnFolder());
  kw::IKQWebLoginService* service = binders::WebLoginModule();
  // The object stays usable without a module: `token_` and `registered_` keep their defaults, so
  // the destructor withdraws nothing, while calls that need the module raise through Service().
  if (!service) return;
  token_ = Targets().Add(this);
  try {
    Register(service);
  } catch (...) {
    // No destructor runs for an object that was never made: nothing may reach it any more.
    Targets().Remove(token_);
    // False here means Initialize itself failed, before any callback was handed over.
    if (registered_) Withdraw(service);
    throw;
  }
}

void TWebFormMethods::Register(kw::IKQWebLoginService* service) {
  // The module gets the token and not `this`, so a late call can be looked up and dropped.
  void* self = token_;
  win::CallOutside("KQWebLogin.Initialize", [&] { service->Initialize(); });
  // Set before the first setter, not after the last: if the second setter fails, the first
  // registration already stands and the constructor has to withdraw it.
  registered_ = true;  // from here on the module may hold this object
  win::CallOutside("KQWebLogin.SetAreaCodeProvider",
                   [&] { service->SetAreaCodeProvider(&ProvideAreaCode, self); });
  win::CallOutside("KQWebLogin.SetAddCompanyEvent",
                   [&] { service->SetAddCompanyEvent(&AddCompany, self); });
  win::CallOutside("KQWebLogin.SetUpdateUserInfoEvent",
                   [&] { service->SetUpdateUserInfoEvent(&UpdateUserInfo, self); });
  win::CallOutside("KQWebLogin.SetMessageEvent", [&] { service->SetMessageEvent(&Message, self); });
  const std::wstring debug =
      ostools::ReadIniValue(HostFolder() + L"config.ini", L"system", L"debug", L"");
  // Only the exact text "1" turns debugging on; "true" or the empty default gives 0.
  const std::uint8_t flag = debug == L"1" ? 1 : 0;
  win::CallOutside("KQWebLogin.SetDebug", [&] { service->SetDebug(flag); });
}

// Clears all four callbacks whatever was registered, so it also suits a Register that stopped
// halfway.
void TWebFormMethods::Withdraw(kw::IKQWebLoginService* service) {
  win::CallOutsideVoid("KQWebLogin.SetAreaCodeProvider",
                       [&] { service->SetAreaCodeProvider(nullptr, nullptr); });
  win::CallOutsideVoid("KQWebLogin.SetAddCompanyEvent",
                       [&] { service->SetAddCompanyEvent(nullptr, nullptr); });
  win::CallOutsideVoid("KQWebLogin.SetUpdateUserInfoEvent",
                       [&] { service->SetUpdateUserInfoEvent(nullptr, nullptr); });
  win::CallOutsideVoid("KQWebLogin.SetMessageEvent",
                       [&] { service->SetMessageEvent(nullptr, nullptr); });
}

TWebFormMethods::~TWebFormMethods() {
  // First out of reach: a module that faults while withdrawing keeps the registrations, and its
  // later calls then find nothing instead of this object's freed memory.
  if (token_) Targets().Remove(token_);
  // An exception leaving a destructor would end the process, so it is logged here.
  try {
    if (registered_) {
      if (kw::IKQWebLoginService* service = binders::WebLoginModule()) Withdraw(service);
    }
    // Comes last because Withdraw still calls into the module.
    binders::UnloadKQWebLogin();
  } catch (const std::exception& e) {
    ::OutputDebugStringA((std::string("[TWebFormMethods.Destroy]") + e.what()).c_str());
  }
}

bool TWebFormMethods::Enable() { return binders::WebLoginLoaded(); }

std::int32_t TWebFormMethods::Show(const std::wstring& url, std::int32_t width, std::int32_t height,
                                   const std::wstring& styles) {
  bool stayOnTop = false;
  try {
    json::IJsonValuePtr parsed = json::JsonValueFromText(styles);
    if (parsed->Kind() == json::jvObject) {
      json::IJsonValuePtr top = parsed->AsObject()->Values(L"stayOnTop");
      // Only a JSON true counts: 1, the string "true" or an absent member leaves the form not on
      // top.
      stayOnTop = top && top->Kind() == json::jvBoolean && top->AsBoolean();
    }
  } catch (const std::exception&) {
    // No object: not on top.
  }
  kw::IKQWebLoginService& service = Service();
  const std::wstring slashed = SlashedUrl(url);
  // Points into `slashed`, which must therefore live until the call returns.
  const wchar_t* address = slashed.c_str();
  const std::uint8_t onTop = stayOnTop ? 1 : 0;
  return win::CallOutside("KQWebLogin.ShowForm",
                          [&] { return service.ShowForm(address, width, height, onTop); });
}

// Prefers the module's text-returning interface and falls back to the numeric answer when the
// module does not offer it.
std::wstring TWebFormMethods::Modal(const std::wstring& url, std::int32_t width,
                                    std::int32_t height) {
  kw::IKQWebLoginService& service = Service();
  const std::wstring slashed = SlashedUrl(url);
  const wchar_t* address = slashed.c_str();
  kw::IKQWebLoginModalText* withText = nullptr;
  void** asked = reinterpret_cast<void**>(&withText);
  if (SUCCEEDED(win::CallOutside(
          "KQWebLogin.QueryInterface",
          [&] { return service.QueryInterface(kw::IID_IKQWebLoginModalText, asked); })) &&
      withText) {
    // QueryInterface has already counted this reference, so it is taken over and released at the
    // end of the block.
    auto ref = win::Adopt(withText);
    BSTR result = nullptr;
    BSTR* answer = &result;
    win::CallOutside("KQWebLogin.ShowModalFormText",
                     [&] { withText->ShowModalFormText(address, width, height, answer); });
    // The length comes from the BSTR, so embedded null characters survive. The copy must be made
    // before the string is freed; a null result gives "".
    std::wstring text = result ? std::wstring(result, ::SysStringLen(result)) : L"";
    ::SysFreeString(result);
    return text;
  }
  // The numeric answer is written in decimal, so 1 becomes "1".
  return std::to_wstring(win::CallOutside(
      "KQWebLogin.ShowModalForm", [&] { return service.ShowModalForm(address, width, height); }));
}

std::wstring TWebFormMethods::CompanyBindType() {
  kw::IKQWebLoginService& service = Service();
  BSTR text = nullptr;
  BSTR* answer = &text;
  win::CallOutside("KQWebLogin.CompanyBindType", [&] { service.CompanyBindType(answer); });
  // The module allocates the string and this side frees it, hence the copy first.
  std::wstring out = text ? std::wstring(text, ::SysStringLen(text)) : L"";
  ::SysFreeString(text);
  return out;
}

void TWebFormMethods::SetCompanyBindType(const std::wstring& bindType) {
  kw::IKQWebLoginService& service = Service();
  const wchar_t* text = bindType.c_str();
  win::CallOutside("KQWebLogin.SetCompanyBindType", [&] { service.SetCompanyBindType(text); });
}

// There is one slot per event, so a new callback replaces the earlier one.
bool TWebFormMethods::OnAddCompany(const ostools::OleVariant& callback) {
  addCompany_ = callback;
  return true;
}

bool TWebFormMethods::OnUpdateUserInfo(const ostools::OleVariant& callback) {
  updateUserInfo_ = callback;
  return true;
}

bool TWebFormMethods::OnGetMessage(const ostools::OleVariant& callback) {
  message_ = callback;
  return true;
}

void TWebFormMethods::Raise(ostools::OleVariant TWebFormMethods::*callback,
                            std::vector<std::wstring> texts) {
  // The callback is named by member pointer and read only when the queued call runs: an event
  // waiting while the page sets a new callback goes to the new one.
  pageCalls_.Run([this, callback, texts = std::move(texts)] {
    // A page function holder: a JSON text goes in as its value, any other text as a string.
    std::vector<ostools::OleVariant> values;
    for (const std::wstring& text : texts) values.emplace_back(std::wstring_view(text));
    ostools::OleVariant result;
    ostools::CallJsFunction((this->*callback).get(), values.data(), values.size(), result);
  });
}

// The module's callbacks, with the object's token: outside callers, so nothing escapes. An event
// without its data, or with the token of an object that went, does nothing.
void __stdcall TWebFormMethods::ProvideAreaCode(void* token, BSTR* areaCode) {
  // Unlike the events this is answered at once on the calling thread, since the module needs the
  // value on return. With no token or no live object, `*areaCode` is left untouched.
  win::GuardedVoid("TWebFormMethods.ProvideAreaCode", [&] {
    if (!token || !areaCode) return;
    Targets().With(token, "TWebFormMethods.ProvideAreaCode", [&](TWebFormMethods&) {
      // The area code comes from the operations object; the target lookup only proves that this
      // page object still lives.
      ops::TNativeMethod& native = ops::NativeInstance();
      *areaCode = ::SysAllocString(native.GetAreaCode().c_str());
    });
  });
}

void TWebFormMethods::RaiseFor(void* token, const char* where,
                               ostools::OleVariant TWebFormMethods::*callback,
                               std::vector<std::wstring> texts) {
  win::GuardedVoid(where, [&] {
    if (!token) return;
    // The texts are moved out, so the lambda is good for one run only.
    Targets().With(token, where,
                   [&](TWebFormMethods& self) { self.Raise(callback, std::move(texts)); });
  });
}

void __stdcall TWebFormMethods::AddCompany(const wchar_t* text, void* token) {
  // The text is copied before the call returns, so the queued event does not depend on the
  // module's memory.
  RaiseFor(token, "TWebFormMethods.AddCompany", &TWebFormMethods::addCompany_, {Text(text)});
}

void __stdcall TWebFormMethods::UpdateUserInfo(const wchar_t* text, void* token) {
  RaiseFor(token, "TWebFormMethods.UpdateUserInfo", &TWebFormMethods::updateUserInfo_,
           {Text(text)});
}

void __stdcall TWebFormMethods::Message(std::int32_t, const wchar_t* title, const wchar_t* content,
                                        std::int32_t, void* token) {
  // The page receives title and content as two arguments, in that order; the two numbers are not
  // passed on.
  RaiseFor(token, "TWebFormMethods.Message", &TWebFormMethods::message_,
           {Text(title), Text(content)});
}

}  // namespace nimbrel::bridges
