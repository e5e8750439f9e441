#pragma once
// Calls of page functions from the browser side: "CallJsFunObj" messages to the render process
// that call the function stored under a caller number, from a result text (CallJsParamFun),
// from a page's Quillon.CallRegFun and from the host's CallRegisterFun.
#include <string>
#include <vector>

#include "bridge/PageCall.h"
#include "bridge/PageFrame.h"
#include "corvane/ContextIntf.h"

namespace bridge {

// A "CallJsFunObj" message with the given arguments (null ones become an empty text when
// `nullAsText`, otherwise stay unset) and, as the last argument, the caller number.
CefRefPtr<CefProcessMessage> MakeCallJsFunObj(const std::vector<MsgValue>& args,
                                              std::int32_t callerNo, bool nullAsText);

// Any thread: sends the message to the frame's render process; false without a browser.
bool SendCallJsFunObj(IPageFrame& frame, std::int32_t callerNo, const std::vector<MsgValue>& args,
                      bool nullAsText);

// Main thread: calls the page function `callerNo` with the values of a result text (a typed
// list, or the text itself). False without a browser.
bool CallJsParamFun(IPageFrame& frame, std::int32_t callerNo, const std::wstring& text);

// Main thread: Quillon.CallRegFun(name, args...) of a page: calls the function registered under
// the name (in the frame that registered it last), asynchronously.
void CallRegFun(const PageCall& call);

// Any thread: the export CallRegisterFun. 1 when the call was sent, 0 otherwise.
int CallRegisterFun(const std::string& ansiName, IJsCallerInf* args);

}  // namespace bridge
