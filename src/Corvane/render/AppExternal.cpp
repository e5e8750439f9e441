/*
 * Carries a page's function call to the browser process and, for synchronous functions, brings the
 * answer back. DefinePageObjects binds the functions of a context to one handler, whose Execute
 * tells them apart by name. Execute takes the reply block if needed, packs the arguments, sends
 * the message and then either returns at once or waits. Function arguments cannot cross processes,
 * so AddArguments stores them in TCallerContextList and sends a caller number in their place. The
 * steps must keep this order: lock, store, prepare, send, wait, unlock.
 */
#include "render/AppExternal.h"

#include <array>
#include <utility>

#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "bridge/BuiltInCalls.h"
#include "bridge/ProcessMessages.h"
#include "render/CallerContexts.h"

namespace render {
namespace {

// The page objects in the order they are defined.
constexpr std::array<std::pair<const wchar_t*, unsigned>, 3> kPageObjects = {{
    {L"external", bridge::kOnExternal},
    {L"Form", bridge::kOnForm},
    {L"Quillon", bridge::kOnQuillon},
}};

}  // namespace

bool TTamberkAppExternal::IsSyncFunction(const std::wstring& name) {
  // A name missing from the table counts as asynchronous, so its call does not wait.
  for (const bridge::PageFunction& f : bridge::kPageFunctions) {
    if (f.sync && text::WideEqualsNoCase(name, f.name)) return true;
  }
  return false;
}

// The name is built from the process id, so the handlers of all contexts in this process use the
// same block name. sEventName must stay declared before FShareMem, which is constructed from it.
TTamberkAppExternal::TTamberkAppExternal(CefRefPtr<CefV8Context> ctx, int browserId)
    : TExternalHandler(std::move(ctx), browserId),
      sEventName(bridge::ReplyBlockName(::GetCurrentProcessId())),
      FShareMem(sEventName) {}

TTamberkAppExternal::~TTamberkAppExternal() { TCallerContextList::Get().DropContext(context); }

void TTamberkAppExternal::AddArguments(const std::wstring& name, bool sync,
                                       CefRefPtr<CefV8Value> object,
                                       const CefV8ValueList& arguments,
                                       CefRefPtr<CefListValue> list, std::int32_t* callerNo) {
  // Holds for asynchronous calls and for RegisterFun, the one synchronous call that stores its
  // function.
  const bool storesFunctions = !sync || text::WideEqualsNoCase(name, L"RegisterFun");
  bool functionSeen = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const int idx = int(i);
    const CefRefPtr<CefV8Value>& v = arguments[i];
    if (!v) continue;
    if (v->IsString()) {
      list->SetString(idx, v->GetStringValue());
    } else if (v->IsInt()) {
      list->SetInt(idx, v->GetIntValue());
    } else if (v->IsBool()) {
      list->SetBool(idx, v->GetBoolValue());
    } else if (v->IsDouble() || v->IsDate()) {
      // GetDoubleT counts seconds, while JavaScript dates count milliseconds: 1.5 becomes 1500.
      list->SetDouble(idx,
                      v->IsDate() ? v->GetDateValue().GetDoubleT() * 1000.0 : v->GetDoubleValue());
    } else if (v->IsFunction()) {
      // Only the first function argument is kept, and a synchronous call keeps one only to
      // register it; any other function argument stays unset.
      if (functionSeen || !storesFunctions) {
        functionSeen = true;
        continue;
      }
      functionSeen = true;
      // The entry is stored before Execute sends the message, so a call back finds it however
      // early it comes.
      TJsCallerContext entry;
      entry.CallerNo = TCallerContextList::Get().NextCallerNo();
      entry.CallerObj = object;
      entry.context = context;
      entry.funObj = v;
      entry.bIsRegFun = sync;
      *callerNo = entry.CallerNo;
      TCallerContextList::Get().Store(std::move(entry));
      const CefString fname = v->GetFunctionName();
      // The receiver sees the function's name at this index; the number that identifies it travels
      // separately, after the arguments.
      list->SetString(idx, fname.empty() ? CefString(L"AnonymFun") : fname);
    } else if (v->IsObject()) {
      // Objects, arrays included, are sent as an empty string; their content is not passed on.
      // This test comes after those for dates and functions because both are objects as well.
      list->SetString(idx, CefString());
    }
    // undefined and null leave the index unset
  }
}

