// The ComObj unit: CreateOleObject and GetActiveOleObject answer a Variant that holds an
// automation object (IDispatch); scripts reach its properties and methods by name when the call
// runs (v.Add('a', 1), v.Count, v.Item['a'] := 2). Arguments and results travel as VARIANTs.
// Every call into the object's code (its methods, QueryInterface and reference counting, the
// deferred filling of its error description) runs inside the guard of outside calls: a fault
// there is logged and ends the script with a run-time error at the call (a release, which ends
// nothing, is only logged), and the process lives on. The plug-in initialises COM on the thread
// that compiles (the main thread) and leaves it with the manager. Main thread only.
#include <windows.h>

#include <oleauto.h>

#include <cstdio>
#include <utility>

#include "Win/Ansi.h"
#include "Win/GuardedCall.h"
#include "Win/SystemMessage.h"
#include "script/LateBound.h"
#include "scripthost/Units.h"

namespace scripthost {
namespace {

// The system's text of an OLE result; for the automation errors a system may have no text for,
// their usual one; otherwise "OLE error 80020005".
std::string OleErrorText(HRESULT hr) {
  const std::wstring text = win::SystemMessage(static_cast<DWORD>(hr));
  if (text.rfind(L"error ", 0) != 0) return win::WideToAnsi(text);
  static const std::pair<HRESULT, const char*> kKnown[] = {
      {DISP_E_BADPARAMCOUNT, "Invalid number of parameters"},
      {DISP_E_TYPEMISMATCH, "Type mismatch"},
      {DISP_E_MEMBERNOTFOUND, "Member not found"},
      {DISP_E_UNKNOWNNAME, "Unknown name"},
      {DISP_E_PARAMNOTOPTIONAL, "Parameter not optional"},
      {DISP_E_BADVARTYPE, "Bad variable type"},
      {DISP_E_OVERFLOW, "Out of present range"},
  };
  for (const auto& [code, known] : kKnown) {
    if (code == hr) return known;
  }
  char code[32];
  std::snprintf(code, sizeof code, "OLE error %08lX", static_cast<unsigned long>(hr));
  return code;
}

// The VARIANTs of one call, cleared however the call ends.
class Variants {
 public:
  explicit Variants(std::size_t n) : v_(n) {
    for (VARIANT& v : v_) ::VariantInit(&v);
  }
  // Clearing a variant that holds an object releases it: the object's code.
  ~Variants() {
    for (VARIANT& v : v_) {
      VARIANT* held = &v;
      win::CallOutsideVoid("the release of an automation value", [held] { ::VariantClear(held); });
    }
  }
  Variants(const Variants&) = delete;
  Variants& operator=(const Variants&) = delete;
  VARIANT* data() { return v_.data(); }
  VARIANT& operator[](std::size_t i) { return v_[i]; }

 private:
  std::vector<VARIANT> v_;
};

// Runs one call into an automation object's code; a fault or an exception there (logged by the
// guard) ends the script with a run-time error at the call.
template <typename Call>
auto Outside(const std::string& where, Call&& call) {
  try {
    return win::CallOutside(where.c_str(), call);
  } catch (const win::OutsideCallError& e) {
    throw script::Error(e.what());
  }
}

// One reference to an outside object, released through the guard (a fault in its Release is
// logged and the reference given up).
template <typename I>
class OutsideRef {
 public:
  OutsideRef() = default;
  explicit OutsideRef(I* adopted) : p_(adopted) {}
  ~OutsideRef() { Reset(); }
  OutsideRef(OutsideRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  OutsideRef(const OutsideRef&) = delete;
  OutsideRef& operator=(const OutsideRef&) = delete;
  OutsideRef& operator=(OutsideRef&&) = delete;
  I* Get() const { return p_; }
  // The slot an out-argument fills (whatever was held is released first).
  I** Put() {
    Reset();
    return &p_;
  }
  void Reset() {
    if (I* p = std::exchange(p_, nullptr)) {
      win::CallOutsideVoid("the release of an automation object", [p] { p->Release(); });
    }
  }

 private:
  I* p_ = nullptr;
};

// `unknown`'s IDispatch, asked through the guard.
OutsideRef<IDispatch> AsDispatch(IUnknown* unknown, HRESULT& hr) {
  OutsideRef<IDispatch> object;
  void** out = reinterpret_cast<void**>(object.Put());
  hr = Outside("the interface query of an automation object",
               [&] { return unknown->QueryInterface(IID_IDispatch, out); });
  return object;
}

class OleObject;
void ToVariant(const script::Value& v, VARIANT& out);
script::Value FromVariant(const VARIANT& in);

// The strings of an automation exception, freed however its reading ends.
struct ExceptionInfo {
  EXCEPINFO info{};
  ExceptionInfo() = default;
  ExceptionInfo(const ExceptionInfo&) = delete;
  ExceptionInfo& operator=(const ExceptionInfo&) = delete;
  ~ExceptionInfo() {
    ::SysFreeString(info.bstrSource);
    ::SysFreeString(info.bstrDescription);
    ::SysFreeString(info.bstrHelpFile);
  }
};

// The text of a failed call: the object's own description of its exception when it gave one
// (filled in by the object's code on request).
std::string InvokeErrorText(HRESULT hr, ExceptionInfo& exception, const std::string& where) {
  if (hr != DISP_E_EXCEPTION) return OleErrorText(hr);
  EXCEPINFO* info = &exception.info;
  if (info->pfnDeferredFillIn) {
    const auto fill = info->pfnDeferredFillIn;
    Outside("the error description of " + where, [&] { return fill(info); });
  }
  std::wstring description = info->bstrDescription ? info->bstrDescription : L"";
  while (!description.empty() && (description.back() == L'\n' || description.back() == L'\r')) {
    description.pop_back();
  }
  const HRESULT code = info->scode ? info->scode : hr;
  return description.empty() ? OleErrorText(code) : win::WideToAnsi(description);
}

class OleObject final : public script::LateBound {
 public:
  explicit OleObject(OutsideRef<IDispatch> object)
      : LateBound(nullptr), object_(std::move(object)) {}
  IDispatch* Get() const { return object_.Get(); }

