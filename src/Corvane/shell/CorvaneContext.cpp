/*
 * Implements the objects through which the host program reads and fills the data of a page call.
 * TAppcontext creates an option bag and a call object with itself and hands out counted references
 * to them. The methods that can fail run their work inside HostCall, so that of the C++ errors
 * only an index error is meant to reach the host. Texts are answered as pointers into the objects'
 * own strings, so the host must copy what it wants to keep beyond a change or the object's
 * release.
 */
#include "shell/CorvaneContext.h"

#include <utility>

#include "Text/ValueText.h"
#include "Win/Ansi.h"
#include "Win/BoundaryGuard.h"

namespace shell {
namespace {

// Turns a null from the host into "", because building a std::string from null is undefined.
const char* Text(const char* p) { return p ? p : ""; }

// The message ends in index/count: index 5 of 3 entries gives "5/3".
[[noreturn]] void ThrowIndex(const wchar_t* what, int index, int count) {
  throw corvane::EContextIndexError(
      win::WideToAnsi(std::wstring(what) + std::to_wstring(index) + L"/" + std::to_wstring(count)));
}

// Every method below is called by the host program. An index error reaches it on purpose (the
// host catches it as its own error; both modules share one C++ runtime); any other error (no
// memory) is logged and answered with the method's failure value.
template <typename T, typename F>
T HostCall(const char* where, T failed, F&& body) {
  // T is deduced from `failed`, so a method that passes "" answers a const char* and its body's
  // result must convert to that.
  return win::GuardedLettingThrough<corvane::EContextIndexError>(where, failed,
                                                                 std::forward<F>(body));
}

template <typename T>
ComRef<T> MakeObject() {
  // Attach adds no reference, so a new object has to start with a count of one; the ComRef
  // returned gives that one back.
  auto owner = std::make_unique<T>();  // the reference count owns it from here on
  return ComRef<T>::Attach(owner.release());
}

}  // namespace

ComRef<TControlParamsInf> TControlParamsInf::Create() { return MakeObject<TControlParamsInf>(); }

void TControlParamsInf::Clear() {
  win::GuardedVoid("TControlParamsInf.Clear", [&] { bag_.Clear(); });
}
int TControlParamsInf::SetParamValue(const char* k, const char* v) {
  return HostCall("TControlParamsInf.SetParamValue", 0, [&] {
    bag_.Set(Text(k), Text(v));
    return 1;
  });
}
int TControlParamsInf::SetIntParamValue(const char* k, int v) {
  return HostCall("TControlParamsInf.SetIntParamValue", 0, [&] {
    bag_.SetInt(Text(k), v);
    return 1;
  });
}
int TControlParamsInf::SetFloatParamValue(const char* k, double v) {
  return HostCall("TControlParamsInf.SetFloatParamValue", 0, [&] {
    bag_.SetFloat(Text(k), v);
    return 1;
  });
}
int TControlParamsInf::SetBooleanParamValue(const char* k, corvane::DBool v) {
  return HostCall("TControlParamsInf.SetBooleanParamValue", 0, [&] {
    // Each nonzero value counts as true, so 1 and -1 are stored alike.
    bag_.SetBool(Text(k), v != 0);
    return 1;
  });
}
const char* TControlParamsInf::GetParamValue(const char* k) {
  // Get has to answer a reference to a string that outlives this call; c_str() of a temporary
  // would dangle.
  return HostCall("TControlParamsInf.GetParamValue", "", [&] { return bag_.Get(Text(k)).c_str(); });
}
int TControlParamsInf::GetParamAsInteger(const char* k, int def) {
  return HostCall("TControlParamsInf.GetParamAsInteger", def,
                  [&] { return bag_.GetInt(Text(k), def); });
}
double TControlParamsInf::GetParamAsFloat(const char* k, double def) {
  return HostCall("TControlParamsInf.GetParamAsFloat", def,
                  [&] { return bag_.GetFloat(Text(k), def); });
}
corvane::DBool TControlParamsInf::GetParamAsBoolean(const char* k, corvane::DBool def) {
  // The default passes through bool, so a `def` of -1 comes back as 1 when the bag falls back on
  // it; only a caught error answers `def` unchanged.
  return HostCall("TControlParamsInf.GetParamAsBoolean", def,
                  [&] { return corvane::DBool(bag_.GetBool(Text(k), def != 0) ? 1 : 0); });
}
const char* TControlParamsInf::GetAllKeys() {
  return HostCall("TControlParamsInf.GetAllKeys", "", [&] { return bag_.AllKeys().c_str(); });
}
int TControlParamsInf::GetKeyCount() {
  return HostCall("TControlParamsInf.GetKeyCount", 0, [&] { return bag_.KeyCount(); });
}
const char* TControlParamsInf::GetKey(int index) {
  return HostCall("TControlParamsInf.GetKey", "", [&] {
    // Null stands for an index outside the bag, which becomes the one error HostCall lets through
    // to the host.
    const std::string* key = bag_.KeyAt(index);
    if (!key) ThrowIndex(L"TCallerParamInf.GetKey 下标越界", index, bag_.KeyCount());
    return key->c_str();
  });
}

ComRef<TJsCallerInf> TJsCallerInf::Create() { return MakeObject<TJsCallerInf>(); }

// Replaces the call's identity only: arguments added earlier and the return data stay as they are.
void TJsCallerInf::SetCall(int callerNo, HWND webId, std::string funName, std::string jsonParams) {
  callerNo_ = callerNo;
  webId_ = webId;
  funName_ = std::move(funName);
  jsonParams_ = std::move(jsonParams);
}

void TJsCallerInf::Clear() {
  // Empties the arguments alone; the caller number, web ID, function name, JSON text and return
  // data are kept.
  win::GuardedVoid("TJsCallerInf.Clear", [&] { args_.Clear(); });
}
int TJsCallerInf::AddParamsText(int type, const char* data) {
  return HostCall("TJsCallerInf.AddParamsText", 0, [&] {
    args_.Add(type, Text(data));
    return 1;
  });
}
int TJsCallerInf::AddParamsInt(int type, int value) {
  return HostCall("TJsCallerInf.AddParamsInt", 0, [&] {
    // Arguments are kept as a type and a text, whatever their kind. A 42 is stored as "42", and
    // the typed getters parse that text again, so the getter need not match the method that added
    // the argument.
    args_.Add(type, std::to_string(value));
    return 1;
  });
}
int TJsCallerInf::AddParamsFloat(int type, double value) {
  return HostCall("TJsCallerInf.AddParamsFloat", 0, [&] {
    args_.Add(type, text::FloatToText(value));
    return 1;
  });
}
int TJsCallerInf::AddParamsBool(int type, corvane::DBool value) {
  return HostCall("TJsCallerInf.AddParamsBool", 0, [&] {
    // True is stored as "-1", so a host that reads the argument as text sees "-1" and not "1" or
    // "true".
    args_.Add(type, value ? "-1" : "0");
    return 1;
  });
}

void TJsCallerInf::CheckIndex(int idx) const {
  // Has to run before args_ is read at `idx`, and inside HostCall, which passes the index error
  // on.
  if (!args_.Valid(idx)) ThrowIndex(L"TJsCallerInf 下标越界", idx, args_.Count());
}
const char* TJsCallerInf::GetFunParamValue(int idx) {
  return HostCall("TJsCallerInf.GetFunParamValue", "", [&] {
    CheckIndex(idx);
    return args_.Text(idx).c_str();
  });
}
int TJsCallerInf::GetFunParamType(int idx) {
  return HostCall("TJsCallerInf.GetFunParamType", 0, [&] {
    CheckIndex(idx);
    return args_.Type(idx);
  });
}
int TJsCallerInf::GetFunParamAsInteger(int idx, int def) {
  return HostCall("TJsCallerInf.GetFunParamAsInteger", def, [&] {
    CheckIndex(idx);
    // `def` answers for a text that is no integer; a bad index has already thrown above and does
    // not fall back on it.
    return text::StrToIntDef(args_.Text(idx), def);
  });
}
double TJsCallerInf::GetFunParamAsFloat(int idx, double def) {
  return HostCall("TJsCallerInf.GetFunParamAsFloat", def, [&] {
    CheckIndex(idx);
    return text::ParseFloat(args_.Text(idx)).value_or(def);
  });
}
corvane::DBool TJsCallerInf::GetFunParamAsBoolean(int idx, corvane::DBool def) {
  return HostCall("TJsCallerInf.GetFunParamAsBoolean", def, [&] {
    CheckIndex(idx);
    return corvane::DBool(text::StrToBoolDef(args_.Text(idx), def != 0) ? 1 : 0);
  });
}
int TJsCallerInf::SetRetData(const char* data) {
  return HostCall("TJsCallerInf.SetRetData", 0, [&] {
    // A null empties the return data. Pointers got earlier from GetRetData may be invalid after
    // this.
    retData_ = Text(data);
    return 1;
  });
}

// Both parts exist from construction on, which lets FControlParamsInf and FJsCallerInf dereference
// them without a test.
TAppcontext::TAppcontext()
    : params_(TControlParamsInf::Create()), caller_(TJsCallerInf::Create()) {}

ComRef<TAppcontext> TAppcontext::Create() { return MakeObject<TAppcontext>(); }

void TAppcontext::ControlParams(IControlParamsInf** out) {
  if (!out) return;
  // The extra reference belongs to the caller, who must release it; the bag then stays alive even
  // when the context goes first.
  params_->AddRef();
  *out = params_.get();
}

void TAppcontext::JsCaller(IJsCallerInf** out) {
  if (!out) return;
  caller_->AddRef();
  *out = caller_.get();
}

// Sets its own keys without clearing the bag, so other keys stay. HideWebBoarder and
// HideActionButton are written as integers, unlike the other Hide options.
void SetDefaultControlParams(IControlParamsInf& p) {
  p.SetIntParamValue("OpenMode", 3);
  p.SetBooleanParamValue("HideHeadBar", 0);
  p.SetBooleanParamValue("HideBoard", 0);
  p.SetBooleanParamValue("HidePageControl", 0);
  p.SetBooleanParamValue("HideToolBar", 0);
  p.SetBooleanParamValue("Fixed", 0);
  p.SetIntParamValue("HideWebBoarder", 1);
  p.SetIntParamValue("HideActionButton", 0);
  p.SetBooleanParamValue("NeedShow", 1);
  p.SetIntParamValue("Width", 1000);
  p.SetIntParamValue("Height", 700);
}

}  // namespace shell
