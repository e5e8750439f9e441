#pragma once
// What scripts see besides the language: the run-time library, the units a script may use, the
// host's classes (methods and properties), functions, variables, type aliases and constants,
// and the hooks through which the library reaches the outside (message box, sleep, which ANSI
// bytes lead a double-byte character). The host builds one environment, then compiles any
// number of scripts against it; it must outlive their programs. Host declarations are written
// in the script's own syntax ("function GetV(Index: Integer): Variant").
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/Errors.h"
#include "script/HostFiles.h"
#include "script/HostSystem.h"
#include "script/Limits.h"
#include "script/Types.h"
#include "script/Value.h"

namespace script {

class Ctx;

enum class ParamMode : std::uint8_t { Value, Var, Const, Out };

struct Param {
  std::string name;
  const Type* type;
  ParamMode mode = ParamMode::Value;
  bool hasDefault = false;  // `Count: Integer = 1`: the argument may be left out
  Value defaultValue;
  bool ByRef() const { return mode == ParamMode::Var || mode == ParamMode::Out; }
};

struct Signature {
  std::vector<Param> params;
  const Type* result = nullptr;  // nullptr: a procedure
};

// The arguments of a host function, method or property accessor. Var parameters arrive as
// references; the accessors look through them.
class NativeArgs {
 public:
  NativeArgs(Ctx& c, Value* cells, std::size_t n, Object* self, Value& result)
      : ctx(c), cells_(cells), count_(n), self_(self), result_(result) {}
  Ctx& ctx;
  std::size_t Count() const { return count_; }
  Value& Cell(std::size_t i) { return *cells_[i].Target(); }
  std::int64_t Int(std::size_t i) { return Cell(i).i; }
  double Real(std::size_t i) { return Cell(i).d; }
  const std::string& Str(std::size_t i) { return Cell(i).s; }
  template <typename T>
  T& Self() {
    return static_cast<T&>(*self_);
  }
  Value& Result() { return result_; }

 private:
  Value* cells_;
  std::size_t count_;
  Object* self_;
  Value& result_;
};
using NativeFn = std::function<void(NativeArgs&)>;

// A host routine. A method's code may take `self` to be of its class's C++ type: the evaluator
// calls it only on an object whose class is `owner` or descends from it, and with arguments of
// the declared classes and enumeration values within their type.
struct HostFunction {
  std::string name;
  Signature sig;
  NativeFn fn;
  const HostClass* owner = nullptr;  // the class of a method; nullptr for a function
  bool constructor = false;
  bool nilSelfAllowed = false;  // a method that does nothing on nil (Free)
  // A constructor that makes objects of this class only (TObject's plain object): called on a
  // descendant it would make an object of the wrong class, so such a call does not compile.
  const HostClass* ownClassOnly = nullptr;
};

struct HostProperty {
  std::string name;
  const Type* type;
  std::vector<Param> index;  // an indexed property's index parameters
  NativeFn get, set;         // get: index arguments -> result; set: index arguments, value
  const HostClass* owner = nullptr;
};

class HostClass {
 public:
  HostClass(std::string name, const HostClass* parent, const Type* type)
      : name_(std::move(name)), parent_(parent), type_(type) {}
  const std::string& Name() const { return name_; }
  const HostClass* Parent() const { return parent_; }
  const Type* ClassType() const { return type_; }
  bool DescendsFrom(const HostClass* other) const;
  const HostFunction* FindMethod(const std::string& key) const;
  const HostProperty* FindProperty(const std::string& key) const;
  const HostProperty* DefaultProperty() const;

 private:
  friend class Environment;
  std::string name_;
  const HostClass* parent_;
  const Type* type_;
  std::map<std::string, HostFunction> methods_;
  std::map<std::string, HostProperty> properties_;
  const HostProperty* default_ = nullptr;
};

// A routine of an outside library as a script declares it:
//   function Beep(Freq, Duration: Cardinal): LongBool; external 'Beep@kernel32.dll stdcall';
enum class CallConv : std::uint8_t { Stdcall, Cdecl };
struct ExternalDecl {
  std::string routine;   // the script's name for it
  std::string function;  // the name exported by the library
  std::string library;
  CallConv conv = CallConv::Stdcall;
  bool alteredSearchPath = false;  // `loadwithalteredsearchpath`: the library's folder first
  Signature sig;
};
// Binds a declared outside routine when a script first calls it: answers the function that makes
// the call with the routine's arguments (var parameters and string variables arrive as references
// to the script's cells, so what the routine writes reaches them), or throws Error ("Cannot load
// library ..."). Empty: scripts that declare outside routines do not compile.
using ExternalBinder = std::function<NativeFn(const ExternalDecl&)>;

struct HostConstant {
  const Type* type;
  Value value;
};

struct HostVariable {
  std::string name;
  const Type* type;
};

// An exception object as scripts make them (Exception.Create) and as run-time errors are given
// to `on E: Exception do`.
class ExceptionObject : public Object {
 public:
  ExceptionObject(const HostClass* cls, std::string message)
      : Object(cls), message(std::move(message)) {}
  std::string message;
};

// The classes of ErrorClass's members, in its order.
using ErrorClasses =
    std::array<const HostClass*, static_cast<std::size_t>(ErrorClass::kErrorClassCount)>;

class Environment {
 public:
  Environment();
  ~Environment();
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  void AddUnit(const std::string& name);
  bool HasUnit(const std::string& key) const;

