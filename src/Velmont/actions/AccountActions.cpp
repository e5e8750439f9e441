/*
 * Carries out the actions of the "app" namespace: settings, sign-in and sign-out, user hand-over,
 * signed request headers, encryption and calls into a library. The current user lives behind the
 * account binders and not here, so actions ask for it afresh. Sign-in, hand-over and sign-out
 * share one order: set the module's user first, then give the message center the matching token.
 * InitEnvironment prepares the module before the other actions rely on it. Missing arguments are
 * answered with a text and not with an exception.
 */
#include "actions/AccountActions.h"

#include <windows.h>

#include "Text/JsonMembers.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "Win/GuardedCall.h"
#include "actions/Settings.h"
#include "crypto/AesString.h"
#include "crypto/Base64.h"
#include "crypto/DesString.h"
#include "crypto/KeyTexts.h"
#include "framework/Corvane.h"
#include "logic/AppKeyRules.h"
#include "logic/ResultJsonRules.h"
#include "logic/SecretRules.h"
#include "Text/ValueText.h"
#include "logic/UrlRules.h"
#include "Binders/KQAccountBinder.h"

namespace velmont::actions {
namespace {

using framework::ComPtr;
namespace ka = binders::kqaccount;

std::wstring Ansi2W(const std::string& s) { return win::AnsiToWide(s); }

}  // namespace

CefAction TAccountSvr::Declaration() {
  using T = TAccountSvr;
  // The registry searches these declarations by name, so a method left out here cannot be called.
  // InitEnvironment must stay listed: the registry invokes it when it first creates the object,
  // and a name that is not found is passed over without an error.
  return DeclareClass<T>("app", "TAccountSvr",
                         {
                             DeclareAction<T, &T::InitEnvironment>("", "InitEnvironment", actALL),
                             DeclareAction<T, &T::appId>("", "appId", actALL),
                             DeclareAction<T, &T::MsgAppId>("", "MsgAppId", actALL),
                             DeclareAction<T, &T::AppHost>("", "AppHost", actALL),
                             DeclareAction<T, &T::AppCenterID>("", "AppCenterID", actALL),
                             DeclareAction<T, &T::appver>("", "appver", actALL),
                             DeclareAction<T, &T::areaCode>("", "areaCode", actALL),
                             DeclareAction<T, &T::appmac>("", "appmac", actALL),
                             DeclareAction<T, &T::webroot>("", "webroot", actALL),
                             DeclareAction<T, &T::appinfor>("", "appinfor", actALL),
                             DeclareAction<T, &T::login>("", "login", actASync),
                             DeclareAction<T, &T::SetLoginUser>("", "SetLoginUser", actASync),
                             DeclareAction<T, &T::UpdateLoginUser>("", "UpdateLoginUser", actALL),
                             DeclareAction<T, &T::userinfor>("", "userinfor", actALL),
                             DeclareAction<T, &T::header>("", "header", actALL),
                             DeclareAction<T, &T::GetUserToken>("", "GetUserToken", actALL),
                             DeclareAction<T, &T::RefreshUser>("", "RefreshUser", actALL),
                             DeclareAction<T, &T::logout>("", "logout", actALL),
                             DeclareAction<T, &T::TaxCalendarURL>("", "TaxCalendarURL", actALL),
                             DeclareAction<T, &T::EncUrl>("", "EncUrl", actALL),
                             DeclareAction<T, &T::EncA>("", "EncA", actALL),
                             DeclareAction<T, &T::DllFun>("", "DllFun", actASync),
                             DeclareAction<T, &T::isNeedHelp>("", "isNeedHelp", actASync),
                         });
}

void TAccountSvr::Log(const std::wstring& text) { framework::Corvane().WriteLogW(text); }

// Gives the account module its application id, product key and service address. Without a bound
// module there is nothing to prepare. Exceptions derived from std::exception stop here, so a
// failed set-up does not keep the object from being created, and the result is empty either way.
ActionResult TAccountSvr::InitEnvironment(TCallerContext*) {
  if (!binders::IsKQAccountBound()) return std::nullopt;
  try {
    const std::wstring id = host_.AppID();
    if (binders::SetAccountAppId(id)) Log(L"设置AppID=" + id);
    // The setting actions ignore their context and return a text, so calling them with nullptr and
    // dereferencing the result is valid. A Host of H becomes H/vesk-basic-web.
    binders::InitializeAccount(*appId(nullptr), ReadProductKey(host_, "DyncConfig", "DyncParams"),
                               *AppHost(nullptr) + L"/vesk-basic-web");
  } catch (const std::exception& e) {
    // The program's own day log: the framework may be what failed.
    win::WriteLogMsgW(L"TAccountSvr.InitEnvironment 异常：" + Ansi2W(e.what()));
  }
  return std::nullopt;
}

ActionResult TAccountSvr::appId(TCallerContext*) {
  return Setting("DyncConfig", "DyncParams", "ProductCode");
}
ActionResult TAccountSvr::MsgAppId(TCallerContext*) {
  return Setting("DyncConfig", "MsgCenter", "ProductCode");
}
ActionResult TAccountSvr::AppHost(TCallerContext*) {
  return Setting("DyncConfig", "DyncParams", "Host");
}
ActionResult TAccountSvr::AppCenterID(TCallerContext*) {
  return Setting("DyncConfig", "AppCenter", "ProductCode");
}
ActionResult TAccountSvr::appver(TCallerContext*) {
  return Setting("Quillon", "System", "ver", L"1.0");
}
ActionResult TAccountSvr::areaCode(TCallerContext*) {
  // Four zeros lengthen the stored code: 1100 is answered as 11000000.
  return Setting("StaticConfig", "EnviParams", "areaCode") + L"0000";
}
ActionResult TAccountSvr::appmac(TCallerContext*) { return Setting("Quillon", "Net", "Mac"); }
ActionResult TAccountSvr::webroot(TCallerContext*) {
  return Setting("Quillon", "System", "Root", host_.AppPath());
}

ActionResult TAccountSvr::appinfor(TCallerContext*) {
  // Names and values are paired by position, so both lists must keep the same order and length.
  return logic::JsonFromNameValues(
      {L"appId", L"appver", L"appmac", L"webroot"},
      {*appId(nullptr), *appver(nullptr), *appmac(nullptr), *webroot(nullptr)});
}

// Checks the arguments and leaves the module work to SignIn. The first argument must be a JSON
// object with loginName and password; other input is answered with a failure text before the
// module is touched.
ActionResult TAccountSvr::login(TCallerContext* context) {
  // A null context counts as no arguments, so the check below also protects the ArgText call.
  const int count = context ? context->ArgCount() : 0;
  Log(L"login FunCount=" + std::to_wstring(count));
  if (count < 1) return logic::LoginAnswer(false, L"需要用户名及密码!");
  const auto args = text::ParseJsonText(context->ArgText(0));
  const text::ojson* name =
      args && args->is_object() ? text::FindMemberNoCase(*args, L"loginName") : nullptr;
  const text::ojson* password =
      args && args->is_object() ? text::FindMemberNoCase(*args, L"password") : nullptr;
  // Values that are not JSON strings count as missing: {"loginName":"a","password":123} leaves
  // secret empty and is refused. Text that is not an object leaves both pointers null and ends the
  // same way.
  const std::wstring user = name && name->is_string() ? text::JsonText(*name) : L"";
  const std::wstring secret = password && password->is_string() ? text::JsonText(*password) : L"";
  if (user.empty() || secret.empty()) return logic::LoginAnswer(false, L"用户名及密码不能为空!");

  Log(L"正在登录" + user);
  try {
    return SignIn(user, secret);
  } catch (const win::OutsideCallError& e) {
    // A sign-in that the module broke off is a failed sign-in, answered as one (logged by the
    // guard).
    return logic::LoginAnswer(false, L"登录失败：" + Ansi2W(e.what()));
  }
}

// Signs in through the module, makes the returned user current and then passes on its token. The
// user pointer decides success; the error object merely supplies the text of the failure answer.
std::wstring TAccountSvr::SignIn(const std::wstring& user, const std::wstring& secret) {
  ka::IKQABase* service = binders::KQAccountService();
  if (!service) return logic::LoginAnswer(false, L"登录失败：");
  ka::IKQAError* rawError = nullptr;
  ka::IKQAUser* rawUser = nullptr;
  const wchar_t* name = user.c_str();
  const wchar_t* password = secret.c_str();
  // These plain pointers are set up outside the guarded lambda, so that it holds nothing but the
  // module call itself.
  ka::IKQAError** errorOut = &rawError;
  ka::IKQAUser** userOut = &rawUser;
  win::CallOutside("KQAccount.SignIn",
                   [&] { return service->SignIn(name, password, errorOut, userOut); });
  // Both results go into ComPtr before the first return below, so neither the error nor the user
  // is left unreleased when the function answers.
  ComPtr<ka::IKQAError> error = framework::Adopt(rawError);
  ComPtr<ka::IKQAUser> signedIn = framework::Adopt(rawUser);
  if (!signedIn) {
    return logic::LoginAnswer(false,
                              L"登录失败：" + (error ? binders::ErrorMessage(*error.Get()) : L""));
  }
  // The user's JSON can hold secrets such as the token, so it is redacted before it reaches the
  // log.
  Log(L"login sUser=" + logic::RedactJsonSecrets(binders::UserJson(*signedIn.Get())) + L" 成功");
  // This must come before AccountSignedIn: the flag in the answer is asked for once the new user
  // is in place and is not assumed from the successful call.
  binders::SetAccountUser(signedIn.Get());
  const std::wstring answer = logic::LoginAnswer(binders::AccountSignedIn(), L"登录成功");
  Log(L"login Result=" + answer + L" ");
  SetMessageCenterToken(binders::UserToken(*signedIn.Get()));
  return answer;
}

void TAccountSvr::SetMessageCenterToken(const std::wstring& token) {
  // The token travels as an ordinary action call by name, so this class needs no link to the one
  // behind "msg". An empty token is what logout sends.
  host_.CallActionFun("msg.SetCurUserToken", {framework::Arg(token)});
}

// Shared by SetLoginUser and UpdateLoginUser. Returns false when the JSON yields no user, in which
// case the current user and the message center's token stay as they were.
bool TAccountSvr::InnerSetLoginUser(const std::wstring& userJson) {
  Log(L"InnerSetLoginUser  in");
  bool logined = false;
  const std::wstring text = text::TrimControl(userJson);
  try {
    if (auto user = binders::AccountUserFromJson(text)) {
      binders::SetAccountUser(user.Get());
      logined = binders::AccountSignedIn();
      Log(L"SetLoginUser Result=" + std::to_wstring(logined ? 1 : 0) + L" ");
      Log(L"SetCurUserToken  in");
      SetMessageCenterToken(binders::UserToken(*user.Get()));
      Log(L"SetCurUserToken  out");
    }
  } catch (const win::OutsideCallError&) {
    logined = false;  // the module broke off (logged by the guard): no user was taken
  }
  Log(L"InnerSetLoginUser  out");
  return logined;
}

ActionResult TAccountSvr::SetLoginUser(TCallerContext* context) {
  Log(L"SetLoginUser  in");
  std::wstring answer;
  if (!context || context->ArgCount() < 1) {
    answer = logic::LoginAnswer(false, L"参数错误!");
  } else {
    const bool ok = InnerSetLoginUser(context->ArgText(0));
    // The flag tells whether a user is signed in now, the text whether this JSON was taken.
    // Unusable JSON while an earlier user is signed in therefore gives a true flag with "登录失败".
    answer = logic::LoginAnswer(binders::AccountSignedIn(), ok ? L"登录成功" : L"登录失败");
  }
  Log(L"SetLoginUser  Out");
  return answer;
}

// Refreshes the data of the signed-in user but refuses to switch to another account. The answer
// starts as "false" and turns to "true" once InnerSetLoginUser has taken the JSON, so early
// returns report "false".
ActionResult TAccountSvr::UpdateLoginUser(TCallerContext* context) {
  std::wstring answer = L"false";
  if (!context || context->ArgCount() < 1) return answer;
  try {
    const std::wstring json = context->ArgText(0);
    const auto root = text::ParseJsonText(json);
    const text::ojson* info =
        root && root->is_object() ? text::FindMemberNoCase(*root, L"loginInfo") : nullptr;
    if (!info || !info->is_object()) {
      Log(L"UpdateLoginUser参数不正确");
      return answer;
    }
    const text::ojson* account = text::FindMemberNoCase(*info, L"accountId");
    const std::wstring newAccount = account ? text::JsonText(*account) : L"";
    ComPtr<ka::IKQAUser> current = binders::CurrentAccountUser();
    const std::wstring currentAccount = current ? binders::UserAccountId(*current.Get()) : L"";
    // With "A1" signed in, an accountId of "A2" is ignored, and so is a missing one, because it
    // reads as empty text. When there is no current user, or that user has no id, there is nothing
    // to compare and the update goes ahead.
    if (current && !currentAccount.empty() && currentAccount != newAccount) {
      Log(L"UpdateLoginUser当前用户更新被忽略(AccountID不相同)");
      return answer;
    }
    // The whole JSON is handed on, not just the loginInfo part that was checked above.
    if (InnerSetLoginUser(json)) {
      Log(L"UpdateLoginUser成功");
      answer = L"true";
      // Queued after the new user is in place, because userinfor reads the current user again and
      // listeners would otherwise get the old data.
      host_.QueueNotification(L"通知账户更新", NTUser, {framework::Arg(*userinfor(nullptr))});
    } else {
      Log(L"UpdateLoginUser失败");
    }
  } catch (const std::exception& e) {
    Log(L"UpdateLoginUser异常" + Ansi2W(e.what()));
  }
  return answer;
}

// Answers the current user's full JSON, or a failure answer when nobody is signed in. It returns a
// text in both cases, which lets UpdateLoginUser dereference the result. The log gets a redacted
// copy while the caller gets the unredacted one.
ActionResult TAccountSvr::userinfor(TCallerContext*) {
  Log(L"userinfor in");
  ComPtr<ka::IKQAUser> user = binders::CurrentAccountUser();
  const std::wstring answer =
      user ? binders::UserJson(*user.Get()) : logic::LoginAnswer(false, L"当前尚未登录！");
  Log(L"userinfor Result=" + logic::RedactJsonSecrets(answer));
  return answer;
}

// Builds the identity fields of a request. The appkey is a hash over the app id, the product key
// and the time stamp, so the product key itself is not part of the header.
ActionResult TAccountSvr::header(TCallerContext*) {
  const std::wstring id = *appId(nullptr);
  // One reading serves both the hash and the timestamp field. With a second reading the two could
  // differ, and the receiver could not compute the same appkey.
  const std::string stamp = MillisecondsSince1970Local();
  const std::string key = logic::Sha1HexOfThree(
      win::WideToAnsi(id), win::WideToAnsi(ReadProductKey(host_, "DyncConfig", "DyncParams")),
      stamp);
  return logic::JsonFromNameValues({L"appId", L"timestamp", L"appkey"},
                                   {id, Ansi2W(stamp), Ansi2W(key)});
}

ActionResult TAccountSvr::GetUserToken(TCallerContext*) {
  ComPtr<ka::IKQAUser> user = binders::CurrentAccountUser();
  return user ? binders::UserToken(*user.Get()) : L"";
}

ActionResult TAccountSvr::RefreshUser(TCallerContext*) {
  ComPtr<ka::IKQAUser> user = binders::CurrentAccountUser();
  // Without a user the answer is empty text, not the failure JSON that userinfor would give.
  if (!user) return std::wstring();
  // Refresh hands back a string that is not needed here, but it belongs to the caller and has to
  // be freed.
  BSTR unused = nullptr;
  BSTR* out = &unused;
  ka::IKQAUser* u = user.Get();
  // A refresh the module broke off (logged) leaves the user as the module holds it.
  win::CallOutsideVoid("KQAccount.Refresh", [&] { u->Refresh(out); });
  if (unused) ::SysFreeString(unused);
  // Asks for the current user again, so the answer shows the data after the refresh.
  return userinfor(nullptr);
}

// A sign-out the module broke off raises (logged by the guard): the call answers as a failed
// action, never "注销成功" for a user who may still be signed in.
ActionResult TAccountSvr::logout(TCallerContext*) {
  // The user is cleared first: if this raises, the message center keeps its token and no success
  // text is built.
  binders::SetAccountUser(nullptr);
  // The false flag means that nobody is signed in any more, not that the sign-out failed.
  const std::wstring answer = logic::LoginAnswer(false, L"注销成功");
  SetMessageCenterToken(L"");
  return answer;
}

ActionResult TAccountSvr::TaxCalendarURL(TCallerContext*) { return host_.TaxCalendarURL(); }

ActionResult TAccountSvr::EncUrl(TCallerContext* context) {
  try {
    // A null context encrypts empty text. A failure in encryption gives an empty answer, so the
    // page sees no exception.
    return Ansi2W(EncryptUrlParam(context ? context->ArgText(0) : L""));
  } catch (const std::exception&) {
    return std::wstring();
  }
}

ActionResult TAccountSvr::EncA(TCallerContext* context) {
  try {
    // The text is encrypted as ANSI bytes, so whoever decrypts it must read the result as ANSI,
    // not UTF-8. PKCS#7 padding is added even to full blocks: 16 bytes become 32.
    const std::string plain = win::WideToAnsi(context ? context->ArgText(0) : L"");
    return Ansi2W(crypto::AesEncryptString(plain, crypto::keys::kEncAAesKey, crypto::kAesPadPkcs7,
                                           crypto::kAes128));
  } catch (const std::exception&) {
    return std::wstring();
  }
}

// Loads the library named by "path", calls its export "funName" with the caller's context and
// answers the text left in the return data. A failure at any step gives an empty answer.
ActionResult TAccountSvr::DllFun(TCallerContext* context) {
  if (!context) return std::wstring();
  auto params = context->ControlParams();
  // Two parameters are needed, the path and the function name, so a count of one or less cannot be
  // a complete call.
  if (!params || params->GetKeyCount() <= 1) return std::wstring();
  const std::string path = params->GetParamValue("path");
  const std::string funName = params->GetParamValue("funName");
  // Loaded once and kept: the library may hold state between calls.
  const HMODULE library = ::LoadLibraryA(path.c_str());
  if (!library) return std::wstring();
  using LibraryFunction = corvane::DBool(__stdcall*)(IAppContext*);
  // The export must use __stdcall and take one IAppContext pointer, since the cast cannot check
  // this. GetProcAddress matches the name with regard to case.
  auto fn = reinterpret_cast<LibraryFunction>(
      reinterpret_cast<void*>(::GetProcAddress(library, funName.c_str())));
  if (!fn) return std::wstring();
  // A fault inside the library ends only this call (logged by the guard).
  IAppContext* param = &context->CallerParam();
  // A fault and a returned zero are treated alike: either one skips reading the return data.
  if (!win::CallOutsideOr("DllFun", false, [fn, param] { return fn(param) != 0; })) {
    return std::wstring();
  }
  // The function's own result says just whether it succeeded; the answer text is read from the
  // caller object.
  auto caller = context->JsCaller();
  return caller ? Ansi2W(caller->GetRetData()) : std::wstring();
}

ActionResult TAccountSvr::isNeedHelp(TCallerContext*) {
  // The negative answer is empty text, not "false", so the page has to test for "true".
  return host_.TakeNeedOpenHelp() ? L"true" : L"";
}

}  // namespace velmont::actions
