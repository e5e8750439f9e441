// Script contexts, values, exceptions and native handlers of the render side across the engine
// boundary. Argument arrays carry one reference per element, taken over by the callee.
#include <vector>

#include "engine/wrap/WrapConvert.h"

namespace wrap {
namespace {

// The face list for an engine argument array, taking over each element's reference.
CefV8ValueList ListFromC(size_t count, cef_v8value_t* const* arguments) {
  CefV8ValueList list;
  list.reserve(count);
  // A null array still gives count entries, each made from a null pointer: count 2 with no array
  // yields a list of two, so the length seen by the handler matches the count passed. With count 0
  // the array is not read.
  for (size_t i = 0; i < count; ++i) list.push_back(FromC(arguments ? arguments[i] : nullptr));
  return list;
}

// The engine argument array for a face list: one new reference per element.
std::vector<cef_v8value_t*> ListToC(const CefV8ValueList& list) {
  std::vector<cef_v8value_t*> out;
  out.reserve(list.size());
  // The references are held as plain pointers, and the vector's destructor frees only the array,
  // not the references. Build this list only when a call that takes them over is sure to follow.
  for (const auto& v : list) out.push_back(ToC(v));
  return out;
}

// Calls from our code into a context behind a C struct; each override forwards to the matching
// member. FillCppToC for cef_v8context_t sets the same members for the opposite direction, so a
// method added here needs its entry there too.
class V8ContextCToCpp final : public CToCpp<cef_v8context_t> {
 public:
  using CToCpp::CToCpp;
  bool IsValid() override { return WRAP_CALL(bool, is_valid); }
  CefRefPtr<CefBrowser> GetBrowser() override {
    return WRAP_CALL(CefRefPtr<CefBrowser>, get_browser);
  }
  CefRefPtr<CefFrame> GetFrame() override { return WRAP_CALL(CefRefPtr<CefFrame>, get_frame); }
  CefRefPtr<CefV8Value> GetGlobal() override {
    return WRAP_CALL(CefRefPtr<CefV8Value>, get_global);
  }
  bool Enter() override { return WRAP_CALL(bool, enter); }
  bool Exit() override { return WRAP_CALL(bool, exit); }
  bool IsSame(CefRefPtr<CefV8Context> that) override { return WRAP_CALL(bool, is_same, that); }
  bool Eval(const CefString& code, CefRefPtr<CefV8Value>& retval,
            CefRefPtr<CefV8Exception>& exception) override {
    return WRAP_CALL(bool, eval, code, Out(retval), Out(exception));
  }
};

// Runs a handler behind a C struct. Execute is written by hand because one argument list becomes
// two C parameters, a count and an array.
class V8HandlerCToCpp final : public CToCpp<cef_v8handler_t> {
 public:
  using CToCpp::CToCpp;
  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override {
    const auto fn = Member<&cef_v8handler_t::execute>(Raw(), "execute");
    // The member is looked up before anything is converted: once ListToC and ToC(object) have made
    // references, only the callee gives them up, so leaving after that point would leak them. A
    // missing member reads as not handled.
    if (!fn) return false;
    std::vector<cef_v8value_t*> args = ListToC(arguments);
    // args stays in scope across the call, so data() remains valid while the callee takes over the
    // references in it. An empty list passes size 0, and data() may then be null.
    return fn(Raw(), name.GetStruct(), ToC(object), args.size(), args.data(), Out(retval),
              Out(exception)) != 0;
  }
};

class V8ExceptionCToCpp final : public CToCpp<cef_v8exception_t> {
 public:
  using CToCpp::CToCpp;
  CefString GetMessage() override { return WRAP_CALL(CefString, get_message); }
  CefString GetScriptResourceName() override {
    return WRAP_CALL(CefString, get_script_resource_name);
  }
  int GetLineNumber() override { return WRAP_CALL(int, get_line_number); }
};

// A script value seen from our code. Most methods are a single forwarded call; the two that take
// an argument list are written out because of the references in the array.
class V8ValueCToCpp final : public CToCpp<cef_v8value_t> {
 public:
  using CToCpp::CToCpp;
  bool IsValid() override { return WRAP_CALL(bool, is_valid); }
  bool IsUndefined() override { return WRAP_CALL(bool, is_undefined); }
  bool IsNull() override { return WRAP_CALL(bool, is_null); }
  bool IsBool() override { return WRAP_CALL(bool, is_bool); }
  bool IsInt() override { return WRAP_CALL(bool, is_int); }
  bool IsUInt() override { return WRAP_CALL(bool, is_uint); }
  bool IsDouble() override { return WRAP_CALL(bool, is_double); }
  bool IsDate() override { return WRAP_CALL(bool, is_date); }
  bool IsString() override { return WRAP_CALL(bool, is_string); }
  bool IsObject() override { return WRAP_CALL(bool, is_object); }
  bool IsArray() override { return WRAP_CALL(bool, is_array); }
  bool IsFunction() override { return WRAP_CALL(bool, is_function); }
  bool IsSame(CefRefPtr<CefV8Value> that) override { return WRAP_CALL(bool, is_same, that); }
  bool GetBoolValue() override { return WRAP_CALL(bool, get_bool_value); }
  int32 GetIntValue() override { return WRAP_CALL(int32, get_int_value); }
  uint32 GetUIntValue() override { return WRAP_CALL(uint32, get_uint_value); }
  double GetDoubleValue() override { return WRAP_CALL(double, get_double_value); }
  CefTime GetDateValue() override { return WRAP_CALL(CefTime, get_date_value); }
  CefString GetStringValue() override { return WRAP_CALL(CefString, get_string_value); }
  bool HasException() override { return WRAP_CALL(bool, has_exception); }
  CefRefPtr<CefV8Exception> GetException() override {
    return WRAP_CALL(CefRefPtr<CefV8Exception>, get_exception);
  }
  bool ClearException() override { return WRAP_CALL(bool, clear_exception); }
  // C has no overloading, so the parameter type picks the member: HasValue(3) goes to
  // has_value_byindex, while a CefString holding 3 goes to has_value_bykey. DeleteValue, GetValue
  // and SetValue are split the same way.
  bool HasValue(const CefString& key) override { return WRAP_CALL(bool, has_value_bykey, key); }
  bool HasValue(int index) override { return WRAP_CALL(bool, has_value_byindex, index); }
  bool DeleteValue(const CefString& key) override {
    return WRAP_CALL(bool, delete_value_bykey, key);
  }
  bool DeleteValue(int index) override { return WRAP_CALL(bool, delete_value_byindex, index); }
  CefRefPtr<CefV8Value> GetValue(const CefString& key) override {
    return WRAP_CALL(CefRefPtr<CefV8Value>, get_value_bykey, key);
  }
  CefRefPtr<CefV8Value> GetValue(int index) override {
    return WRAP_CALL(CefRefPtr<CefV8Value>, get_value_byindex, index);
  }
  // The attribute belongs to named properties; the index overload below neither takes nor passes
  // one.
  bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value,
                PropertyAttribute attribute) override {
    return WRAP_CALL(bool, set_value_bykey, key, value, attribute);
  }
  bool SetValue(int index, CefRefPtr<CefV8Value> value) override {
    return WRAP_CALL(bool, set_value_byindex, index, value);
  }
  bool GetKeys(std::vector<CefString>& keys) override {
    return WRAP_CALL(bool, get_keys, Out(keys));
  }
  int GetArrayLength() override { return WRAP_CALL(int, get_array_length); }
  CefString GetFunctionName() override { return WRAP_CALL(CefString, get_function_name); }
  CefRefPtr<CefV8Handler> GetFunctionHandler() override {
    return WRAP_CALL(CefRefPtr<CefV8Handler>, get_function_handler);
  }
  CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object,
                                        const CefV8ValueList& arguments) override {
    const auto fn = Member<&cef_v8value_t::execute_function>(Raw(), "execute_function");
    // Tested before ListToC for the same reason as in V8HandlerCToCpp::Execute. The caller then
    // gets null, so a null result does not prove that the script function itself failed.
    if (!fn) return nullptr;
    std::vector<cef_v8value_t*> args = ListToC(arguments);
    return FromC(fn(Raw(), ToC(object), args.size(), args.data()));
  }
  CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context,
                                                   CefRefPtr<CefV8Value> object,
                                                   const CefV8ValueList& arguments) override {
    const auto fn = Member<&cef_v8value_t::execute_function_with_context>(
        Raw(), "execute_function_with_context");
    // One more reference is at stake here than in ExecuteFunction: the context's is also made only
    // after this test.
    if (!fn) return nullptr;
    std::vector<cef_v8value_t*> args = ListToC(arguments);
    return FromC(fn(Raw(), ToC(context), ToC(object), args.size(), args.data()));
  }
};

