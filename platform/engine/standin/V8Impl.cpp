/*
 * Implements the V8 interfaces of contexts and values on top of Duktape. A context owns one
 * Duktape heap and its native handlers; script results leave through WrapValue and native values
 * enter through PushValue. Primitives and dates are copied, while other objects stay in the heap,
 * held by a key in its stash. Creating objects, arrays and functions needs an entered context,
 * which a per-thread stack records. Code works directly on Duktape's value stack, so pushes and
 * pops must balance on every path.
 */
#include "V8Impl.h"

#include <cmath>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "Engine.h"
#include "GuardedNative.h"
#include "RenderHost.h"
#include "Text/Utf.h"

namespace standin {

std::string Utf8(const std::wstring& w) { return text::WideToUtf8(w); }
// Accepts null because duk_get_string returns null for a value that is not a string.
std::wstring Wide(const char* utf8) { return utf8 ? text::Utf8ToWide(utf8) : std::wstring(); }

namespace {

// Hidden symbols do not show up among a function's ordinary properties, so a page script does not
// meet these two when it enumerates a function.
constexpr const char* kHandlerId = DUK_HIDDEN_SYMBOL("hid");
constexpr const char* kHandlerName = DUK_HIDDEN_SYMBOL("hname");

// The contexts each thread entered, innermost last. Not a thread_local vector: with this
// toolchain's emulated thread storage a thread's storage is freed before the destructors of its
// thread_local objects run, so the vector's destructor would free through freed memory when a
// render thread ends. Any thread; each sees only its own entries.
class EnteredContexts {
 public:
  // Stores a plain pointer without a reference: whoever pushes must keep the context alive until
  // the matching Remove.
  void Push(ContextImpl* c) {
    std::lock_guard lock(lock_);
    byThread_[std::this_thread::get_id()].push_back(c);
  }
  // Removes the thread's innermost entry of `c`; false when the thread had not entered it.
  bool Remove(ContextImpl* c) {
    std::lock_guard lock(lock_);
    const auto entry = byThread_.find(std::this_thread::get_id());
    if (entry == byThread_.end()) return false;
    std::vector<ContextImpl*>& stack = entry->second;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      if (*it == c) {
        // Turns the reverse iterator into a forward one to the same element, since base() alone
        // points one past it. Removing A from [A, B, A] leaves [A, B].
        stack.erase(std::next(it).base());
        if (stack.empty()) byThread_.erase(entry);  // nothing stays behind an ended thread
        return true;
      }
    }
    return false;
  }
  ContextImpl* Innermost() {
    std::lock_guard lock(lock_);
    const auto entry = byThread_.find(std::this_thread::get_id());
    // back() needs a non-empty stack, which holds because Remove erases a stack as soon as it is
    // empty.
    return entry == byThread_.end() ? nullptr : entry->second.back();
  }

 private:
  std::mutex lock_;
  std::map<std::thread::id, std::vector<ContextImpl*>> byThread_;  // no empty stacks
};

EnteredContexts& Entered() {
  static EnteredContexts entered;
  return entered;
}

// Runs f(duk) as a protected call: Duktape errors raised inside do not unwind C++ frames.
// f works in the caller's stack frame (its nargs inputs are the top values: use negative
// indices) and must keep no C++ objects with destructors alive across Duktape calls.
template <class F>
bool SafeRun(duk_context* d, duk_idx_t nargs, duk_idx_t nrets, F& f) {
  // Duktape takes a plain function pointer, so the lambda captures nothing and `f` travels as the
  // user data.
  auto thunk = [](duk_context* dd, void* u) -> duk_ret_t { return (*static_cast<F*>(u))(dd); };
  return duk_safe_call(d, thunk, &f, nargs, nrets) == DUK_EXEC_SUCCESS;
}

class V8ExceptionImpl : public CefV8Exception {
 public:
  V8ExceptionImpl(std::wstring message, std::wstring resource, int line)
      : message_(std::move(message)), resource_(std::move(resource)), line_(line) {}
  CefString GetMessage() override { return message_; }
  CefString GetScriptResourceName() override { return resource_; }
  int GetLineNumber() override { return line_; }

