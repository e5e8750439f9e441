#pragma once
// The errors of compiling and running scripts.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace script {

class Object;

// Where in the script text: 1-based row and column (0:0 when unknown).
struct Pos {
  int row = 0, col = 0;
};

// The standard exception classes run-time errors are raised with, so that `on E: EConvertError
// do` selects them. The run-time library registers them with their hierarchy
// (RtlExceptions.cpp); kErrorClassCount must stay last.
enum class ErrorClass : std::uint8_t {
  Exception,
  EAbort,
  EHeapException,
  EOutOfMemory,
  EInvalidPointer,
  EInOutError,
  EExternal,
  EIntError,
  EDivByZero,
  ERangeError,
  EIntOverflow,
  EMathError,
  EInvalidOp,
  EZeroDivide,
  EOverflow,
  EUnderflow,
  EAccessViolation,
  EInvalidCast,
  EConvertError,
  EVariantError,
  EVariantTypeCastError,
  EAssertionFailed,
  EListError,
  EStringListError,
  EStreamError,
  EFileStreamError,
  EFCreateError,
  EFOpenError,
  EFilerError,
  EReadError,
  EWriteError,
  kErrorClassCount
};

// Thrown by host functions and methods for a failure the script should see as a run-time error
// at the call ("List index out of bounds (5)"), raised with the given exception class. The
// evaluator adds the call's position.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, ErrorClass cls = ErrorClass::Exception)
      : std::runtime_error(message), cls_(cls) {}
  ErrorClass Class() const { return cls_; }

 private:
  ErrorClass cls_;
};

// A script exception in flight: raised by `raise`, by a failing operation or by a host function.
// `except` catches it; the exception object is what `on E: Exception do` binds.
struct ScriptException {
  std::shared_ptr<Object> object;  // an Exception instance
  std::string message;
  Pos pos;
  int routine = 0;  // the number of the routine that raised it
};

// A run-time error as the host sees it: the message, where it happened and in which routine (0:
// the main block).
struct RunError {
  std::string message;
  Pos pos;
  int routine = 0;
  bool aborted = false;  // a limit ended the run (calls too deep, step budget, memory exhausted)
};

// Ends the run past every `except` (a limit was reached: calls too deep, too many steps).
// `finally` blocks still run.
struct ScriptAbort {
  std::string message;
  Pos pos;
  int routine = 0;
};

// Halt: ends the run at once, past every `except` and `finally`, as a program ends. An exit code
// other than 0 is reported as the run's failure.
struct ScriptHalt {
  std::int64_t exitCode = 0;
  Pos pos;
  int routine = 0;
};

}  // namespace script
