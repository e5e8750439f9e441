#pragma once
// The page methods of the plug-in: the class registered under the sub-path "methods", its one
// table of handler rows, and the handlers built so far.
//
// Adding a page method: write its handler in the file of its group (it reads its arguments with
// call.Text/Bool/Int(i) in the order of its row and answers with the call's Answer... of the
// row's kind), declare it below, and put its name into the handler column of its row in
// WebMethodsTable.cpp. A row without a handler answers "not found" like an unknown method.
#include <span>

#include "plugin/WebCall.h"

namespace nimbrel::methods {

using plugin::HandlerCall;
using plugin::WebObject;

// One instance lives for the life of the module (kept by the registry).
class TWebMethods final : public WebObject {};

// Every page method, in the client's order of groups.
std::span<const plugin::MethodRow> WebMethodRows();
const plugin::WebClass& WebMethodsClass();
// Registers the class under "methods" (kept instance, main thread).
void RegisterWebMethods();

// Settings, trace log, HTTP settings and the memory store.
void GetDownloadDir(WebObject&, HandlerCall&);
void SetDownloadDir(WebObject&, HandlerCall&);
void GetDebugMode(WebObject&, HandlerCall&);
void SetDebugMode(WebObject&, HandlerCall&);
void GetAreaCode(WebObject&, HandlerCall&);
void SetAreaCode(WebObject&, HandlerCall&);
void Log(WebObject&, HandlerCall&);
void HttpConfig(WebObject&, HandlerCall&);
void GetMemStore(WebObject&, HandlerCall&);
void SetMemStore(WebObject&, HandlerCall&);

// Page services.
void GetUrlParams(WebObject&, HandlerCall&);
void RunFileDialog(WebObject&, HandlerCall&);
void EvalEncryptScript(WebObject&, HandlerCall&);

// Host-window commands.
void WindowCommand(WebObject&, HandlerCall&);
void WindowBox(WebObject&, HandlerCall&);
void WindowMove(WebObject&, HandlerCall&);
void WindowBringToTop(WebObject&, HandlerCall&);
void WindowIsZoomed(WebObject&, HandlerCall&);
void WindowIsIconic(WebObject&, HandlerCall&);

}  // namespace nimbrel::methods