 private:
  std::wstring message_, resource_;
  int line_;
  IMPLEMENT_REFCOUNTING(V8ExceptionImpl)
};

// Message and line of the error value at the top of the stack.
CefRefPtr<CefV8Exception> ErrorAtTop(duk_context* d, const std::wstring& resource) {
  int line = 0;
  if (duk_is_object(d, -1)) {
    duk_get_prop_string(d, -1, "lineNumber");
    line = duk_get_int(d, -1);
    duk_pop(d);
  }
  return new V8ExceptionImpl(Wide(duk_safe_to_string(d, -1)), resource, line);
}

class V8ValueImpl : public CefV8Value {
 public:
  // The kind decides which fields carry data. Dates are held by their time alone and not by a
  // stash key, so PushObject refuses them.
  enum Kind { kUndefined, kNull, kBool, kNumber, kString, kDate, kObject };
  explicit V8ValueImpl(Kind k) : kind(k) {}
  ~V8ValueImpl() override {
    // The heap is touched just on the render thread and while the context lives. Otherwise the
    // stash entry stays until the heap is destroyed.
    if (kind == kObject && ctx && ctx->IsValid() && Engine::Get().OnRender()) {
      duk_context* d = ctx->duk();
      duk_push_heap_stash(d);
      duk_del_prop_index(d, -1, duk_uarridx_t(key));
      duk_pop(d);
    }
  }

  Kind kind;
  bool b = false;
  double num = 0;
  std::wstring str;
  CefRefPtr<ContextImpl> ctx;
  // Index of the object in the heap stash. The entry keeps the object from being collected while
  // this value exists.
  int key = 0;
  bool isArray = false, isFunction = false;
  int handlerId = 0;
  // Set when a call through ExecuteFunctionWithContext throws, and kept until ClearException.
  bool hasExc = false;
  CefRefPtr<CefV8Exception> exc;

  // Pushes the referenced object; false (nothing pushed) when its context is gone.
  bool PushObject() {
    if (kind != kObject || !ctx || !ctx->IsValid() || !Engine::Get().OnRender()) return false;
    duk_context* d = ctx->duk();
    duk_push_heap_stash(d);
    duk_get_prop_index(d, -1, duk_uarridx_t(key));
    // Drops the stash from under the object, leaving one value that the caller must pop or
    // consume.
    duk_remove(d, -2);
    return true;
  }

  bool IsValid() override { return kind != kObject || (ctx && ctx->IsValid()); }
  bool IsUndefined() override { return kind == kUndefined; }
  bool IsNull() override { return kind == kNull; }
  bool IsBool() override { return kind == kBool; }
  // NaN fails the comparison with its own truncation, and infinity fails the range. 5 is both Int
  // and UInt, 2147483648 is UInt alone, and 3.5 is neither.
  bool IsInt() override {
    return kind == kNumber && std::trunc(num) == num && num >= -2147483648.0 && num <= 2147483647.0;
  }
  bool IsUInt() override {
    return kind == kNumber && std::trunc(num) == num && num >= 0 && num <= 4294967295.0;
  }
  bool IsDouble() override { return kind == kNumber; }
  bool IsDate() override { return kind == kDate; }
  bool IsString() override { return kind == kString; }
  bool IsObject() override { return kind == kObject || kind == kDate; }
  bool IsArray() override { return kind == kObject && isArray; }
  bool IsFunction() override { return kind == kObject && isFunction; }
  bool IsSame(CefRefPtr<CefV8Value> that) override {
    auto* o = static_cast<V8ValueImpl*>(that.get());
    if (!o || o->kind != kind) return false;
    switch (kind) {
      case kUndefined:
      case kNull: return true;
      case kBool: return b == o->b;
      case kNumber:
      case kDate: return num == o->num;
      case kString: return str == o->str;
      case kObject: {
        if (ctx.get() != o->ctx.get() || !PushObject()) return false;
        // Pushes as well, because both values share the context that the line above found usable;
        // the two pops below rely on it.
        o->PushObject();
        bool same = duk_strict_equals(ctx->duk(), -1, -2) != 0;
        duk_pop_2(ctx->duk());
        return same;
      }
    }
    return false;
  }
  bool GetBoolValue() override { return kind == kBool ? b : false; }
  int32 GetIntValue() override { return kind == kNumber ? int32(num) : 0; }
  // Goes through int64 so that a negative number wraps: -1 gives 4294967295.
  uint32 GetUIntValue() override { return kind == kNumber ? uint32(int64(num)) : 0; }
  double GetDoubleValue() override { return kind == kNumber ? num : 0; }
  CefTime GetDateValue() override {
    CefTime t;
    // Dates are held in milliseconds as in script, while CefTime takes seconds: 1500 becomes 1.5.
    // NewDate does the reverse.
    if (kind == kDate) t.SetDoubleT(num / 1000.0);
    return t;
  }
  CefString GetStringValue() override { return kind == kString ? CefString(str) : CefString(); }
  bool HasException() override { return hasExc; }
  CefRefPtr<CefV8Exception> GetException() override { return exc; }
  bool ClearException() override {
    hasExc = false;
    exc = nullptr;
    return true;
  }

