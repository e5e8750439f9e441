/*
 * Ties a render process to its script contexts. At start it registers the extensions whose files
 * exist; each new context then gets a handler and page objects, through which pages store
 * functions. A "CallJsFunObj" message later runs such a function by its caller number, and the
 * release of a context drops what it stored.
 */
#include "render/RenderProcessHandler.h"

#include "Win/BoundaryGuard.h"
#include "Win/FileSystem.h"
#include "bridge/ProcessMessages.h"
#include "render/AppExternal.h"
#include "render/CallerContexts.h"
#include "engine/CefStartup.h"

namespace render {
namespace {

// Types without a case here, such as null or a list, become an empty string, so the arguments
// after them keep their positions.
CefRefPtr<CefV8Value> ToV8(CefRefPtr<CefListValue> args, int i) {
  switch (args->GetType(i)) {
    case VTYPE_BOOL: return CefV8Value::CreateBool(args->GetBool(i));
    case VTYPE_INT: return CefV8Value::CreateInt(args->GetInt(i));
    case VTYPE_DOUBLE: return CefV8Value::CreateDouble(args->GetDouble(i));
    case VTYPE_STRING: return CefV8Value::CreateString(args->GetString(i));
    default: return CefV8Value::CreateString(CefString());
  }
}

// Calls the page function stored under the message's caller number.
void CallJsFunObj(CefRefPtr<CefProcessMessage> message) {
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  const int n = args ? int(args->GetSize()) : 0;
  if (n == 0) return;
  // The list carries the arguments plus the caller number: with 3 entries, 2 are values.
  const std::size_t values = std::size_t(n) - 1;  // the function's arguments
  const std::int32_t callerNo = args->GetInt(int(bridge::CallJsFunObjCallerNoIndex(values)));
  auto entry = TCallerContextList::Get().Find(callerNo);
  // The page may have gone since it made the call, taking its entry along; the message is then
  // ignored.
  if (!entry) return;
  // Enter comes last in the test, so Exit runs only after an Enter that succeeded. The arguments
  // are built inside because V8 values need an entered context.
  if (entry->context && entry->context->IsValid() && entry->funObj && entry->context->Enter()) {
    CefV8ValueList argv;
    for (std::size_t i = 0; i < values; ++i) argv.push_back(ToV8(args, int(i)));
    entry->funObj->ExecuteFunctionWithContext(entry->context, entry->funObj, argv);
    entry->context->Exit();
  }
  // A one-shot callback goes after its call, also when the call failed.
  if (!entry->bIsRegFun) TCallerContextList::Get().Remove(callerNo);
}

}  // namespace

std::vector<bridge::ExtensionSpec> ExtensionsFor(const std::wstring& programFolder) {
  std::vector<bridge::ExtensionSpec> out;
  const std::wstring script = L"public\\ajax.js";
  // The folder is joined without a separator and must end in one: "C:\App\" gives
  // "C:\App\public\ajax.js". Without the script neither extension is registered, whichever modules
  // exist.
  if (!win::FileExists(programFolder + script)) return out;
  if (win::FileExists(programFolder + L"Nimbrel.dll"))
    out.push_back({L"nimbrel", L"https://native://public://Nimbrel.dll", script});
  if (win::FileExists(programFolder + L"KQWebLogin.dll"))
    out.push_back({L"kqapp", L"https://native://public://KQWebLogin.dll", script});
  return out;
}

void TCustomRenderProcessHandler::OnWebKitInitialized() {
  win::GuardedVoid("TCustomRenderProcessHandler.OnWebKitInitialized", [] {
    // No native handler is passed, so these extensions do not go through TTamberkAppExternal.
    for (const bridge::ExtensionSpec& extension : ExtensionsFor(engine::ProgramFolder()))
      CefRegisterExtension(extension.name, bridge::ExtensionCode(extension), nullptr);
  });
}

void TCustomRenderProcessHandler::OnContextCreated(CefRefPtr<CefBrowser> browser,
                                                   CefRefPtr<CefFrame>,
                                                   CefRefPtr<CefV8Context> context) {
  win::GuardedVoid("TCustomRenderProcessHandler.OnContextCreated", [&] {
    if (!context) return;
    // Each context gets its own handler, kept alive by the functions bound to it. The browser id
    // is 0 when there is no browser.
    CefRefPtr<CefV8Handler> handler =
        new TTamberkAppExternal(context, browser ? browser->GetIdentifier() : 0);
    if (!context->Enter()) return;
    DefinePageObjects(context, handler);
    context->Exit();
  });
}

void TCustomRenderProcessHandler::OnContextReleased(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                    CefRefPtr<CefV8Context> context) {
  // The list lives as long as the process, so registered functions left in it would keep holding
  // their context after the page is gone.
  win::GuardedVoid("TCustomRenderProcessHandler.OnContextReleased",
                   [&] { TCallerContextList::Get().DropContext(context); });
}

bool TCustomRenderProcessHandler::OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefProcessId,
                                                           CefRefPtr<CefProcessMessage> message) {
  return win::Guarded("TCustomRenderProcessHandler.OnProcessMessageReceived", false, [&] {
    // Other messages return false, as not handled here; a "CallJsFunObj" counts as handled even
    // when its function is no longer stored.
    if (!message || message->GetName().view() != bridge::kCallJsFunObj) return false;
    CallJsFunObj(message);
    return true;
  });
}

}  // namespace render
