// The run-time library's exception classes: Exception and the standard classes below it, each
// with its own constructor (so that `EConvertError.Create('x')` makes an EConvertError), and the
// routines that raise them on purpose: Abort and Assert.
#include "script/Environment.h"

namespace script {
namespace {

// One row per exception class: its enumerator, the name scripts use, and the enumerator of the
// class it descends from.
struct ErrorClassInfo {
  ErrorClass cls;
  const char* name;
  // The root names itself here. Both InOrder and the registration loop treat row 0 apart, so that
  // self-reference is never followed.
  ErrorClass parent;
};

// In ErrorClass's order; every parent comes before its children.
constexpr ErrorClassInfo kErrorClasses[] = {
    {ErrorClass::Exception, "Exception", ErrorClass::Exception},
    {ErrorClass::EAbort, "EAbort", ErrorClass::Exception},
    {ErrorClass::EHeapException, "EHeapException", ErrorClass::Exception},
    {ErrorClass::EOutOfMemory, "EOutOfMemory", ErrorClass::EHeapException},
    {ErrorClass::EInvalidPointer, "EInvalidPointer", ErrorClass::EHeapException},
    {ErrorClass::EInOutError, "EInOutError", ErrorClass::Exception},
    {ErrorClass::EExternal, "EExternal", ErrorClass::Exception},
    {ErrorClass::EIntError, "EIntError", ErrorClass::EExternal},
    {ErrorClass::EDivByZero, "EDivByZero", ErrorClass::EIntError},
    {ErrorClass::ERangeError, "ERangeError", ErrorClass::EIntError},
    {ErrorClass::EIntOverflow, "EIntOverflow", ErrorClass::EIntError},
    {ErrorClass::EMathError, "EMathError", ErrorClass::EExternal},
    {ErrorClass::EInvalidOp, "EInvalidOp", ErrorClass::EMathError},
    {ErrorClass::EZeroDivide, "EZeroDivide", ErrorClass::EMathError},
    {ErrorClass::EOverflow, "EOverflow", ErrorClass::EMathError},
    {ErrorClass::EUnderflow, "EUnderflow", ErrorClass::EMathError},
    {ErrorClass::EAccessViolation, "EAccessViolation", ErrorClass::EExternal},
    {ErrorClass::EInvalidCast, "EInvalidCast", ErrorClass::Exception},
    {ErrorClass::EConvertError, "EConvertError", ErrorClass::Exception},
    {ErrorClass::EVariantError, "EVariantError", ErrorClass::Exception},
    {ErrorClass::EVariantTypeCastError, "EVariantTypeCastError", ErrorClass::EVariantError},
    {ErrorClass::EAssertionFailed, "EAssertionFailed", ErrorClass::Exception},
    {ErrorClass::EListError, "EListError", ErrorClass::Exception},
    {ErrorClass::EStringListError, "EStringListError", ErrorClass::Exception},
    {ErrorClass::EStreamError, "EStreamError", ErrorClass::Exception},
    {ErrorClass::EFileStreamError, "EFileStreamError", ErrorClass::EStreamError},
    {ErrorClass::EFCreateError, "EFCreateError", ErrorClass::EFileStreamError},
    {ErrorClass::EFOpenError, "EFOpenError", ErrorClass::EFileStreamError},
    {ErrorClass::EFilerError, "EFilerError", ErrorClass::EStreamError},
    {ErrorClass::EReadError, "EReadError", ErrorClass::EFilerError},
    {ErrorClass::EWriteError, "EWriteError", ErrorClass::EFilerError},
};
// A new enumerator without a row, or a row without an enumerator, stops the build here. The arrays
// below are indexed by ErrorClass and sized by this table, so the two counts must agree.
static_assert(std::size(kErrorClasses) == static_cast<std::size_t>(ErrorClass::kErrorClassCount));

// Checks at compile time that row i describes the enumerator with value i and that its parent
// stands in an earlier row. EOutOfMemory, for example, is row 3 and its parent EHeapException is
// row 2.
constexpr bool InOrder() {
  for (std::size_t i = 0; i < std::size(kErrorClasses); ++i) {
    if (static_cast<std::size_t>(kErrorClasses[i].cls) != i) return false;
    // The comparison is strict, so a class other than the root cannot be its own parent either.
    if (i > 0 && static_cast<std::size_t>(kErrorClasses[i].parent) >= i) return false;
  }
  return true;
}
static_assert(InOrder(), "kErrorClasses follows ErrorClass, parents first");

}  // namespace

// Takes the root class from the caller, who has already created it, adds the others below it, and
// returns the table that leads from an ErrorClass value to its script class.
ErrorClasses RegisterRtlExceptions(Environment& env, HostClass& exception) {
  ErrorClasses classes{};
  // Indexed by ErrorClass value and filled in table order, so a child finds its parent already
  // made. EDivByZero (8) looks up EIntError (7).
  std::array<HostClass*, std::size(kErrorClasses)> made{};
  for (const ErrorClassInfo& info : kErrorClasses) {
    const auto i = static_cast<std::size_t>(info.cls);
    // Row 0 reuses the caller's class; adding it again would give the children a different root
    // from the one passed in.
    made[i] =
        i == 0 ? &exception : &env.AddClass(info.name, made[static_cast<std::size_t>(info.parent)]);
    classes[i] = made[i];
    const HostClass* cls = made[i];
    // The class pointer is captured by value, as the local variable ends with each pass of the
    // loop while the constructor is called much later.
    env.AddMethod(*made[i], "constructor Create(Msg: string)", [cls](NativeArgs& a) {
      a.Result().SetObj(std::make_shared<ExceptionObject>(cls, a.Str(0)));
    });
  }
  // Added to the root alone. Its handlers can treat Self as an ExceptionObject because every
  // constructor registered above makes one, whichever class it is for.
  env.AddProperty(
      exception, "property Message: string",
      [](NativeArgs& a) { a.Result().SetStr(a.Self<ExceptionObject>().message); },
      [](NativeArgs& a) { a.Self<ExceptionObject>().message = a.Str(0); });

  // Abort: the silent exception that ends what is running without an error of its own.
  env.AddFunction("procedure Abort",
                  [](NativeArgs&) { throw Error("Operation aborted", ErrorClass::EAbort); });
  env.AddFunction("procedure Assert(Condition: Boolean; Msg: string = '')", [](NativeArgs& a) {
    if (a.Int(0)) return;
    // An empty message counts as none: Assert(False, '') reports "Assertion failed", just as
    // Assert(False) does through the default parameter.
    throw Error(a.Str(1).empty() ? "Assertion failed" : a.Str(1), ErrorClass::EAssertionFailed);
  });
  return classes;
}

}  // namespace script