  bool HasValue(const CefString& k) override { return KeyOp(k, Op::Has); }
  bool HasValue(int index) override { return IndexOp(index, Op::Has); }
  bool DeleteValue(const CefString& k) override { return KeyOp(k, Op::Delete); }
  bool DeleteValue(int index) override { return IndexOp(index, Op::Delete); }
  // A missing property gives a value of kind undefined. Null means the lookup itself failed, for
  // example because a getter threw or the context is gone.
  CefRefPtr<CefV8Value> GetValue(const CefString& k) override {
    CefRefPtr<CefV8Value> out;
    KeyOp(k, Op::Get, &out);
    return out;
  }
  CefRefPtr<CefV8Value> GetValue(int index) override {
    CefRefPtr<CefV8Value> out;
    IndexOp(index, Op::Get, &out);
    return out;
  }
  bool SetValue(const CefString& k, CefRefPtr<CefV8Value> value,
                PropertyAttribute attribute) override {
    if (!value || !PushObject()) return false;
    duk_context* d = ctx->duk();
    PushValue(ctx.get(), value);
    std::string name = Utf8(k.ToWString());
    const char* n = name.c_str();
    // The HAVE flags state that all three attributes are being set, so one whose own flag is
    // missing becomes false. READONLY with DONTENUM leaves just CONFIGURABLE. FORCE lets the
    // definition replace a property that is not configurable.
    duk_uint_t flags = DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE |
                       DUK_DEFPROP_HAVE_ENUMERABLE | DUK_DEFPROP_HAVE_CONFIGURABLE |
                       DUK_DEFPROP_FORCE;
    if (!(attribute & V8_PROPERTY_ATTRIBUTE_READONLY)) flags |= DUK_DEFPROP_WRITABLE;
    if (!(attribute & V8_PROPERTY_ATTRIBUTE_DONTENUM)) flags |= DUK_DEFPROP_ENUMERABLE;
    if (!(attribute & V8_PROPERTY_ATTRIBUTE_DONTDELETE)) flags |= DUK_DEFPROP_CONFIGURABLE;
    auto f = [n, flags](duk_context* dd) -> duk_ret_t {
      duk_push_string(dd, n);  // [obj value key]
      duk_dup(dd, -2);
      duk_def_prop(dd, -4, flags);
      return 0;
    };
    // Both inputs, the object and the value, are consumed by the call, so nothing is left to pop.
    bool ok = SafeRun(d, 2, 0, f);
    return ok;
  }
  bool SetValue(int index, CefRefPtr<CefV8Value> value) override {
    if (!value || index < 0 || !PushObject()) return false;
    duk_context* d = ctx->duk();
    PushValue(ctx.get(), value);
    auto f = [index](duk_context* dd) -> duk_ret_t {
      duk_dup(dd, -1);  // [obj value value]
      duk_put_prop_index(dd, -3, duk_uarridx_t(index));
      return 0;
    };
    return SafeRun(d, 2, 0, f);
  }
  bool GetKeys(std::vector<CefString>& keys) override {
    if (!PushObject()) return false;
    duk_context* d = ctx->duk();
    // Lists the object's own enumerable string keys, without those of its prototypes. They are
    // added to whatever `keys` already holds.
    duk_enum(d, -1, DUK_ENUM_OWN_PROPERTIES_ONLY);
    while (duk_next(d, -1, 0)) {
      keys.push_back(Wide(duk_get_string(d, -1)));
      duk_pop(d);
    }
    // Removes the enumerator and the object; duk_next pushes nothing when it reports the end.
    duk_pop_2(d);
    return true;
  }
  int GetArrayLength() override {
    if (!IsArray() || !PushObject()) return 0;
    int n = int(duk_get_length(ctx->duk(), -1));
    duk_pop(ctx->duk());
    return n;
  }
  CefString GetFunctionName() override {
    if (!IsFunction()) return {};
    CefRefPtr<CefV8Value> name = GetValue(CefString(L"name"));
    return name && name->IsString() ? name->GetStringValue() : CefString();
  }
  CefRefPtr<CefV8Handler> GetFunctionHandler() override {
    // Id 0 marks a function without a native handler, such as one written in script.
    return (IsFunction() && handlerId) ? ctx->HandlerById(handlerId) : nullptr;
  }
  CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object,
                                        const CefV8ValueList& arguments) override {
    return ExecuteFunctionWithContext(ctx.get(), object, arguments);
  }
  CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context,
                                                   CefRefPtr<CefV8Value> object,
                                                   const CefV8ValueList& arguments) override {
    // The function lives in its own context's heap, so a call for another context is refused with
    // null and no exception.
    if (!IsFunction() || !context || context.get() != static_cast<CefV8Context*>(ctx.get()))
      return nullptr;
    // Makes this the current context during the call, so that native handlers reached from it can
    // create objects.
    ContextScope scope(ctx.get());
    if (!PushObject()) return nullptr;
    duk_context* d = ctx->duk();
    if (object)
      PushValue(ctx.get(), object);
    else
      duk_push_undefined(d);
    for (auto& a : arguments) PushValue(ctx.get(), a);
    CefRefPtr<CefV8Value> result;
    // With two arguments the stack is [fn this a0 a1]. The call replaces all of it with one result
    // or one error, so the single pop below fits both outcomes.
    if (duk_pcall_method(d, duk_idx_t(arguments.size())) == DUK_EXEC_SUCCESS) {
      result = WrapValue(ctx.get(), -1);
    } else {
      hasExc = true;
      exc = ErrorAtTop(d, ctx->Url());
    }
    duk_pop(d);
    return result;
  }

 private:
  enum class Op { Has, Delete, Get };
  template <class K>
  bool RunOp(K pushKey, Op op, CefRefPtr<CefV8Value>* out) {
    if (!PushObject()) return false;
    duk_context* d = ctx->duk();
    auto f = [pushKey, op](duk_context* dd) -> duk_ret_t {
      pushKey(dd);  // [obj key]
      if (op == Op::Has)
        duk_push_boolean(dd, duk_has_prop(dd, -2));
      else if (op == Op::Delete)
        duk_push_boolean(dd, duk_del_prop(dd, -2));
      else
        duk_get_prop(dd, -2);
      return 1;
    };
    bool ok = SafeRun(d, 1, 1, f);
    // Get succeeds whenever the lookup ran, even when it found undefined; Has and Delete return
    // the boolean. After a failure the slot holds the error, which is popped like a result.
    bool result = ok && (op == Op::Get || duk_get_boolean(d, -1));
    if (ok && op == Op::Get && out) *out = WrapValue(ctx.get(), -1);
    duk_pop(d);
    return result;
  }
  bool KeyOp(const CefString& k, Op op, CefRefPtr<CefV8Value>* out = nullptr) {
    std::string name = Utf8(k.ToWString());
    const char* n = name.c_str();
    return RunOp([n](duk_context* dd) { duk_push_string(dd, n); }, op, out);
  }
  bool IndexOp(int index, Op op, CefRefPtr<CefV8Value>* out = nullptr) {
    if (index < 0) return false;
    return RunOp([index](duk_context* dd) { duk_push_uint(dd, duk_uint_t(index)); }, op, out);
  }

  IMPLEMENT_REFCOUNTING(V8ValueImpl)
};

