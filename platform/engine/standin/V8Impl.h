#pragma once
// The script API of the engine's face (values, contexts, handlers) mapped onto Duktape: one Duktape
// heap per frame document (its context), values that refer to heap objects through the heap stash,
// and native functions that call CefV8Handler implementations. Thread: render only.
#include <map>
#include <string>

#include "duktape.h"
#include "engine/CefBrowser.h"
#include "engine/CefV8.h"

namespace standin {

class ContextImpl : public CefV8Context {
 public:
  ContextImpl(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, std::wstring url);
  ~ContextImpl() override;

  bool IsValid() override { return duk_ != nullptr; }
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefFrame> GetFrame() override;
  CefRefPtr<CefV8Value> GetGlobal() override;
  bool Enter() override;
  bool Exit() override;
  bool IsSame(CefRefPtr<CefV8Context> that) override {
    return that.get() == static_cast<CefV8Context*>(this);
  }
  bool Eval(const CefString& code, CefRefPtr<CefV8Value>& retval,
            CefRefPtr<CefV8Exception>& exception) override;

  duk_context* duk() const { return duk_; }
  CefRefPtr<CefBrowser> Browser() const { return browser_; }
  CefRefPtr<CefFrame> Frame() const { return frame_; }
  const std::wstring& Url() const { return url_; }
  // Compiles and runs a script in this context (entered); on failure *error gets the message.
  bool Run(const std::wstring& code, const std::wstring& name, std::wstring* error,
           CefRefPtr<CefV8Value>* result = nullptr);
  // Calls the page-side hook `name` of the natives object with `nargs` values already pushed.
  void CallHook(const char* name, int nargs);
  void Dispose();  // destroys the heap; values of this context become invalid

  // Native functions: handlers by id, and the slot for an exception to throw into the page.
  int AddHandler(CefRefPtr<CefV8Handler> handler);
  CefRefPtr<CefV8Handler> HandlerById(int id);
  int NewStashKey() { return ++lastStashKey_; }
  // Invokes a handler for a call from the page (this at thisIdx, arguments from argIdx on).
  // Answers 1 when a result was pushed, 0 for undefined, -1 when pendingError must be thrown.
  int InvokeHandler(CefRefPtr<CefV8Handler> handler, const std::wstring& name, duk_idx_t thisIdx,
                    duk_idx_t argIdx, duk_idx_t argCount);
  std::string pendingError;

  static ContextImpl* Of(duk_context* duk);

 private:
  duk_context* duk_ = nullptr;
  CefRefPtr<CefBrowser> browser_;
  CefRefPtr<CefFrame> frame_;
  std::wstring url_;
  std::map<int, CefRefPtr<CefV8Handler>> handlers_;
  int lastHandler_ = 0;
  int lastStashKey_ = 0;
  IMPLEMENT_REFCOUNTING(ContextImpl)
};

// Enters a context for a scope (CefV8Context::GetCurrentContext answers it).
class ContextScope {
 public:
  explicit ContextScope(ContextImpl* c);
  ~ContextScope();
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  ContextImpl* c_;
};

CefRefPtr<ContextImpl> CurrentContext();

// Value conversions between Duktape's stack and the face's values.
CefRefPtr<CefV8Value> WrapValue(ContextImpl* c, duk_idx_t idx);
void PushValue(ContextImpl* c, CefRefPtr<CefV8Value> v);

// The factory functions behind CefV8Value::Create*.
CefRefPtr<CefV8Value> NewPrimitiveUndefined();
CefRefPtr<CefV8Value> NewPrimitiveNull();
CefRefPtr<CefV8Value> NewBool(bool v);
CefRefPtr<CefV8Value> NewNumber(double v);
CefRefPtr<CefV8Value> NewDate(const CefTime& t);
CefRefPtr<CefV8Value> NewString(const CefString& s);
CefRefPtr<CefV8Value> NewObject();
CefRefPtr<CefV8Value> NewArray(int length);
CefRefPtr<CefV8Value> NewFunction(const CefString& name, CefRefPtr<CefV8Handler> handler);

std::string Utf8(const std::wstring& w);
std::wstring Wide(const char* utf8);

}  // namespace standin
