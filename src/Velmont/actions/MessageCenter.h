#pragma once
// TMessageCenter: the namespace "msg": the user's messages from the maker's message center
// through the outside consumer module (outside/ConsumerHelper.h). The module is configured for
// the signed-in account and the selected companies; a change of either reconfigures it before
// the next action that needs it. Its state (the current and last-used token and company list,
// the registration ID, the types fetched) is only touched under the consumer lock: actions run
// on the main thread, the action worker and the notification worker at once, and one of them
// must never fetch with a configuration another is replacing.
#include <cstdint>
#include <string>

#include "actions/ActionTypes.h"
#include "actions/CallerContext.h"

namespace velmont::actions {

class TMessageCenter : public TBusinessObject {
 public:
  explicit TMessageCenter(ActionHost& host) : host_(host) {}
  static CefAction Declaration();

  ActionResult InitEnvironment(TCallerContext*) { return std::nullopt; }
  ActionResult GetMessage(TCallerContext* context);
  ActionResult GetMessageOffset(TCallerContext* context);
  ActionResult SendMsgReceipt(TCallerContext* context);
  ActionResult SetMsgEnterprise(TCallerContext* context);
  ActionResult SetCurUserToken(TCallerContext* context);
  ActionResult SynFetchMsg(TCallerContext* context);

 private:
  // Reconfigures when the token or company list changed since the last configuration.
  void CheckConfiguration();
  void InitMessageCenter();
  ActionResult FetchMessages(TCallerContext* context, bool offsetMode);
  std::wstring Fetch(bool offsetMode, const std::wstring& type, int count, std::int64_t& begin,
                     std::int64_t& end);
  void Log(const std::wstring& text);

  ActionHost& host_;
  // All below: under the consumer lock.
  std::wstring FUniRegID;
  bool FisIniOK = false;
  std::wstring FCurUserToken;
  std::wstring FpreUserToken = L"null";
  DWORD FlastSynGetMsgTime = 0;
  std::wstring FMsgTypes;
  std::wstring FCurCMPList;
  std::wstring FPreCMPList = L"null";
};

}  // namespace velmont::actions