// A native function created with CefV8Value::CreateFunction, called from the page.
duk_ret_t FunctionTrampoline(duk_context* d) {
  ContextImpl* c = ContextImpl::Of(d);
  duk_idx_t argc = duk_get_top(d);
  duk_push_current_function(d);
  duk_get_prop_string(d, -1, kHandlerId);
  int hid = duk_get_int(d, -1);
  duk_pop(d);
  duk_get_prop_string(d, -1, kHandlerName);
  const char* name = duk_get_string(d, -1);  // kept alive by the function object
  duk_pop_2(d);
  duk_push_this(d);
  int r = c->InvokeHandler(c->HandlerById(hid), Wide(name), argc, 0, argc);
  if (r < 0) {
    // The message lives in the context and the temporaries of the handler call are already
    // destroyed, so the throw does not depend on C++ destructors in this frame.
    duk_push_error_object(d, DUK_ERR_ERROR, "%s", c->pendingError.c_str());
    return duk_throw(d);
  }
  return r;
}

void DukFatal(void*, const char* msg) {
  OutputDebugStringA(msg ? msg : "duktape fatal");
  // Duktape requires that its fatal error handler does not return.
  std::abort();
}

}  // namespace

// ---- ContextImpl ----

ContextImpl::ContextImpl(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, std::wstring url)
    : browser_(browser), frame_(frame), url_(std::move(url)) {
  // The context is passed as the heap's user data, which is how Of finds it again from a bare
  // Duktape pointer.
  duk_ = duk_create_heap(nullptr, nullptr, nullptr, this, DukFatal);
}

