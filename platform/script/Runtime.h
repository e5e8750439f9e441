#pragma once
// The evaluator's state during a run: the frame of the running routine, the globals, a stack of
// frames that never moves (references into caller frames stay valid), the call depth and the
// limits. One thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/Errors.h"
#include "script/Limits.h"
#include "script/Value.h"

namespace script {

class Environment;
class Instance;
struct Routine;
class Stmt;

// Frames' cells in chunks that are never moved or freed during a run. Free cells are Empty.
class ValueStack {
 public:
  struct Mark {
    std::size_t chunk, top;
  };
  Mark Top() const { return {chunk_, top_}; }
  Value* Push(std::size_t n);
  // Empties the n cells from `cells` and returns to the mark.
  void PopTo(Mark m, Value* cells, std::size_t n);

 private:
  static constexpr std::size_t kChunkCells = 4096;
  struct Chunk {
    std::unique_ptr<Value[]> cells;
    std::size_t size;
  };
  std::vector<Chunk> chunks_;
  std::size_t chunk_ = 0, top_ = 0;
};

// Measures the C++ stack used since construction (frame addresses; the stack grows down on every
// target we build for, but either direction is measured).
class StackGauge {
 public:
  StackGauge();
  std::size_t Used() const;

 private:
  std::uintptr_t base_;
};

// A run started while another runs on the same thread (an event that a host call of the running
// script raised calls a script routine) goes on from the running one's call depth, C++ stack and
// step budget, so that scripts that raise their own events again and again end as a run-time
// error instead of a stack overflow. Contexts live on the stack, innermost last.
class Ctx {
 public:
  Ctx(const Environment& env, Value* globals, ValueStack& stack, const Limits& limits);
  ~Ctx();
  Ctx(const Ctx&) = delete;
  Ctx& operator=(const Ctx&) = delete;

  Value* fp = nullptr;  // the running routine's frame
  Value* globals;
  ValueStack& stack;
  const Environment& env;
  const Limits& limits;
  Instance* instance = nullptr;  // the run (nullptr while constants are evaluated)
  int routine = 0;               // the running routine's number (0: the main block)
  int depth = 0;
  // Exceptions being handled by `except` blocks, innermost last (for a bare `raise`).
  std::vector<const ScriptException*> handling;

  // Counts one step (a loop iteration or a call) against the step budget.
  void Tick(Pos p) {
    if (steps_ != 0 && --steps_ == 0) {
      steps_ = 1;  // every later step ends the run too (in `finally` blocks)
      StepsExhausted(p);
    }
  }
  // Checks the call depth and the C++ stack before a call or a deeper nesting level.
  void CheckStack(Pos p) const;
  // Checks a string or array length against the limits: a longer one is refused with
  // EOutOfMemory before anything is allocated. Host functions pass Pos{} (the call adds its own).
  void CheckStringLength(std::size_t n, Pos p) const;
  void CheckArrayLength(std::int64_t n, Pos p) const;

  // Raises a run-time error of the given class at `p`.
  [[noreturn]] void Fail(Pos p, std::string message, ErrorClass cls = ErrorClass::Exception) const;
  [[noreturn]] void Fail(Pos p, const Error& e) const;
  [[noreturn]] void Abort(Pos p, std::string message) const;

 private:
  [[noreturn]] void StepsExhausted(Pos p) const;
  Ctx* outer_;  // the run this one started in, if any
  StackGauge gauge_;
  std::uint64_t steps_;
};

}  // namespace script
