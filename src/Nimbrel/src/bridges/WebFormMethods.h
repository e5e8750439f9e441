#pragma once
// TWebFormMethods: the page object over the maker's web-login forms module (bound through the
// plug-in's copy of the web-login binder). It shows form windows and modal forms, reads and
// sets the company bind type, gives the module the page's area code on request, and passes the
// module's events (company added, user information updated, messages) to page callbacks. A
// modal form runs as a background job whose thread waits while the form runs on the main
// thread; every such job has a record of its own, so forms of several pages may be open at
// once. A fault of the module in a call raises win::OutsideCallError, which reaches the page as
// the call's error. Main thread; the module raises its events on the thread that shows a form,
// and they reach the page on the main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "Binders/KQWebLoginAbi.h"
#include "OsTools/OleVariant.h"
#include "plugin/WebApi.h"
#include "workers/MainThreadQueue.h"

namespace nimbrel::bridges {

class TWebFormMethods {
 public:
  // When the module is bound: initialises it and registers the area-code provider, the three
  // events and the debug flag of the host program's "config.ini". When the module fails on the
  // way, what was registered is withdrawn and the error passes on.
  TWebFormMethods();
  // Withdraws the registrations (the module's later calls reach nothing of this object, even
  // when it faults while withdrawing); unbinds a module the plug-in loaded itself.
  ~TWebFormMethods();
  TWebFormMethods(const TWebFormMethods&) = delete;
  TWebFormMethods& operator=(const TWebFormMethods&) = delete;

  bool Enable();
  // The module's answer; "\" in the URL become "/"; stays on top when `styles` (a JSON object)
  // says "stayOnTop": true.
  std::int32_t Show(const std::wstring& url, std::int32_t width, std::int32_t height,
                    const std::wstring& styles);
  // The modal form's answer as text.
  std::wstring Modal(const std::wstring& url, std::int32_t width, std::int32_t height);
  // Starts the modal form job; `onDone` gets {"url","width","height","result"}.
  bool ShowModal(IWebContext* context, const std::wstring& url, std::int32_t width,
                 std::int32_t height, const ostools::OleVariant& onDone);
  std::wstring CompanyBindType();
  void SetCompanyBindType(const std::wstring& bindType);
  bool OnAddCompany(const ostools::OleVariant& callback);
  bool OnUpdateUserInfo(const ostools::OleVariant& callback);
  bool OnGetMessage(const ostools::OleVariant& callback);

 private:
  void Register(binders::kqweblogin::IKQWebLoginService* service);
  // Withdraws the registrations (a failure of one is logged and does not keep the others).
  void Withdraw(binders::kqweblogin::IKQWebLoginService* service);
  // The module's callbacks on its thread; `token` names this object (workers/CallbackTargets.h).
  static void __stdcall ProvideAreaCode(void* token, BSTR* areaCode);
  static void __stdcall AddCompany(const wchar_t* text, void* token);
  static void __stdcall UpdateUserInfo(const wchar_t* text, void* token);
  static void __stdcall Message(std::int32_t kind, const wchar_t* title, const wchar_t* content,
                                std::int32_t flags, void* token);
  // An event for the object `token` names, while it lives (guarded as `where`).
  static void RaiseFor(void* token, const char* where,
                       ostools::OleVariant TWebFormMethods::*callback,
                       std::vector<std::wstring> texts);
  // Hands the module's events to the main thread and calls the callback in force there.
  void Raise(ostools::OleVariant TWebFormMethods::*callback, std::vector<std::wstring> texts);
  ostools::OleVariant addCompany_, updateUserInfo_, message_;  // main thread
  void* token_ = nullptr;  // what the module gets to name this object
  bool registered_ = false;
  workers::MainThreadQueue pageCalls_;
};

// The forms module takes URLs with "/" only: every "\" becomes "/".
std::wstring SlashedUrl(std::wstring url);

}  // namespace nimbrel::bridges
