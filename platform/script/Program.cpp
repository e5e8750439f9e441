/*
 * Gives a host its access to compiled scripts: lookup of routines, globals and statement numbers
 * in a Program, and execution through an Instance. An Instance fills its own globals from the
 * program's types and initial values, and they keep their state from one run to the next. RunMain
 * and Call both go through Guarded, which turns the exceptions listed there into a RunError and a
 * false result. Runs can nest when a host call enters the script again, so runs_ and halt_ carry a
 * halt from an inner run to the outer one. ScriptMethod::Invoke wraps Call for events and hands
 * errors to the environment's handler.
 */
#include "script/Program.h"

#include <new>
#include <stdexcept>

#include "script/Convert.h"
#include "script/Lexer.h"

namespace script {
namespace {

// A host's argument in the form the parameter's cells hold (a wrong tag in a typed cell would
// be read as the wrong member).
Value ForParameter(const Type* t, const Value& v) {
  switch (t->nat()) {
    case Nat::Int:
      return t->kind == Kind::Boolean ? Value::Bool(VariantToBool(v))
                                      : Value::Int(VariantToInt(v, t));
    case Nat::Real: return Value::Real(VariantToReal(v));
    case Nat::Str: return Value::Str(VariantToStr(v));
    case Nat::Cell: break;
  }
  // A value that does not fit leaves the parameter at its initial value instead of raising an
  // error. A variant takes strings but no other heap values, and a null object fits whatever the
  // class.
  Value out;
  InitValue(t, out);
  const bool fits = (t->kind == Kind::Variant && !v.IsHeap()) ||
                    (t->kind == Kind::Variant && v.tag() == Tag::Str) ||
                    (t->kind == Kind::Class && v.tag() == Tag::Obj &&
                     (!v.Obj() || v.Obj()->Class()->DescendsFrom(t->cls))) ||
                    (t->kind == Kind::DynArray && v.tag() == Tag::Arr);
  if (fits) out = v;
  return out;
}

}  // namespace

// Gives, for example, `[Error] (3:7): text` for row 3, column 7.
std::string Diagnostic::ToString() const {
  const char* label = kind == Kind::Error ? "Error" : kind == Kind::Warning ? "Warning" : "Hint";
  return std::string("[") + label + "] (" + std::to_string(pos.row) + ":" +
         std::to_string(pos.col) + "): " + text;
}

Program::Program(const Environment& env) : env_(env) {}
Program::~Program() = default;

// Nested and external routines are skipped, so null can also mean that the name exists but cannot
// be called from the host.
const Routine* Program::FindRoutine(std::string_view name) const {
  const std::string key = LowerKey(name);
  for (const auto& r : routines_) {
    if (r->key == key && r->level == 1 && !r->external) return r.get();
  }
  return nullptr;
}

// Routine 0 is the main program and n is routines_[n - 1]. The result is the 1-based number of the
// last statement starting at or before `p`: with statements at 3:1, 4:3 and 4:9, position 4:5
// gives 2. Zero means an unknown routine or a position before its first statement.
int Program::StatementNumber(int routine, Pos p) const {
  const Routine* r = routine == 0 ? main_.get()
                     : routine > 0 && static_cast<std::size_t>(routine) <= routines_.size()
                         ? routines_[static_cast<std::size_t>(routine) - 1].get()
                         : nullptr;
  if (!r) return 0;
  int number = 0;
  for (std::size_t i = 0; i < r->statements.size(); ++i) {
    const Pos s = r->statements[i];
    if (s.row > p.row || (s.row == p.row && s.col > p.col)) break;
    number = static_cast<int>(i) + 1;
  }
  return number;
}

int Program::GlobalSlot(std::string_view name) const {
  const std::string key = LowerKey(name);
  for (std::size_t i = 0; i < globals_.size(); ++i) {
    if (globals_[i].key == key) return static_cast<int>(i);
  }
  return -1;
}

Instance::Instance(const Program& program) : program_(program) {
  globals_.resize(program.globals_.size());
  for (std::size_t i = 0; i < globals_.size(); ++i)
    InitValue(program.globals_[i].type, globals_[i]);
  for (const auto& [slot, value] : program.initial_) {
    AssignValue(program.globals_[static_cast<std::size_t>(slot)].type,
                globals_[static_cast<std::size_t>(slot)], value);
  }
}

Instance::~Instance() = default;

Value* Instance::Global(std::string_view name) {
  const int slot = program_.GlobalSlot(name);
  return slot < 0 ? nullptr : &globals_[static_cast<std::size_t>(slot)];
}

template <typename Body>
bool Instance::Guarded(RunError& error, Body&& body) {
  if (halt_) {
    error = RunError{"The script has ended", halt_->pos, halt_->routine, false};
    return false;
  }
  ++runs_;
  struct Leave {
    Instance& run;
    // Runs on each way out, including exceptions not caught below. A pending halt blocks new runs
    // until the outermost one leaves and clears it.
    ~Leave() {
      if (--run.runs_ == 0) run.halt_.reset();
    }
  } leave{*this};
  try {
    body();
    return true;
  } catch (const ScriptException& e) {
    error = RunError{e.message, e.pos, e.routine, false};
  } catch (const ScriptAbort& e) {
    error = RunError{e.message, e.pos, e.routine, true};
  } catch (const ScriptHalt& e) {
    // `leave` is still alive here, so runs_ counts this run too: 2 means one run inside another.
    if (runs_ > 1) {  // the outer run ends once its host call returns (CallNative)
      halt_ = std::make_unique<ScriptHalt>(e);
      return true;
    }
    if (e.exitCode == 0) return true;
    error =
        RunError{"Halted with exit code " + std::to_string(e.exitCode), e.pos, e.routine, false};
  } catch (const std::bad_alloc&) {
    error = RunError{"Out of memory", {}, 0, true};
  } catch (const std::length_error&) {
    error = RunError{"Out of memory", {}, 0, true};
  }
  return false;
}

bool Instance::RunMain(RunError& error) {
  return Guarded(error, [&] {
    Ctx c(program_.env_, globals_.data(), stack_, program_.env_.limits);
    c.instance = this;
    const Routine& main = *program_.main_;
    FrameGuard frame(c, main);
    RunRoutine(c, main, frame.cells, main.pos);
  });
}

bool Instance::Call(const Routine& r, std::vector<Value>& args, Value& result, RunError& error) {
  if (args.size() != r.sig.params.size()) {
    error = RunError{"Invalid number of parameters", r.pos, r.number, false};
    return false;
  }
  return Guarded(error, [&] {
    Ctx c(program_.env_, globals_.data(), stack_, program_.env_.limits);
    c.instance = this;
    c.routine = r.number;  // a failure on entry (arguments, call depth) is the routine's
    FrameGuard frame(c, r);
    for (std::size_t i = 0; i < args.size(); ++i) {
      const Param& p = r.sig.params[i];
      Value converted;
      try {
        converted = ForParameter(p.type, args[i]);
      } catch (const Error& e) {
        c.Fail(r.pos, e);
      }
      if (p.ByRef()) {
        // The converted value replaces the caller's argument and the cell refers to it, so writes
        // by the script show up in `args` afterwards. The vector must not be resized during the
        // run.
        args[i] = std::move(converted);
        frame.cells[i].SetRef(RefTarget{&args[i], nullptr});
      } else {
        frame.cells[i] = std::move(converted);
      }
    }
    RunRoutine(c, r, frame.cells, r.pos);
    // Moved out before the frame guard ends. A routine without a result slot leaves `result`
    // untouched.
    if (r.resultSlot >= 0) result = std::move(frame.cells[r.resultSlot]);
  });
}

bool ScriptMethod::Invoke(std::vector<Value>& args) const {
  // life_ is tested first, since run_ may no longer be usable once it has expired. Both cases
  // return false without calling onEventError.
  if (life_.expired() || run_->Halting()) return false;
  Value result;
  RunError error;
  if (run_->Call(routine_, args, result, error)) return true;
  const Environment& env = run_->program().Env();
  if (env.onEventError) env.onEventError(error);
  return false;
}

}  // namespace script
