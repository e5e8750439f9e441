#pragma once
// TTamberkAppExternal: the native body of every function of the page objects `external`,
// `Form` and `Quillon` in one script context. Each page call becomes a process message to the
// browser process; a synchronous call then waits on the render process's reply block. Render
// thread only.
#include <string>

#include "bridge/ReplyBlock.h"
#include "engine/CefBrowser.h"
#include "engine/CefV8.h"

namespace render {

// Base of the page-object handlers: the context they serve and its browser.
class TExternalHandler : public CefV8Handler {
 public:
  TExternalHandler(CefRefPtr<CefV8Context> ctx, int browserId)
      : FBrowserId(browserId), context(std::move(ctx)) {}

 protected:
  int FBrowserId;
  CefRefPtr<CefV8Context> context;
};

class TTamberkAppExternal final : public TExternalHandler {
 public:
  TTamberkAppExternal(CefRefPtr<CefV8Context> ctx, int browserId);
  // Drops the caller contexts of its own script context and frees the reply block.
  ~TTamberkAppExternal() override;

  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override;

  // Whether the page function of this name waits for a reply (any case).
  static bool IsSyncFunction(const std::wstring& name);

 private:
  // Appends the page call's arguments to the message; a function argument may store a callback.
  void AddArguments(const std::wstring& name, bool sync, CefRefPtr<CefV8Value> object,
                    const CefV8ValueList& arguments, CefRefPtr<CefListValue> list,
                    std::int32_t* callerNo);

  std::string sEventName;  // the reply block of this render process
  bridge::TSyncReplyBlock FShareMem;
  IMPLEMENT_REFCOUNTING(TTamberkAppExternal)
};

// Defines `external`, `Form` and `Quillon` on the context's global object, every function bound
// to `handler`. The context must be entered.
void DefinePageObjects(CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Handler> handler);

}  // namespace render