ContextImpl::~ContextImpl() { Dispose(); }

ContextImpl* ContextImpl::Of(duk_context* duk) {
  duk_memory_functions funcs{};
  duk_get_memory_functions(duk, &funcs);
  return static_cast<ContextImpl*>(funcs.udata);
}

void ContextImpl::Dispose() {
  if (!duk_) return;
  duk_destroy_heap(duk_);
  // Cleared before the handlers are released, because that can destroy values whose destructors
  // consult this context. Clearing the handlers also breaks the cycle of a handler that keeps a
  // value, which in turn keeps the context.
  duk_ = nullptr;
  handlers_.clear();
}

CefRefPtr<CefBrowser> ContextImpl::GetBrowser() { return browser_; }
CefRefPtr<CefFrame> ContextImpl::GetFrame() { return frame_; }

CefRefPtr<CefV8Value> ContextImpl::GetGlobal() {
  if (!duk_) return nullptr;
  duk_push_global_object(duk_);
  auto v = WrapValue(this, -1);
  duk_pop(duk_);
  return v;
}

bool ContextImpl::Enter() {
  if (!duk_ || !Engine::Get().OnRender()) return false;
  Entered().Push(this);
  // The entered stack holds a plain pointer, so this reference keeps the context alive until Exit.
  // Exit must come from the same thread, as entries are kept per thread.
  AddRef();
  return true;
}

bool ContextImpl::Exit() {
  if (!Entered().Remove(this)) return false;
  Release();  // the reference Enter took
  return true;
}

