#pragma once
// Calls of page functions from the browser side: "CallJsFunObj" messages to the render process
// that call the function stored under a caller number, from a result text (CallJsParamFun),
// from a page's Quillon.CallRegFun and from the host's CallRegisterFun and CallRegisterFunSim.
// The browser frames and the web-core forms share them, each with its own list of registered
// functions.
#include <string>
#include <vector>

#include "bridge/PageCall.h"
#include "bridge/PageHost.h"
#include "bridge/RegisteredFunctions.h"
#include "corvane/ContextIntf.h"

namespace bridge {

// A "CallJsFunObj" message with the given arguments (null ones become an empty text when
// `nullAsText`, otherwise stay unset) and, as the last argument, the caller number.
// Null when the engine makes no message.
CefRefPtr<CefProcessMessage> MakeCallJsFunObj(const std::vector<MsgValue>& args,
                                              std::int32_t callerNo, bool nullAsText);

// Any thread: sends the message to the frame's render process; false without a browser.
bool SendCallJsFunObj(IPageHost& host, std::int32_t callerNo, const std::vector<MsgValue>& args,
                      bool nullAsText);

// Main thread: calls the page function `callerNo` with the values of a result text (a typed
// list, or the text itself). False without a browser.
bool CallJsParamFun(IPageHost& host, std::int32_t callerNo, const std::wstring& text);

// Main thread: Quillon.CallRegFun(name, args...) of a page: calls the function registered under
// the name (in the host of `registry` that registered it last), asynchronously.
void CallRegFun(const PageCall& call, TRegisteredFunctions& registry = TRegisteredFunctions::Get());

// Any thread: the exports CallRegisterFun (the frames' functions) and CallRegisterFunSim (the
// web-core forms'). 1 when the call was sent, 0 otherwise.
int CallRegisterFun(const std::string& ansiName, IJsCallerInf* args,
                    TRegisteredFunctions& registry = TRegisteredFunctions::Get());

}  // namespace bridge
