#include "WebFormMethods.h"

#include <windows.h>

#include <algorithm>

#include "Binders/KQWebLoginIntf.h"
#include "Json/JsonIntf.h"
#include "NativePublic/AnonymousFunction.h"
#include "NativePublic/FileFacts.h"
#include "Text/PathText.h"
#include "Win/BoundaryGuard.h"
#include "Win/ComObject.h"
#include "Win/ModulePath.h"
#include "ops/JobWorkers.h"
#include "ops/NativeMethod.h"

namespace nimbrel::bridges {
namespace {

namespace kw = binders::kqweblogin;

std::wstring HostFolder() { return text::FolderOf(win::ModulePath(nullptr)); }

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

// Calls the stored callback with the event's text (a page function holder: a JSON text goes in
// as its value, any other text as a string).
void Raise(const nativepublic::OleVariant& callback, std::initializer_list<const wchar_t*> texts) {
  std::vector<nativepublic::OleVariant> values;
  for (const wchar_t* text : texts) values.emplace_back(std::wstring_view(text ? text : L""));
  nativepublic::OleVariant result;
  nativepublic::CallJsFunction(callback.get(), values.data(), values.size(), result);
}

}  // namespace

std::wstring SlashedUrl(std::wstring url) {
  std::replace(url.begin(), url.end(), L'\\', L'/');
  return url;
}

TWebFormMethods::TWebFormMethods() {
  binders::LoadKQWebLoginBesideProgram(HostFolder(), OwnFolder());
  kw::IKQWebLoginService* service = binders::WebLoginModule();
  if (!service) return;
  service->Initialize();
  service->SetAreaCodeProvider(&ProvideAreaCode, this);
  service->SetAddCompanyEvent(&AddCompany, this);
  service->SetUpdateUserInfoEvent(&UpdateUserInfo, this);
  service->SetMessageEvent(&Message, this);
  registered_ = true;
  const std::wstring debug =
      nativepublic::ReadIniValue(HostFolder() + L"config.ini", L"system", L"debug", L"");
  service->SetDebug(debug == L"1" ? 1 : 0);
}

TWebFormMethods::~TWebFormMethods() {
  try {
    if (registered_) {
      if (kw::IKQWebLoginService* service = binders::WebLoginModule()) {
        service->SetAreaCodeProvider(nullptr, nullptr);
        service->SetAddCompanyEvent(nullptr, nullptr);
        service->SetUpdateUserInfoEvent(nullptr, nullptr);
        service->SetMessageEvent(nullptr, nullptr);
      }
    }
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
      stayOnTop = top && top->Kind() == json::jvBoolean && top->AsBoolean();
    }
  } catch (const std::exception&) {
    // No object: not on top.
  }
  return Service().ShowForm(SlashedUrl(url).c_str(), width, height, stayOnTop ? 1 : 0);
}

std::wstring TWebFormMethods::Modal(const std::wstring& url, std::int32_t width,
                                    std::int32_t height) {
  kw::IKQWebLoginService& service = Service();
  const std::wstring slashed = SlashedUrl(url);
  kw::IKQWebLoginModalText* withText = nullptr;
  if (SUCCEEDED(service.QueryInterface(kw::IID_IKQWebLoginModalText,
                                       reinterpret_cast<void**>(&withText))) &&
      withText) {
    auto ref = win::Adopt(withText);
    BSTR result = nullptr;
    withText->ShowModalFormText(slashed.c_str(), width, height, &result);
    std::wstring text = result ? std::wstring(result, ::SysStringLen(result)) : L"";
    ::SysFreeString(result);
    return text;
  }
  return std::to_wstring(service.ShowModalForm(slashed.c_str(), width, height));
}

std::wstring TWebFormMethods::CompanyBindType() {
  BSTR text = nullptr;
  Service().CompanyBindType(&text);
  std::wstring out = text ? std::wstring(text, ::SysStringLen(text)) : L"";
  ::SysFreeString(text);
  return out;
}

void TWebFormMethods::SetCompanyBindType(const std::wstring& bindType) {
  Service().SetCompanyBindType(bindType.c_str());
}

bool TWebFormMethods::OnAddCompany(const nativepublic::OleVariant& callback) {
  addCompany_ = callback;
  return true;
}

bool TWebFormMethods::OnUpdateUserInfo(const nativepublic::OleVariant& callback) {
  updateUserInfo_ = callback;
  return true;
}

bool TWebFormMethods::OnGetMessage(const nativepublic::OleVariant& callback) {
  message_ = callback;
  return true;
}

// The module's callbacks: outside callers, so nothing escapes. An event without its data (this
// object) does nothing.
void __stdcall TWebFormMethods::ProvideAreaCode(void* self, BSTR* areaCode) {
  win::GuardedVoid("TWebFormMethods.ProvideAreaCode", [&] {
    if (!self || !areaCode) return;
    ops::TNativeMethod& native = ops::NativeInstance();
    *areaCode = ::SysAllocString(native.GetAreaCode().c_str());
  });
}

void __stdcall TWebFormMethods::AddCompany(const wchar_t* text, void* self) {
  win::GuardedVoid("TWebFormMethods.AddCompany", [&] {
    if (self) Raise(static_cast<TWebFormMethods*>(self)->addCompany_, {text});
  });
}

void __stdcall TWebFormMethods::UpdateUserInfo(const wchar_t* text, void* self) {
  win::GuardedVoid("TWebFormMethods.UpdateUserInfo", [&] {
    if (self) Raise(static_cast<TWebFormMethods*>(self)->updateUserInfo_, {text});
  });
}

void __stdcall TWebFormMethods::Message(std::int32_t, const wchar_t* title, const wchar_t* content,
                                        std::int32_t, void* self) {
  win::GuardedVoid("TWebFormMethods.Message", [&] {
    if (self) Raise(static_cast<TWebFormMethods*>(self)->message_, {title, content});
  });
}

}  // namespace nimbrel::bridges