bool TTamberkAppExternal::Execute(const CefString& name, CefRefPtr<CefV8Value> object,
                                  const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
                                  CefString&) {
  const std::wstring fn = name.ToWString();
  bool sync = IsSyncFunction(fn);
  const bridge::SyncCallLimits limits = bridge::CurrentSyncCallLimits();
  if (sync) {
    switch (FShareMem.BeginCall(limits.lockMs)) {
      case bridge::TSyncReplyBlock::Begin::LockTimeout:
        // The page sees what the engine gives for a call that is not handled.
        retval = CefV8Value::CreateString(bridge::LockTimeoutText());
        return false;
      // Without a mapped block there is nowhere to receive a reply, so the call goes on as an
      // asynchronous one and returns true at once.
      case bridge::TSyncReplyBlock::Begin::NotMapped: sync = false; break;
      case bridge::TSyncReplyBlock::Begin::Locked: break;
    }
  }
  // Ends the call on each way out below, timeouts included. It is set up only after the lock
  // timeout has returned, so a lock that was not obtained is not released.
  struct Unlock {
    bridge::TSyncReplyBlock* block;
    ~Unlock() {
      if (block) block->EndCall();
    }
  } unlock{sync ? &FShareMem : nullptr};

  // Without a message from the engine the call cannot be sent: it ends as an unanswered one.
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
  CefRefPtr<CefListValue> list = message ? message->GetArgumentList() : nullptr;
  bool sent = false;
  if (list) {
    // 0 means that no function was stored; NextCallerNo starts at 1 and does not hand out 0.
    std::int32_t callerNo = 0;
    AddArguments(fn, sync, object, arguments, list, &callerNo);
    const std::size_t n = arguments.size();
    const std::string eventName = sync ? FShareMem.PrepareCall() : std::string();
    // Both trailing values are placed by the number of page arguments, not by the list's size,
    // since undefined or null arguments at the end add nothing to the list.
    list->SetString(int(bridge::PageCallReplyNameIndex(n)), eventName);
    list->SetInt(int(bridge::PageCallCallerNoIndex(n)), callerNo);
    CefRefPtr<CefBrowser> browser = context ? context->GetBrowser() : nullptr;
    sent = browser && browser->SendProcessMessage(PID_BROWSER, message);
  }
  if (!sync) {
    // True says only that the call was taken; a result can come later through the stored function.
    retval = CefV8Value::CreateBool(true);
    return true;
  }
  std::optional<std::string> reply;
  // An unsent call skips the wait and gets the timeout text straight away.
  if (sent) reply = FShareMem.AwaitReply(limits.replyMs);
  if (!reply) {
    retval = CefV8Value::CreateString(bridge::ReplyTimeoutText());
    return false;
  }
  retval = CefV8Value::CreateString(win::AnsiToWide(*reply));
  return true;
}

void DefinePageObjects(CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Handler> handler) {
  CefRefPtr<CefV8Value> global = context->GetGlobal();
  if (!global) return;
  const auto readOnly = V8_PROPERTY_ATTRIBUTE_READONLY;
  for (const auto& [name, bit] : kPageObjects) {
    CefRefPtr<CefV8Value> obj = CefV8Value::CreateObject();
    if (!obj) continue;
    for (const bridge::PageFunction& f : bridge::kPageFunctions) {
      // `objects` is a bit set, so one function can appear on several page objects.
      if (f.objects & bit)
        obj->SetValue(f.name, CefV8Value::CreateFunction(f.name, handler), readOnly);
    }
    global->SetValue(name, obj, readOnly);
  }
}

}  // namespace render