// The face calls of the thunks that take argument arrays.
int CEF_CALLBACK HandlerExecute(cef_v8handler_t* self, const cef_string_t* name,
                                cef_v8value_t* object, size_t count,
                                cef_v8value_t* const* arguments, cef_v8value_t** retval,
                                cef_string_t* exception) {
  // A C++ exception must not unwind into the engine's C frames. Guarded stops it and gives back 0,
  // the same answer as a handler that returns false.
  return win::Guarded("execute", 0, [&] {
    // The references of the arguments and the object are taken over before self is tested.
    // Returning first would leave them without an owner, because the caller has already given them
    // up.
    CefV8ValueList args = ListFromC(count, arguments);
    CefRefPtr<CefV8Value> thisObject = FromC(object);
    if (!self) return 0;
    // These adapters lead from Execute's reference parameters to the engine's retval and
    // exception. They are made after the self test, so a null self leaves both outputs untouched,
    // and as locals of the lambda they are destroyed inside Guarded.
    RefInOut<CefV8Value> result(retval);
    StringInOut error(exception);
    // The name is a string pointer without a reference count, so it is only borrowed, unlike the
    // object and the arguments.
    return CppToC<cef_v8handler_t>::ObjectOf(self)->Execute(CefString::Borrow(name), thisObject,
                                                            args, result, error)
               ? 1
               : 0;
  });
}