  const Type* FindType(const std::string& key) const;
  void AddTypeAlias(const std::string& name, const Type* target);
  // A method pointer type: `decl` is "procedure(Sender: TObject)"; properties of the type take a
  // script procedure of that shape (b.OnClick := ButtonClick).
  const Type* AddEventType(const std::string& name, const std::string& decl);
  const Type* AddEnum(const std::string& name, const std::vector<std::string>& members);
  const Type* AddSet(const std::string& name, const Type* enumType);

  HostClass& AddClass(const std::string& name, const HostClass* parent);
  const HostClass* FindClass(const std::string& key) const;
  // `decl`: "constructor Create(...)", "procedure X(...)", "function X(...): T".
  HostFunction& AddMethod(HostClass& cls, const std::string& decl, NativeFn fn);
  // `decl`: "property Name: T" or "property Name[Index: T]: T"; `set` empty: read-only.
  void AddProperty(HostClass& cls, const std::string& decl, NativeFn get, NativeFn set,
                   bool isDefault = false);

  void AddFunction(const std::string& decl, NativeFn fn);
  const HostFunction* FindFunction(const std::string& key) const;

  void AddConstant(const std::string& name, const Type* type, Value value);
  const HostConstant* FindConstant(const std::string& key) const;

  // A global every program gets, before its own; the host sets its value in each instance.
  void AddVariable(const std::string& name, const Type* type);
  const std::vector<HostVariable>& Variables() const { return variables_; }

  // Hooks. ShowMessage's text, Sleep's milliseconds; the lead-byte test of the ANSI code page.
  std::function<void(const std::string&)> onShowMessage;
  std::function<void(std::uint32_t)> onSleep;
  std::function<bool(unsigned char)> isLeadByte;
  // A script routine that an event called (ScriptMethod) failed: nobody else is there to hear it.
  std::function<void(const RunError&)> onEventError;
  std::shared_ptr<HostFiles> files;
  std::shared_ptr<HostSystem> system;
  ExternalBinder externalBinder;
  Limits limits;

  const HostClass* ExceptionClass() const { return exception_; }
  // The class run-time errors of kind `cls` are raised with, and such an exception object.
  const HostClass* ErrorClassOf(ErrorClass cls) const;
  std::shared_ptr<Object> MakeException(const std::string& message,
                                        ErrorClass cls = ErrorClass::Exception) const;
  // The classes every environment has.
  const HostClass* ObjectClass() const { return object_; }

 private:
  Signature ParseSignature(const std::string& decl, std::string& name, bool& constructor,
                           bool property) const;
  std::vector<std::unique_ptr<Signature>> eventSignatures_;
  Type* NewType(Kind k, const std::string& name);

  std::vector<std::unique_ptr<Type>> types_;
  std::vector<std::unique_ptr<HostClass>> classes_;
  std::map<std::string, const Type*> typeNames_;
  std::map<std::string, HostClass*> classNames_;
  std::map<std::string, HostFunction> functions_;
  std::map<std::string, HostConstant> constants_;
  std::vector<HostVariable> variables_;
  std::map<std::string, std::string> units_;
  const HostClass* exception_ = nullptr;
  const HostClass* object_ = nullptr;
  ErrorClasses errorClasses_{};
};

// The run-time library, registered by every environment (Rtl*.cpp).
void RegisterRtlStrings(Environment& env);
void RegisterRtlFormat(Environment& env);
void RegisterRtlMath(Environment& env);
void RegisterRtlDates(Environment& env);
void RegisterRtlVariants(Environment& env);
void RegisterRtlFiles(Environment& env);
void RegisterRtlSystem(Environment& env);
void RegisterRtlClasses(Environment& env, HostClass& object);
// Exception and its standard descendants (each with its constructor), Abort and Assert.
ErrorClasses RegisterRtlExceptions(Environment& env, HostClass& exception);
void RegisterRtlStreams(Environment& env);

// Units a host adds through its import plug-ins: DateUtils (IncDay, DaysBetween, YearOf, ...) and
// DB (the data-access types, so that scripts naming them compile; without a database engine their
// operations end the script with a run-time error that says so).
void RegisterDateUtils(Environment& env);
void RegisterDbUnit(Environment& env);

}  // namespace script