bool ContextImpl::Eval(const CefString& code, CefRefPtr<CefV8Value>& retval,
                       CefRefPtr<CefV8Exception>& exception) {
  if (!duk_) return false;
  ContextScope scope(this);
  std::string src = Utf8(code.ToWString());
  duk_push_string(duk_, "eval");
  // Takes the file name from the stack and leaves either the compiled function or an error. The
  // call then replaces the function in the same slot, so one pop is right on both paths.
  if (duk_pcompile_lstring_filename(duk_, DUK_COMPILE_EVAL, src.data(), src.size()) != 0 ||
      duk_pcall(duk_, 0) != DUK_EXEC_SUCCESS) {
    exception = ErrorAtTop(duk_, L"eval");
    duk_pop(duk_);
    return false;
  }
  retval = WrapValue(this, -1);
  duk_pop(duk_);
  return true;
}

bool ContextImpl::Run(const std::wstring& code, const std::wstring& name, std::wstring* error,
                      CefRefPtr<CefV8Value>* result) {
  if (!duk_) return false;
  ContextScope scope(this);
  std::string src = Utf8(code);
  std::string file = Utf8(name);
  duk_push_string(duk_, file.c_str());
  // Eval mode is used when a result is wanted, because it yields the value of the last statement;
  // otherwise the code compiles as a plain program.
  if (duk_pcompile_lstring_filename(duk_, result ? DUK_COMPILE_EVAL : 0, src.data(), src.size()) !=
          0 ||
      duk_pcall(duk_, 0) != DUK_EXEC_SUCCESS) {
    if (error) {
      // For throw "boom" in page.js the text is "boom (page.js:0)", as a thrown string has no line
      // number.
      auto e = ErrorAtTop(duk_, name);
      *error = e->GetMessage().ToWString() + L" (" + name + L":" +
               std::to_wstring(e->GetLineNumber()) + L")";
    }
    duk_pop(duk_);
    return false;
  }
  if (result) *result = WrapValue(this, -1);
  duk_pop(duk_);
  return true;
}

// The caller pushes `nargs` arguments first and this call consumes them. Errors are recorded with
// the render host and not passed on.
void ContextImpl::CallHook(const char* name, int nargs) {
  if (!duk_) return;
  ContextScope scope(this);
  duk_push_heap_stash(duk_);
  duk_get_prop_string(duk_, -1, "natives");
  duk_get_prop_string(duk_, -1, name);  // [args.. stash natives fn]
  // With two arguments, [a0 a1 stash natives fn] becomes [fn a0 a1 stash natives] by inserting at
  // -5. The pop then leaves the function directly below its arguments, as duk_pcall expects.
  duk_insert(duk_, -(nargs + 3));       // [fn args.. stash natives]
  duk_pop_2(duk_);
  if (duk_pcall(duk_, nargs) != DUK_EXEC_SUCCESS) {
    CurrentRenderHost().Record(L"error: " + Wide(duk_safe_to_string(duk_, -1)));
  }
  duk_pop(duk_);
}

int ContextImpl::AddHandler(CefRefPtr<CefV8Handler> handler) {
  handlers_[++lastHandler_] = handler;
  return lastHandler_;
}

CefRefPtr<CefV8Handler> ContextImpl::HandlerById(int id) {
  auto it = handlers_.find(id);
  return it == handlers_.end() ? nullptr : it->second;
}

// Returns 1 with the result pushed, 0 when there is no result, or -1 with the reason in
// `pendingError`. FunctionTrampoline hands 0 and 1 straight to Duktape, where 0 means undefined,
// and turns -1 into a script error.
int ContextImpl::InvokeHandler(CefRefPtr<CefV8Handler> handler, const std::wstring& name,
                               duk_idx_t thisIdx, duk_idx_t argIdx, duk_idx_t argCount) {
  if (!handler) return 0;
  // Not a stop at a boundary but a deliberate translation: an error of the native handler becomes
  // the page script's exception (as a failed native function does in the engine), so it is kept
  // here instead of the boundary guard.
  try {
    CefV8ValueList args;
    for (duk_idx_t i = 0; i < argCount; ++i) args.push_back(WrapValue(this, argIdx + i));
    CefRefPtr<CefV8Value> object = WrapValue(this, thisIdx);
    CefRefPtr<CefV8Value> retval;
    CefString exception;
    // Tested before the exception text, so text set by a handler that returns false is not raised.
    if (!handler->Execute(name, object, args, retval, exception)) return 0;
    if (!exception.empty()) {
      pendingError = Utf8(exception.ToWString());
      return -1;
    }
    if (!retval) return 0;
    PushValue(this, retval);
    return 1;
  } catch (const std::exception& e) {
    pendingError = e.what();
    return -1;
  } catch (...) {
    pendingError = "native handler failed";
    return -1;
  }
}

