#pragma once
// TKQAccountMeths: the page object over the maker's account module (bound through the plug-in's
// copy of the account binder: attached when another module of the process loaded it, else loaded
// from beside the host program). It configures the module, reads and sets the signed-in user and
// the domain, and tells a page callback when the module reports a change of user. A fault of the
// module in a call raises win::OutsideCallError, which reaches the page as the call's error.
// Main thread; the module may report a change from the thread that made it (a sign-in on the
// main program's action worker), and the change reaches the page on the main thread.
#include <cstdint>
#include <string>

#include "OsTools/OleVariant.h"
#include "workers/MainThreadQueue.h"

namespace nimbrel::bridges {

class TKQAccountMeths {
 public:
  TKQAccountMeths();
  // Withdraws the change event (the module's later calls reach nothing of this object, even when
  // it faults while withdrawing); unbinds a module the plug-in loaded itself.
  ~TKQAccountMeths();
  TKQAccountMeths(const TKQAccountMeths&) = delete;
  TKQAccountMeths& operator=(const TKQAccountMeths&) = delete;

  // The module is bound and its class still registered.
  bool Enable();
  // False without a call when either text is empty or "undefined".
  bool Config(const std::wstring& appId, const std::wstring& appSecret);
  std::wstring AppId();
  std::wstring AppSecret();
  std::wstring Domain();
  void SetDomain(const std::wstring& domain);
  bool Logined();
  // The signed-in user's JSON ("" when nobody is signed in).
  std::wstring LoginedUser();
  // "", "null" or "undefined" signs the user out; a user JSON whose user has a token, an account
  // ID and a name is signed in; any other text changes nothing.
  void SetLoginedUser(const std::wstring& userJson);
  // Stores the callback (an empty variant clears it) and registers the change event.
  bool OnLoginUserChanged(const ostools::OleVariant& callback);

 private:
  // The module's change event, on the thread that made the change; `token` names this object
  // (workers/CallbackTargets.h).
  static void __stdcall LoginChanged(void* token, const wchar_t* oldUser, const wchar_t* newUser,
                                     std::uint32_t processId, const wchar_t* appId);
  ostools::OleVariant callback_;  // main thread
  void* eventToken_ = nullptr;    // given to the module once the event is registered
  workers::MainThreadQueue pageCalls_;
};

}  // namespace nimbrel::bridges
