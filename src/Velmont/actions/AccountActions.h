#pragma once
// TAccountSvr: the namespace "app": the application's identity and environment values,
// sign-in, sign-out and the current user through the outside account module, request headers
// with a signed app key, the URL and AES encryption actions and the library call route.
// No state of its own. Actions marked actASync run on the action worker when a page passes a
// callback; the account module accepts calls from that thread. Every call into the module goes
// through the guard of outside calls (Win/GuardedCall.h): a fault inside it is logged and ends
// only that call, which a sign-in answers as a failed sign-in and a user hand-over as not taken.
#include <string>

#include "actions/ActionTypes.h"
#include "actions/CallerContext.h"

namespace binders::kqaccount {
struct IKQAUser;
}

namespace velmont::actions {

class TAccountSvr : public TBusinessObject {
 public:
  explicit TAccountSvr(ActionHost& host) : host_(host) {}
  static CefAction Declaration();

  ActionResult InitEnvironment(TCallerContext*);
  ActionResult appId(TCallerContext*);
  ActionResult MsgAppId(TCallerContext*);
  ActionResult AppHost(TCallerContext*);
  ActionResult AppCenterID(TCallerContext*);
  ActionResult appver(TCallerContext*);
  ActionResult areaCode(TCallerContext*);
  ActionResult appmac(TCallerContext*);
  ActionResult webroot(TCallerContext*);
  ActionResult appinfor(TCallerContext*);
  ActionResult login(TCallerContext* context);
  ActionResult SetLoginUser(TCallerContext* context);
  ActionResult UpdateLoginUser(TCallerContext* context);
  ActionResult userinfor(TCallerContext*);
  ActionResult header(TCallerContext*);
  ActionResult GetUserToken(TCallerContext*);
  ActionResult RefreshUser(TCallerContext*);
  ActionResult logout(TCallerContext*);
  ActionResult TaxCalendarURL(TCallerContext*);
  ActionResult EncUrl(TCallerContext* context);
  ActionResult EncA(TCallerContext* context);
  ActionResult DllFun(TCallerContext* context);
  ActionResult isNeedHelp(TCallerContext*);

 private:
  // Makes the user of the JSON the current one; the signed-in flag.
  bool InnerSetLoginUser(const std::wstring& userJson);
  // login's work with the module: raises win::OutsideCallError when the module faults.
  std::wstring SignIn(const std::wstring& user, const std::wstring& secret);
  void SetMessageCenterToken(const std::wstring& token);
  void Log(const std::wstring& text);

  ActionHost& host_;
};

}  // namespace velmont::actions