// ---- scopes and conversions ----

ContextScope::ContextScope(ContextImpl* c) : c_(c) { Entered().Push(c_); }
ContextScope::~ContextScope() { Entered().Remove(c_); }

CefRefPtr<ContextImpl> CurrentContext() { return Entered().Innermost(); }

CefRefPtr<CefV8Value> WrapValue(ContextImpl* c, duk_idx_t idx) {
  duk_context* d = c->duk();
  // Made absolute first, because the pushes below would shift a negative index: with four values
  // on the stack, -1 becomes 3.
  idx = duk_normalize_index(d, idx);
  CefRefPtr<V8ValueImpl> v;
  switch (duk_get_type(d, idx)) {
    case DUK_TYPE_NULL: return new V8ValueImpl(V8ValueImpl::kNull);
    case DUK_TYPE_BOOLEAN:
      v = new V8ValueImpl(V8ValueImpl::kBool);
      v->b = duk_get_boolean(d, idx) != 0;
      return v;
    case DUK_TYPE_NUMBER:
      v = new V8ValueImpl(V8ValueImpl::kNumber);
      v->num = duk_get_number(d, idx);
      return v;
    case DUK_TYPE_STRING:
      v = new V8ValueImpl(V8ValueImpl::kString);
      v->str = Wide(duk_get_string(d, idx));
      return v;
    case DUK_TYPE_OBJECT:
    // Light functions and buffers are treated as objects and held through the stash.
    case DUK_TYPE_LIGHTFUNC:
    case DUK_TYPE_BUFFER: break;
    default: return new V8ValueImpl(V8ValueImpl::kUndefined);
  }
  duk_get_global_string(d, "Date");
  // The page may have replaced Date with something that is not a function, and duk_instanceof
  // raises an error for such an operand, so that is tested first.
  bool isDate = duk_is_function(d, -1) && duk_instanceof(d, idx, -1);
  duk_pop(d);
  if (isDate) {
    v = new V8ValueImpl(V8ValueImpl::kDate);
    duk_get_prop_string(d, idx, "getTime");
    duk_dup(d, idx);
    // Calls getTime with the date as `this`; if the call fails, the time becomes 0.
    v->num = duk_pcall_method(d, 0) == DUK_EXEC_SUCCESS ? duk_get_number(d, -1) : 0;
    duk_pop(d);
    return v;
  }
  v = new V8ValueImpl(V8ValueImpl::kObject);
  v->ctx = c;
  // Every wrapper gets a key of its own, even for an object already wrapped, so destroying one
  // does not drop the entry another depends on.
  v->key = c->NewStashKey();
  v->isFunction = duk_is_function(d, idx);
  v->isArray = duk_is_array(d, idx);
  if (v->isFunction) {
    duk_get_prop_string(d, idx, kHandlerId);
    // The property is absent on script functions, and duk_get_int then gives 0, meaning no
    // handler.
    v->handlerId = duk_get_int(d, -1);
    duk_pop(d);
  }
  duk_push_heap_stash(d);
  duk_dup(d, idx);
  duk_put_prop_index(d, -2, duk_uarridx_t(v->key));
  duk_pop(d);
  return v;
}