cef_v8value_t* CEF_CALLBACK ValueExecuteFunction(cef_v8value_t* self, cef_v8value_t* object,
                                                 size_t count, cef_v8value_t* const* arguments) {
  // The null results are cast because a lambda without a declared return type must deduce the same
  // type from each return; a bare nullptr would not match the pointer type of ToC.
  return win::Guarded("execute_function", static_cast<cef_v8value_t*>(nullptr), [&] {
    CefV8ValueList args = ListFromC(count, arguments);
    CefRefPtr<CefV8Value> thisObject = FromC(object);
    if (!self) return static_cast<cef_v8value_t*>(nullptr);
    // The result leaves with a new reference made by ToC, which the C caller then owns; the smart
    // pointer returned by ExecuteFunction drops its own when the statement ends.
    return ToC(CppToC<cef_v8value_t>::ObjectOf(self)->ExecuteFunction(thisObject, args));
  });
}

cef_v8value_t* CEF_CALLBACK ValueExecuteFunctionWithContext(cef_v8value_t* self,
                                                            cef_v8context_t* context,
                                                            cef_v8value_t* object, size_t count,
                                                            cef_v8value_t* const* arguments) {
  return win::Guarded("execute_function_with_context", static_cast<cef_v8value_t*>(nullptr), [&] {
    CefV8ValueList args = ListFromC(count, arguments);
    // The context arrives with a reference too, so it is taken over along with the arguments and
    // the object before self is tested.
    CefRefPtr<CefV8Context> inContext = FromC(context);
    CefRefPtr<CefV8Value> thisObject = FromC(object);
    if (!self) return static_cast<cef_v8value_t*>(nullptr);
    return ToC(CppToC<cef_v8value_t>::ObjectOf(self)->ExecuteFunctionWithContext(inContext,
                                                                                 thisObject, args));
  });
}

}  // namespace

// The struct's pointer type selects the overload. The wrapper classes sit in the unnamed
// namespace, so other files can get one only through these functions and hold it by its face type.
CefRefPtr<CefV8Context> NewCToCpp(cef_v8context_t* s) { return new V8ContextCToCpp(s); }
CefRefPtr<CefV8Handler> NewCToCpp(cef_v8handler_t* s) { return new V8HandlerCToCpp(s); }
CefRefPtr<CefV8Exception> NewCToCpp(cef_v8exception_t* s) { return new V8ExceptionCToCpp(s); }
CefRefPtr<CefV8Value> NewCToCpp(cef_v8value_t* s) { return new V8ValueCToCpp(s); }

