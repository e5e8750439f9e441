/*
 * Serves pages inside the render process: it registers script extensions when WebKit starts,
 * defines the page objects in a new script context, and runs page functions when a message asks
 * for it. Caller numbers tie this together: a message carries one, TCallerContextList turns it
 * into a context and a function, and releasing a context drops what the list holds for it.
 */
#include "bridge/RenderProcessHandler.h"

#include "Win/BoundaryGuard.h"
#include "Win/FileSystem.h"
#include "bridge/AppExternal.h"
#include "bridge/CallerContexts.h"
#include "engine/CefStartup.h"

namespace bridge {
namespace {

// Types without a case here, such as null, lists and binaries, become an empty string rather than
// being skipped, so the arguments after them keep their positions.
CefRefPtr<CefV8Value> ToV8(CefRefPtr<CefListValue> args, int i) {
  switch (args->GetType(i)) {
    case VTYPE_BOOL: return CefV8Value::CreateBool(args->GetBool(i));
    case VTYPE_INT: return CefV8Value::CreateInt(args->GetInt(i));
    case VTYPE_DOUBLE: return CefV8Value::CreateDouble(args->GetDouble(i));
    case VTYPE_STRING: return CefV8Value::CreateString(args->GetString(i));
    default: return CefV8Value::CreateString(CefString());
  }
}

// Calls the page function stored under the message's caller number (its last argument).
void CallJsFunObj(CefRefPtr<CefProcessMessage> message) {
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  const int n = args ? int(args->GetSize()) : 0;
  if (n == 0) return;
  // With the arguments ("a", 5, 12) the function stored under 12 is called as f("a", 5); the loop
  // below stops before the last argument.
  const std::int32_t callerNo = args->GetInt(n - 1);
  auto entry = TCallerContextList::Get().Find(callerNo);
  if (!entry) return;
  // Enter stands last in the condition, so Exit below runs exactly when Enter succeeded. The
  // context may have become invalid since the number was given out.
  if (entry->context && entry->context->IsValid() && entry->funObj && entry->context->Enter()) {
    CefV8ValueList argv;
    for (int i = 0; i + 1 < n; ++i) argv.push_back(ToV8(args, i));
    entry->funObj->ExecuteFunctionWithContext(entry->context, entry->funObj, argv);
    entry->context->Exit();
  }
  // A one-shot callback goes after its call, also when the call failed.
  if (!entry->bIsRegFun) TCallerContextList::Get().Remove(callerNo);
}

}  // namespace

// The folder is joined to the file names as it is, so it must end with a backslash. Both
// extensions share one script, and without that file none is offered, whichever DLLs exist.
std::vector<ExtensionSpec> ExtensionsFor(const std::wstring& programFolder) {
  std::vector<ExtensionSpec> out;
  const std::wstring script = L"public\\ajax.js";
  if (!win::FileExists(programFolder + script)) return out;
  if (win::FileExists(programFolder + L"Nimbrel.dll"))
    out.push_back({L"nimbrel", L"https://native://public://Nimbrel.dll", script});
  if (win::FileExists(programFolder + L"KQWebLogin.dll"))
    out.push_back({L"kqapp", L"https://native://public://KQWebLogin.dll", script});
  return out;
}

void TCustomRenderProcessHandler::OnWebKitInitialized() {
  win::GuardedVoid("TCustomRenderProcessHandler.OnWebKitInitialized", [] {
    for (const ExtensionSpec& extension : ExtensionsFor(engine::ProgramFolder()))
      CefRegisterExtension(extension.name, ExtensionCode(extension), nullptr);
  });
}

void TCustomRenderProcessHandler::OnContextCreated(CefRefPtr<CefBrowser> browser,
                                                   CefRefPtr<CefFrame>,
                                                   CefRefPtr<CefV8Context> context) {
  win::GuardedVoid("TCustomRenderProcessHandler.OnContextCreated", [&] {
    if (!context) return;
    CefRefPtr<CefV8Handler> handler =
        new TTamberkAppExternal(context, browser ? browser->GetIdentifier() : 0);
    // V8 objects can be created only inside an entered context, so the page objects are defined
    // between Enter and Exit.
    if (!context->Enter()) return;
    DefinePageObjects(context, handler);
    context->Exit();
  });
}

void TCustomRenderProcessHandler::OnContextReleased(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                    CefRefPtr<CefV8Context> context) {
  win::GuardedVoid("TCustomRenderProcessHandler.OnContextReleased",
                   [&] { TCallerContextList::Get().DropContext(context); });
}

bool TCustomRenderProcessHandler::OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefProcessId,
                                                           CefRefPtr<CefProcessMessage> message) {
  return win::Guarded("TCustomRenderProcessHandler.OnProcessMessageReceived", false, [&] {
    // False tells CEF the message was not handled here. A matching message counts as handled even
    // when its caller number is no longer known.
    if (!message || message->GetName().view() != kCallJsFunObj) return false;
    CallJsFunObj(message);
    return true;
  });
}

}  // namespace bridge