// Pushes exactly one value whenever it returns, with undefined standing in for null or unusable
// values. Callers rely on that when they count arguments.
void PushValue(ContextImpl* c, CefRefPtr<CefV8Value> value) {
  duk_context* d = c->duk();
  auto* v = static_cast<V8ValueImpl*>(value.get());
  if (!v) {
    duk_push_undefined(d);
    return;
  }
  switch (v->kind) {
    case V8ValueImpl::kUndefined: duk_push_undefined(d); return;
    case V8ValueImpl::kNull: duk_push_null(d); return;
    case V8ValueImpl::kBool: duk_push_boolean(d, v->b); return;
    case V8ValueImpl::kNumber: duk_push_number(d, v->num); return;
    case V8ValueImpl::kString: {
      std::string s = Utf8(v->str);
      duk_push_lstring(d, s.data(), s.size());
      return;
    }
    case V8ValueImpl::kDate:
      // Builds a new Date from the stored time, so the script receives an equal date but not the
      // same object.
      duk_get_global_string(d, "Date");
      duk_push_number(d, v->num);
      duk_new(d, 1);
      return;
    case V8ValueImpl::kObject:
      // Stash keys have meaning in one heap alone, so an object of another context is passed as
      // undefined.
      if (v->ctx.get() != c || !v->PushObject()) duk_push_undefined(d);
      return;
  }
}

CefRefPtr<CefV8Value> NewPrimitiveUndefined() { return new V8ValueImpl(V8ValueImpl::kUndefined); }
CefRefPtr<CefV8Value> NewPrimitiveNull() { return new V8ValueImpl(V8ValueImpl::kNull); }
CefRefPtr<CefV8Value> NewBool(bool b) {
  CefRefPtr<V8ValueImpl> v = new V8ValueImpl(V8ValueImpl::kBool);
  v->b = b;
  return v;
}
CefRefPtr<CefV8Value> NewNumber(double n) {
  CefRefPtr<V8ValueImpl> v = new V8ValueImpl(V8ValueImpl::kNumber);
  v->num = n;
  return v;
}
CefRefPtr<CefV8Value> NewDate(const CefTime& t) {
  CefRefPtr<V8ValueImpl> v = new V8ValueImpl(V8ValueImpl::kDate);
  v->num = t.GetDoubleT() * 1000.0;
  return v;
}
CefRefPtr<CefV8Value> NewString(const CefString& s) {
  CefRefPtr<V8ValueImpl> v = new V8ValueImpl(V8ValueImpl::kString);
  v->str = s.ToWString();
  return v;
}
// Null when the thread has no entered context or it was disposed. The object survives the pop
// because WrapValue has put it in the stash.
CefRefPtr<CefV8Value> NewObject() {
  auto c = CurrentContext();
  if (!c || !c->IsValid()) return nullptr;
  duk_push_object(c->duk());
  auto v = WrapValue(c.get(), -1);
  duk_pop(c->duk());
  return v;
}
CefRefPtr<CefV8Value> NewArray(int length) {
  auto c = CurrentContext();
  if (!c || !c->IsValid()) return nullptr;
  duk_push_array(c->duk());
  // Sets the length without creating elements, and a negative length counts as 0.
  duk_push_int(c->duk(), length < 0 ? 0 : length);
  duk_put_prop_string(c->duk(), -2, "length");
  auto v = WrapValue(c.get(), -1);
  duk_pop(c->duk());
  return v;
}
CefRefPtr<CefV8Value> NewFunction(const CefString& name, CefRefPtr<CefV8Handler> handler) {
  auto c = CurrentContext();
  if (!c || !c->IsValid() || !handler) return nullptr;
  duk_context* d = c->duk();
  std::string n = Utf8(name.ToWString());
  // DUK_VARARGS passes the arguments as given, so the trampoline reads their real number from the
  // stack top.
  duk_push_c_function(d, GuardedNative<FunctionTrampoline>, DUK_VARARGS);
  duk_push_int(d, c->AddHandler(handler));
  duk_put_prop_string(d, -2, kHandlerId);
  duk_push_string(d, n.c_str());
  duk_put_prop_string(d, -2, kHandlerName);
  duk_push_string(d, "name");
  duk_push_string(d, n.c_str());
  // Defined with FORCE because a function's own `name` may not be writable by plain assignment.
  duk_def_prop(d, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE);
  auto v = WrapValue(c.get(), -1);
  duk_pop(d);
  return v;
}

}  // namespace standin