// Fills the function table of a struct that stands for a C++ context, so a call through a member
// lands on the CefV8Context method named beside it.
void FillCppToC(cef_v8context_t& s) {
  using F = CefV8Context;
  WRAP_THUNK(s, is_valid, F, IsValid);
  WRAP_THUNK(s, get_browser, F, GetBrowser);
  WRAP_THUNK(s, get_frame, F, GetFrame);
  WRAP_THUNK(s, get_global, F, GetGlobal);
  WRAP_THUNK(s, enter, F, Enter);
  WRAP_THUNK(s, exit, F, Exit);
  WRAP_THUNK(s, is_same, F, IsSame);
  WRAP_THUNK(s, eval, F, Eval);
}

void FillCppToC(cef_v8handler_t& s) { s.execute = &HandlerExecute; }

void FillCppToC(cef_v8exception_t& s) {
  using F = CefV8Exception;
  WRAP_THUNK(s, get_message, F, GetMessage);
  WRAP_THUNK(s, get_script_resource_name, F, GetScriptResourceName);
  WRAP_THUNK(s, get_line_number, F, GetLineNumber);
}

void FillCppToC(cef_v8value_t& s) {
  using F = CefV8Value;
  WRAP_THUNK(s, is_valid, F, IsValid);
  WRAP_THUNK(s, is_undefined, F, IsUndefined);
  WRAP_THUNK(s, is_null, F, IsNull);
  WRAP_THUNK(s, is_bool, F, IsBool);
  WRAP_THUNK(s, is_int, F, IsInt);
  WRAP_THUNK(s, is_uint, F, IsUInt);
  WRAP_THUNK(s, is_double, F, IsDouble);
  WRAP_THUNK(s, is_date, F, IsDate);
  WRAP_THUNK(s, is_string, F, IsString);
  WRAP_THUNK(s, is_object, F, IsObject);
  WRAP_THUNK(s, is_array, F, IsArray);
  WRAP_THUNK(s, is_function, F, IsFunction);
  WRAP_THUNK(s, is_same, F, IsSame);
  WRAP_THUNK(s, get_bool_value, F, GetBoolValue);
  WRAP_THUNK(s, get_int_value, F, GetIntValue);
  WRAP_THUNK(s, get_uint_value, F, GetUIntValue);
  WRAP_THUNK(s, get_double_value, F, GetDoubleValue);
  WRAP_THUNK(s, get_date_value, F, GetDateValue);
  WRAP_THUNK(s, get_string_value, F, GetStringValue);
  WRAP_THUNK(s, has_exception, F, HasException);
  WRAP_THUNK(s, get_exception, F, GetException);
  WRAP_THUNK(s, clear_exception, F, ClearException);
  // HasValue names two methods, so its address alone is ambiguous and the spelled-out pointer type
  // chooses one. It must repeat the return type and parameters exactly, or the line does not
  // compile. The other key and index pairs below work the same way.
  WRAP_THUNK_AS(s, has_value_bykey, bool(F::*)(const CefString&), &F::HasValue);
  WRAP_THUNK_AS(s, has_value_byindex, bool(F::*)(int), &F::HasValue);
  WRAP_THUNK_AS(s, delete_value_bykey, bool(F::*)(const CefString&), &F::DeleteValue);
  WRAP_THUNK_AS(s, delete_value_byindex, bool(F::*)(int), &F::DeleteValue);
  WRAP_THUNK_AS(s, get_value_bykey, CefRefPtr<CefV8Value>(F::*)(const CefString&), &F::GetValue);
  WRAP_THUNK_AS(s, get_value_byindex, CefRefPtr<CefV8Value>(F::*)(int), &F::GetValue);
  WRAP_THUNK_AS(s, set_value_bykey,
                bool(F::*)(const CefString&, CefRefPtr<CefV8Value>, F::PropertyAttribute),
                &F::SetValue);
  WRAP_THUNK_AS(s, set_value_byindex, bool(F::*)(int, CefRefPtr<CefV8Value>), &F::SetValue);
  WRAP_THUNK(s, get_keys, F, GetKeys);
  WRAP_THUNK(s, get_array_length, F, GetArrayLength);
  WRAP_THUNK(s, get_function_name, F, GetFunctionName);
  WRAP_THUNK(s, get_function_handler, F, GetFunctionHandler);
  // Both members take a count and an array, so the hand-written thunks above are installed
  // directly.
  s.execute_function = &ValueExecuteFunction;
  s.execute_function_with_context = &ValueExecuteFunctionWithContext;
}

}  // namespace wrap
