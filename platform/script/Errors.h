#pragma once
// The errors of compiling and running scripts.
#include <memory>
#include <stdexcept>
#include <string>

namespace script {

class Object;

// Where in the script text: 1-based row and column (0:0 when unknown).
struct Pos {
  int row = 0, col = 0;
};

// Thrown by host functions and methods for a failure the script should see as a run-time error
// at the call ("List index out of bounds (5)"). The evaluator adds the call's position.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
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
  bool aborted = false;  // a limit ended the run (calls too deep, out of memory, step budget)
};

// Ends the run past every `except` (a limit was reached: calls too deep, too many steps, out of
// memory). `finally` blocks still run.
struct ScriptAbort {
  std::string message;
  Pos pos;
  int routine = 0;
};

}  // namespace script
