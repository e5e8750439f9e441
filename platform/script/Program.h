#pragma once
// Compiling a script and running it. A Program is the compiled, immutable tree; an Instance
// holds one run's globals (they keep their values from one call into the script to the next).
//
//   script::Environment env;                       // the run-time library and host bindings
//   auto compiled = script::Compile(env, text);    // messages: "[Error] (3:5): ..."
//   script::Instance run(*compiled.program);
//   script::RunError error;
//   if (!run.RunMain(error)) ... error.message, error.pos
#include <cstdint>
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
  // A procedure or function of the script by name (any case); nullptr when the script has none
  // (nested and outside-library routines are not found).
  const Routine* FindRoutine(std::string_view name) const;
  // The number (from 1) of the statement of routine `routine` that holds position `p`: the last one
  // that starts at or before it. 0 when the routine has no statement there.
  int StatementNumber(int routine, Pos p) const;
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
  // Expires when the instance goes: what refers to the run from outside (events) checks it.
  std::weak_ptr<const int> Life() const { return life_; }
  // Halt in a routine that runs inside another run of this instance (an event that a host call of
  // the running script raised) ends the outer runs too: the Halt waits here until control is back
  // in the outermost one, and meanwhile no script code of the instance runs.
  bool Halting() const { return halt_ != nullptr; }
  // Throws the waiting Halt (where a host call returns into a run of this instance).
  void EndIfHalting() const {
    if (halt_) throw ScriptHalt(*halt_);
  }
  // Random's generator: the run's own, 0 until Randomize (so a run is repeatable without it).
  std::uint32_t randSeed = 0;
  // Calls a routine. `args` are its arguments in order; var parameters refer to them, so they
  // hold the routine's changes afterwards. `result` receives a function's value.
  bool Call(const Routine& r, std::vector<Value>& args, Value& result, RunError& error);

 private:
  template <typename Body>
  bool Guarded(RunError& error, Body&& body);

  const Program& program_;
  std::vector<Value> globals_;
  ValueStack stack_;
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
  int runs_ = 0;  // runs in progress: the outermost and those nested in its host calls
  std::unique_ptr<ScriptHalt> halt_;
};

// A script routine that an event holds (b.OnClick := ButtonClick), with the run it belongs to.
// The host calls it later, for as long as that run exists; a call after the run has gone does
// nothing. A failing call is reported to the environment's onEventError (the window message that
// raised the event has nobody else to tell). The thread that runs scripts.
class ScriptMethod final : public Object {
 public:
  ScriptMethod(Instance& run, const Routine& routine)
      : Object(nullptr), life_(run.Life()), run_(&run), routine_(routine) {}
  const Routine& routine() const { return routine_; }
  // True when the routine ended without an error (at its end or by Halt); false when it failed or
  // did not run (its run has gone, or Halt is ending it).
  bool Invoke(std::vector<Value>& args) const;
  // Whether Halt is ending the run the routine belongs to.
  bool Halting() const { return !life_.expired() && run_->Halting(); }
  // The run the routine belongs to; nullptr once it has gone.
  const Instance* Run() const { return life_.expired() ? nullptr : run_; }

 private:
  std::weak_ptr<const int> life_;
  Instance* run_;
  const Routine& routine_;
};

}  // namespace script