  script::Value Invoke(const std::string& name, Mode mode,
                       std::vector<script::Value>& args) override {
    const std::string where = "automation call '" + name + "'";
    IDispatch* object = object_.Get();
    std::wstring wide = win::AnsiToWide(name);
    LPOLESTR names = wide.data();
    DISPID id = 0;
    DISPID* idOut = &id;
    const HRESULT found = Outside(where, [&] {
      return object->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, idOut);
    });
    if (FAILED(found)) {
      throw script::Error("Method '" + name + "' not supported by automation object");
    }
    // Arguments go last to first; a property's new value is the named argument.
    const std::size_t n = args.size();
    Variants values(n);
    for (std::size_t i = 0; i < n; ++i) ToVariant(args[i], values[n - 1 - i]);
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{values.data(), mode == Mode::Put ? &put : nullptr, static_cast<UINT>(n),
                      mode == Mode::Put ? 1u : 0u};
    const WORD flags = mode == Mode::Get    ? DISPATCH_METHOD | DISPATCH_PROPERTYGET
                       : mode == Mode::Call ? DISPATCH_METHOD
                                            : DISPATCH_PROPERTYPUT;
    Variants result(1);
    ExceptionInfo exception;
    VARIANT* resultOut = mode == Mode::Put ? nullptr : &result[0];
    EXCEPINFO* info = &exception.info;
    DISPPARAMS* paramsIn = &params;
    UINT argError = 0;
    UINT* argErrorOut = &argError;
    const HRESULT hr = Outside(where, [&] {
      return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, paramsIn, resultOut, info,
                            argErrorOut);
    });
    if (FAILED(hr)) throw script::Error(InvokeErrorText(hr, exception, where));
    return FromVariant(result[0]);
  }

