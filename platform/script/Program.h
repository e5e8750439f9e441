#pragma once
// Compiling a script and running it. A Program is the compiled, immutable tree; an Instance
// holds one run's globals (they keep their values from one call into the script to the next).
//
//   script::Environment env;                       // the run-time library and host bindings
//   auto compiled = script::Compile(env, text);    // messages: "[Error] (3:5): ..."
//   script::Instance run(*compiled.program);
//   script::RunError error;
//   if (!run.RunMain(error)) ... error.message, error.pos
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/Environment.h"
#include "script/Errors.h"
#include "script/Nodes.h"
#include "script/Runtime.h"

namespace script {

struct Diagnostic {
  enum class Kind { Error, Warning, Hint };
  Kind kind;
  Pos pos;
  std::string text;
  // "[Error] (row:col): text", "[Warning] ...", "[Hint] ..."
  std::string ToString() const;
};

class Program {
 public:
  explicit Program(const Environment& env);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  const Environment& Env() const { return env_; }
  const Routine& Main() const { return *main_; }
  // A procedure or function by name (any case); nullptr when the script has none.
  const Routine* FindRoutine(std::string_view name) const;
  // The global cell of a variable (host variables first); -1 when there is none.
  int GlobalSlot(std::string_view name) const;

 private:
  friend class Parser;
  friend class Instance;
  struct Global {
    std::string key;
    const Type* type;
  };
  const Environment& env_;
  std::vector<std::unique_ptr<Type>> types_;
  std::vector<std::unique_ptr<Routine>> routines_;
  std::unique_ptr<Routine> main_;
  std::vector<Global> globals_;
  std::vector<std::pair<int, Value>> initial_;  // globals declared with a value
};

struct CompileResult {
  std::unique_ptr<Program> program;  // null when the script has errors
  std::vector<Diagnostic> messages;  // hints, warnings and at most one error, in order
};
CompileResult Compile(const Environment& env, std::string_view text);

// A run-time error: the message, where it happened and in which routine (0: the main block).
struct RunError {
  std::string message;
  Pos pos;
  int routine = 0;
  bool aborted = false;  // a limit ended the run (calls too deep, out of memory, step budget)
};

class Instance {
 public:
  explicit Instance(const Program& program);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  const Program& program() const { return program_; }
  // A global cell by name (a host variable's value is set here); nullptr when there is none.
  Value* Global(std::string_view name);

  // Runs the main block.
  bool RunMain(RunError& error);
  // Calls a routine. `args` are its arguments in order; var parameters refer to them, so they
  // hold the routine's changes afterwards. `result` receives a function's value.
  bool Call(const Routine& r, std::vector<Value>& args, Value& result, RunError& error);

 private:
  template <typename Body>
  bool Guarded(RunError& error, Body&& body);

  const Program& program_;
  std::vector<Value> globals_;
  ValueStack stack_;
};

}  // namespace script
