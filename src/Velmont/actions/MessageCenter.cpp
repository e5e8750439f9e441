/*
 * Fetches messages and sends receipts through the consumer module, and keeps that module
 * configured for the current user and companies. The setters only store a new token or company
 * list; the next fetch or receipt notices the change in CheckConfiguration and configures again. A
 * page's fetch may queue a background fetch, which comes back through the notification worker as
 * SynFetchMsg. The actions that touch the state hold the consumer lock from before their first
 * access to the end, and the private methods rely on their caller for it.
 */
#include "actions/MessageCenter.h"

#include <windows.h>

#include <mutex>

#include "Text/JsonMembers.h"
#include "Win/Ansi.h"
#include "actions/Settings.h"
#include "framework/Corvane.h"
#include "logic/SecretRules.h"
#include "outside/ConsumerHelper.h"

namespace velmont::actions {
namespace {

using outside::ConsumerHelper;

// Fetch results longer than this count as messages: a type fetched with such a result is
// not fetched again in the background until the next configuration.
constexpr std::size_t kShortResult = 9;

// Used for the log and, in FetchMessages, as the answer in place of an empty list.
std::wstring LockedText(const std::wstring& errorCode, const std::wstring& message) {
  return L"ErrorCode= " + errorCode + L" ErrorMsg=" + message;
}

}  // namespace

CefAction TMessageCenter::Declaration() {
  using T = TMessageCenter;
  // The empty export names publish each method under its own name, as in "msg.GetMessage".
  // SynFetchMsg is not actASync, so its caller has the result when the call returns.
  return DeclareClass<T>(
      "msg", "TMessageCenter",
      {
          DeclareAction<T, &T::InitEnvironment>("", "InitEnvironment", actALL),
          DeclareAction<T, &T::GetMessage>("", "GetMessage", actASync),
          DeclareAction<T, &T::GetMessageOffset>("", "GetMessageOffset", actASync),
          DeclareAction<T, &T::SendMsgReceipt>("", "SendMsgReceipt", actASync),
          DeclareAction<T, &T::SetMsgEnterprise>("", "SetMsgEnterprise", actALL),
          DeclareAction<T, &T::SetCurUserToken>("", "SetCurUserToken", actALL),
          DeclareAction<T, &T::SynFetchMsg>("", "SynFetchMsg", actALL),
      });
}

void TMessageCenter::Log(const std::wstring& text) { framework::Corvane().WriteLogW(text); }

void TMessageCenter::CheckConfiguration() {
  // The previous values start as "null" and the current ones empty, so the first call configures
  // even when no token or list was set.
  if (FCurUserToken == FpreUserToken && FCurCMPList == FPreCMPList) return;
  Log(L"当前需要重新初始化MSG");
  // Stored before the attempt, so an unchanged pair is not tried again here after a failure. Fetch
  // and SendMsgReceipt make their own attempt while FisIniOK is false.
  FpreUserToken = FCurUserToken;
  FPreCMPList = FCurCMPList;
  // A new configuration makes each type eligible for background fetching again.
  FMsgTypes.clear();
  try {
    InitMessageCenter();
    Log(L"初始化MessageCenter成功!");
  } catch (const std::exception& e) {
    Log(L"初始化MessageCenter异常：" + win::AnsiToWide(e.what()));
  }
}

// The token sent to the module comes from "app.userinfor"; FCurUserToken serves only to detect a
// change. The app actions called here run on this thread while the consumer lock is held.
void TMessageCenter::InitMessageCenter() {
  const std::wstring user = win::AnsiToWide(host_.CallActionFun("app.userinfor", {}));
  const auto userJson = text::ParseJsonText(user);
  std::wstring token, accountName;
  if (userJson && userJson->is_object()) {
    if (const text::ojson* t = text::FindMemberNoCase(*userJson, L"token"))
      token = text::JsonText(*t);
  }
  // Pads short codes and cuts long ones to six characters: "44" becomes "440000" and "4403"
  // becomes "440300". An empty setting gives just "0000".
  const std::wstring area =
      (Setting("StaticConfig", "EnviParams", "areaCode") + L"0000").substr(0, 6);
  std::wstring accountType = L"2";
  if (!token.empty()) {
    // A token can only have come from a parsed object, so userJson may be dereferenced in this
    // branch. Without a token the type stays "2" and the account name empty.
    accountType = L"1";
    const text::ojson* info = text::FindMemberNoCase(*userJson, L"loginInfo");
    const text::ojson* account = info ? text::FindMemberNoCase(*info, L"accountId") : nullptr;
    accountName = account ? text::JsonText(*account) : L"";
    Log(L"AccountName=" + accountName);
  }
  const std::wstring mac = win::AnsiToWide(host_.CallActionFun("app.appmac", {}));
  const std::wstring appId = win::AnsiToWide(host_.CallActionFun("app.MsgAppId", {}));
  const std::wstring secret = ReadProductKey(host_, "DyncConfig", "MsgCenter");
  // The token is masked and the secret left out of this line.
  Log(L"msg SetConfig begin sToken = " + logic::MaskSecret(token) + L" areaCode = " + area +
      L" AccountType=" + accountType + L" sMac=" + mac + L" AccountName=" + accountName +
      L" CMPList=" + FCurCMPList);
  std::wstring error;
  // FUniRegID is assigned nowhere else in the class, so the fetches and receipts depend on this
  // call for it.
  const int r = ConsumerHelper().SetCofig(appId, appId, secret, accountType, accountName, token,
                                          mac, FCurCMPList, area, FUniRegID, error);
  std::wstring code, message;
  ConsumerHelper().GetLastNetFetchError(FUniRegID, code, message);
  if (!message.empty()) Log(LockedText(code, message));
  Log(L"msg SetCofig END FUniRegID = " + FUniRegID + L"  AccountType=" + accountType + L" ");
  FisIniOK = r == 0;
}

// begin and end go by reference because FetchMessages packs them into the answer after the fetch.
std::wstring TMessageCenter::Fetch(bool offsetMode, const std::wstring& type, int count,
                                   std::int64_t& begin, std::int64_t& end) {
  if (!FisIniOK) InitMessageCenter();
  // Configuration failed again: the answer is empty text, with begin and end as the page passed
  // them.
  if (!FisIniOK) return {};
  std::wstring json, error;
  if (offsetMode) {
    ConsumerHelper().FetchOffsetEx(FUniRegID, type, count, begin, end, json, error);
    return json;
  }
  ConsumerHelper().FetchEx(FUniRegID, type, count, begin, end, json, error);
  Log(L"异步拉数据!len=" + std::to_wstring(json.size()));
  // The commas on both sides keep type "1" from being found inside ",12,".
  const std::wstring marker = L"," + type + L",";
  const bool known = FMsgTypes.find(marker) != std::wstring::npos;
  if (json.size() > kShortResult && !known) FMsgTypes += marker;
  // known was read before the type was added, so the first long result still queues a background
  // fetch and the second does not. A short result such as "[]" queues one each time.
  if (!(json.size() > kShortResult && known)) {
    // The arguments stand in the order SynFetchMsg reads them: type, count, begin.
    if (host_.QueueNotification(L"后台拉消息", NTMsg,
                                {framework::Arg(type), framework::Arg(count),
                                 framework::Arg(static_cast<std::int64_t>(begin))})) {
      Log(L"已通知后台拉取" + type);
    } else {
      Log(L"通知后台拉取" + type + L"失败!");
    }
  }
  return json;
}

ActionResult TMessageCenter::FetchMessages(TCallerContext* context, bool offsetMode) {
  std::lock_guard lock(ConsumerHelper().Lock());
  CheckConfiguration();
  std::wstring type;
  int count = 0;
  std::int64_t begin = 0, end = 0;
  // With fewer than three arguments the fetch still runs, with an empty type and zeros.
  if (context && context->ArgCount() > 2) {
    type = context->ArgText(0);
    count = context->ArgInt(1, 0);
    begin = context->ArgInt(2, 0);
    end = context->ArgCount() > 3 ? context->ArgInt(3, 0) : 0;
  }
  // Answers without fetching, but only after the configuration check above has run.
  if (type == L"InnerGetMsg") {
    Log(L"InnerGetMsg ");
    return std::wstring();
  }
  std::wstring json = Fetch(offsetMode, type, count, begin, end);
  std::wstring code, message;
  ConsumerHelper().GetLastNetFetchError(FUniRegID, code, message);
  // Only an exact "[]" is replaced; messages that did arrive are kept even when an error is
  // reported.
  if (json == L"[]" && !message.empty()) json = LockedText(code, message);
  return win::AnsiToWide(
      framework::PackFunParams({framework::Arg(json), framework::Arg(begin), framework::Arg(end)}));
}

ActionResult TMessageCenter::GetMessage(TCallerContext* context) {
  return FetchMessages(context, false);
}

ActionResult TMessageCenter::GetMessageOffset(TCallerContext* context) {
  return FetchMessages(context, true);
}

ActionResult TMessageCenter::SendMsgReceipt(TCallerContext* context) {
  std::lock_guard lock(ConsumerHelper().Lock());
  CheckConfiguration();
  int result = 0;
  // With fewer than two arguments nothing is sent and the answer is 0.
  if (context && context->ArgCount() >= 2) {
    if (!FisIniOK) InitMessageCenter();
    std::wstring error;
    result = ConsumerHelper().SendMsgReceipt(FUniRegID, context->ArgInt(0, 0),
                                             context->ArgInt(1, 0), error);
  }
  return win::AnsiToWide(framework::PackFunParams({framework::Arg(result)}));
}

ActionResult TMessageCenter::SetMsgEnterprise(TCallerContext* context) {
  if (!context || context->ArgCount() < 1) return std::wstring(L"false");
  std::lock_guard lock(ConsumerHelper().Lock());
  // Only stored; the module keeps its old companies until the next CheckConfiguration.
  FCurCMPList = context->ArgText(0);
  return std::wstring(L"true");
}

ActionResult TMessageCenter::SetCurUserToken(TCallerContext* context) {
  if (!context || context->ArgCount() < 1) return std::wstring(L"false");
  std::lock_guard lock(ConsumerHelper().Lock());
  FCurUserToken = context->ArgText(0);
  return std::wstring(L"true");
}

ActionResult TMessageCenter::SynFetchMsg(TCallerContext* context) {
  std::lock_guard lock(ConsumerHelper().Lock());
  CheckConfiguration();
  // Comes after the configuration check, so even a call with too few arguments may reconfigure.
  if (!context || context->ArgCount() < 3) return std::wstring();
  Log(L"同步去消息中心拉数据!");
  FlastSynGetMsgTime = ::GetTickCount();
  std::wstring error, json;
  // This path calls the module directly and not through Fetch, so a background fetch does not
  // queue another one.
  ConsumerHelper().HttpRequestFetch(FUniRegID, error);
  std::int64_t begin = context->ArgInt(2, 0), end = 0;
  ConsumerHelper().FetchEx(FUniRegID, context->ArgText(0), context->ArgInt(1, 0), begin, end, json,
                           error);
  Log(L"同步拉数据!len=" + std::to_wstring(json.size()));
  // The bare JSON, without begin and end: the notification worker judges its length and passes it
  // on to the page.
  return json;
}

}  // namespace velmont::actions