 private:
  OutsideRef<IDispatch> object_;
};

void ToVariant(const script::Value& v, VARIANT& out) {
  switch (v.tag()) {
    case script::Tag::Empty: V_VT(&out) = VT_EMPTY; return;
    case script::Tag::Null: V_VT(&out) = VT_NULL; return;
    case script::Tag::Bool:
      V_VT(&out) = VT_BOOL;
      V_BOOL(&out) = v.i ? VARIANT_TRUE : VARIANT_FALSE;
      return;
    case script::Tag::Int:
      if (v.i >= INT32_MIN && v.i <= INT32_MAX) {
        V_VT(&out) = VT_I4;
        V_I4(&out) = static_cast<LONG>(v.i);
      } else {
        V_VT(&out) = VT_I8;
        V_I8(&out) = v.i;
      }
      return;
    case script::Tag::Real:
      V_VT(&out) = VT_R8;
      V_R8(&out) = v.d;
      return;
    case script::Tag::Str: {
      const std::wstring wide = win::AnsiToWide(v.s);
      V_VT(&out) = VT_BSTR;
      V_BSTR(&out) = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
      return;
    }
    default: break;
  }
  if (auto* object = dynamic_cast<const OleObject*>(v.Obj())) {
    IDispatch* held = object->Get();
    Outside("the reference of an automation object", [held] { return held->AddRef(); });
    V_VT(&out) = VT_DISPATCH;  // only with its reference taken: clearing it releases one
    V_DISPATCH(&out) = held;
    return;
  }
  throw script::Error("This value cannot be passed to an automation object");
}

script::Value FromVariant(const VARIANT& in) {
  Variants plain(1);  // a reference's value
  const VARIANT* v = &in;
  if (V_VT(v) & VT_BYREF) {
    VARIANT* copy = &plain[0];
    VARIANT* source = const_cast<VARIANT*>(&in);
    // Copying a referenced object takes a reference of it: the object's code.
    if (FAILED(Outside("the copy of an automation value",
                       [&] { return ::VariantCopyInd(copy, source); }))) {
      throw script::Error("Invalid variant reference");
    }
    v = &plain[0];
  }
  if (V_VT(v) & VT_ARRAY) throw script::Error("Variant arrays are not supported");
  switch (V_VT(v)) {
    case VT_EMPTY:
    case VT_ERROR: return script::Value();  // VT_ERROR: a missing optional value
    case VT_NULL: return script::Value::Null();
    case VT_BOOL: return script::Value::Bool(V_BOOL(v) != VARIANT_FALSE);
    case VT_I1: return script::Value::Int(V_I1(v));
    case VT_UI1: return script::Value::Int(V_UI1(v));
    case VT_I2: return script::Value::Int(V_I2(v));
    case VT_UI2: return script::Value::Int(V_UI2(v));
    case VT_I4: return script::Value::Int(V_I4(v));
    case VT_UI4: return script::Value::Int(V_UI4(v));
    case VT_INT: return script::Value::Int(V_INT(v));
    case VT_UINT: return script::Value::Int(V_UINT(v));
    case VT_I8: return script::Value::Int(V_I8(v));
    case VT_UI8: return script::Value::Int(static_cast<std::int64_t>(V_UI8(v)));
    case VT_R8:
    case VT_DATE: return script::Value::Real(V_R8(v));  // dates count days from 1899-12-30 too
    case VT_BSTR:
      return script::Value::Str(win::WideToAnsi(
          std::wstring_view(V_BSTR(v) ? V_BSTR(v) : L"", ::SysStringLen(V_BSTR(v)))));
    case VT_DISPATCH:
    case VT_UNKNOWN: {
      IUnknown* unknown = V_VT(v) == VT_DISPATCH ? V_DISPATCH(v) : V_UNKNOWN(v);
      if (!unknown) return script::Value();
      HRESULT hr = S_OK;
      OutsideRef<IDispatch> object = AsDispatch(unknown, hr);
      if (FAILED(hr) || !object.Get()) {
        throw script::Error("The object answered is no automation object");
      }
      script::Value out;
      out.SetObj(std::make_shared<OleObject>(std::move(object)));
      return out;
    }
    default: {
      Variants real(1);  // single, currency, decimal: as a Double
      if (FAILED(::VariantChangeType(&real[0], const_cast<VARIANT*>(v), 0, VT_R8))) {
        throw script::Error("Variant type " + std::to_string(V_VT(v)) + " is not supported");
      }
      return script::Value::Real(V_R8(&real[0]));
    }
  }
}

CLSID ClassOf(const std::string& name) {
  CLSID clsid{};
  const HRESULT hr = ::CLSIDFromProgID(win::AnsiToWide(name).c_str(), &clsid);
  if (FAILED(hr)) throw script::Error(OleErrorText(hr));
  return clsid;
}

class ComObjPlugin final : public script::ImportPlugin {
 public:
  ~ComObjPlugin() override {
    if (initialized_) ::CoUninitialize();
  }
  std::string ClassName() const override { return "TPSImport_ComObj"; }
  // COM for the thread that compiles and runs the scripts; one that already has COM in another
  // apartment keeps it.
  void ExecOnUses(script::Environment&) override {
    if (initialized_) return;
    const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (hr == S_OK || hr == S_FALSE) {
      initialized_ = true;
    } else if (hr != RPC_E_CHANGED_MODE) {
      throw std::runtime_error("COM could not be initialised: " + OleErrorText(hr));
    }
  }
  void CompileImport(script::Environment& env) override {
    env.AddUnit("ComObj");
    env.AddFunction(
        "function CreateOleObject(ClassName: string): Variant", [](script::NativeArgs& a) {
          const CLSID clsid = ClassOf(a.Str(0));
          OutsideRef<IDispatch> object;
          void** out = reinterpret_cast<void**>(object.Put());
          const CLSID* c = &clsid;
          const HRESULT hr = Outside("the creation of '" + a.Str(0) + "'", [&] {
            return ::CoCreateInstance(*c, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                      IID_IDispatch, out);
          });
          if (FAILED(hr)) throw script::Error(OleErrorText(hr));
          a.Result().SetObj(std::make_shared<OleObject>(std::move(object)));
        });
    env.AddFunction("function GetActiveOleObject(ClassName: string): Variant",
                    [](script::NativeArgs& a) {
                      const CLSID clsid = ClassOf(a.Str(0));
                      OutsideRef<IUnknown> unknown;
                      IUnknown** out = unknown.Put();
                      const CLSID* c = &clsid;
                      HRESULT hr = Outside("the look-up of '" + a.Str(0) + "'",
                                           [&] { return ::GetActiveObject(*c, nullptr, out); });
                      if (FAILED(hr)) throw script::Error(OleErrorText(hr));
                      OutsideRef<IDispatch> object = AsDispatch(unknown.Get(), hr);
                      if (FAILED(hr)) throw script::Error(OleErrorText(hr));
                      a.Result().SetObj(std::make_shared<OleObject>(std::move(object)));
                    });
  }

 private:
  bool initialized_ = false;
};

}  // namespace

std::unique_ptr<script::ImportPlugin> MakeComObjPlugin() {
  return std::make_unique<ComObjPlugin>();
}

}  // namespace scripthost
