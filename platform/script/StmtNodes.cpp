// Statement nodes. Control flow (break, continue, exit) travels as the answer of Exec; script
// exceptions as C++ exceptions, so `finally` and the frame guards run however a block ends.
#include "script/Nodes.h"

namespace script {
namespace {

class BlockStmt final : public Stmt {
 public:
  BlockStmt(std::vector<StmtPtr> list, Pos p) : Stmt(p), list_(std::move(list)) {}
  Flow Exec(Ctx& c) override {
    for (auto& s : list_) {
      // Each statement costs a step before it runs, reported at its own position, so code without
      // loops uses up the budget too.
      c.Tick(s->pos);
      const Flow f = s->Exec(c);
      // Anything but Next skips the rest of the block and travels up to the statement that handles
      // it, such as a loop for Break.
      if (f != Flow::Next) return f;
    }
    return Flow::Next;
  }

 private:
  std::vector<StmtPtr> list_;
};

// Assignments evaluate the value first and derive the target cell last, so a call in the value
// that resizes an array cannot leave the target pointing into freed memory.
template <Nat N>
class AssignStmt final : public Stmt {
 public:
  AssignStmt(ExprPtr place, ExprPtr value, Pos p)
      : Stmt(p), place_(std::move(place)), value_(std::move(value)) {}
  Flow Exec(Ctx& c) override {
    if constexpr (N == Nat::Int) {
      const std::int64_t v = value_->Int(c);
      place_->Place(c)->i = v;
    } else if constexpr (N == Nat::Real) {
      const double v = value_->Real(c);
      place_->Place(c)->d = v;
    } else if constexpr (N == Nat::Str) {
      std::string v = value_->Str(c);
      place_->Place(c)->s = std::move(v);
    } else {
      // The value is complete in a temporary before the target is looked up. An aggregate is then
      // copied by its type through AssignValue; any other value is moved in.
      Value v;
      value_->Eval(c, v);
      Value* dst = place_->Place(c);
      if (place_->type->IsAggregate()) {
        AssignValue(place_->type, *dst, v);
      } else {
        *dst = std::move(v);
      }
    }
    return Flow::Next;
  }

 private:
  ExprPtr place_, value_;
};

// s := s + a + b ...: appended in place (the tail calls no script routine). A tail of several
// parts is built whole before s changes, as a later part may read s (s := s + ' ' +
// IntToStr(Length(s)), s := s + s + s).
class AppendStmt final : public Stmt {
 public:
  AppendStmt(ExprPtr place, ExprList tail, Pos p)
      : Stmt(p), place_(std::move(place)), tail_(std::move(tail)) {}
  Flow Exec(Ctx& c) override {
    // A single part needs no separate buffer, as no later part can read s after it has changed.
    if (tail_.size() == 1) {
      Append(c, *tail_[0], [&]() -> std::string& { return place_->Place(c)->s; });
      return Flow::Next;
    }
    // With s = 'ab', s := s + s + s has the tail 'ab', 'ab'. It is built as 'abab' and gives
    // 'ababab'; appending part by part would read the grown s and give 'abababab'.
    std::string tail;
    for (auto& e : tail_) Append(c, *e, [&]() -> std::string& { return tail; });
    std::string& s = place_->Place(c)->s;
    // The checks inside Append saw only the tail's length, so the sum with s needs its own check
    // before s grows.
    c.CheckStringLength(s.size() + tail.size(), pos);
    s += tail;
    return Flow::Next;
  }

 private:
  // Evaluates the part, then appends it to the string `target()` answers (derived only then).
  template <typename Target>
  void Append(Ctx& c, Expr& e, Target&& target) const {
    // A Char is evaluated as an Int, so it is appended as one character and not through Str.
    if (e.type->kind == Kind::Char) {
      const char ch = static_cast<char>(e.Int(c));
      std::string& s = target();
      c.CheckStringLength(s.size() + 1, pos);
      s += ch;
    } else if (e.VarIdentity() >= 0) {
      // A part with a variable identity is read through a pointer, which saves a copy of the
      // string.
      const std::string* part = e.PeekStr(c);
      std::string& s = target();
      c.CheckStringLength(s.size() + part->size(), pos);
      s += *part;  // may be s itself: append copes with that
    } else {
      // Any other part is held in a local string, so its evaluation is over before the target is
      // looked up.
      const std::string part = e.Str(c);
      std::string& s = target();
      c.CheckStringLength(s.size() + part.size(), pos);
      s += part;
    }
  }
  ExprPtr place_;
  ExprList tail_;
};

class StrCharAssignStmt final : public Stmt {
 public:
  StrCharAssignStmt(ExprPtr str, ExprPtr index, ExprPtr ch, Pos p)
      : Stmt(p), str_(std::move(str)), index_(std::move(index)), ch_(std::move(ch)) {}
  // Index and character are evaluated before the string is located, and the range is checked last,
  // against the string's length at that moment. Script indexes start at 1: in a string of 3
  // characters index 3 writes s[2], while 0 and 4 raise ERangeError.
  Flow Exec(Ctx& c) override {
    const std::int64_t i = index_->Int(c);
    const char ch = static_cast<char>(ch_->Int(c));
    std::string& s = str_->Place(c)->s;
    if (i < 1 || static_cast<std::uint64_t>(i) > s.size()) {
      c.Fail(pos,
             "Out of range: index " + std::to_string(i) + " not in 1.." + std::to_string(s.size()),
             ErrorClass::ERangeError);
    }
    s[static_cast<std::size_t>(i - 1)] = ch;
    return Flow::Next;
  }

 private:
  ExprPtr str_, index_, ch_;
};

class ExprStmt final : public Stmt {
 public:
  // The position is read in the base initializer, before e is moved into e_.
  explicit ExprStmt(ExprPtr e) : Stmt(e->pos), e_(std::move(e)) {}
  Flow Exec(Ctx& c) override {
    // The result is dropped with this local, which also releases whatever it holds.
    Value ignored;
    e_->Eval(c, ignored);
    return Flow::Next;
  }

 private:
  ExprPtr e_;
};

class IfStmt final : public Stmt {
 public:
  IfStmt(ExprPtr cond, StmtPtr then, StmtPtr otherwise, Pos p)
      : Stmt(p), cond_(std::move(cond)), then_(std::move(then)), else_(std::move(otherwise)) {}
  Flow Exec(Ctx& c) override {
    // A missing branch counts as an empty statement and answers Next.
    if (cond_->Int(c)) return then_ ? then_->Exec(c) : Flow::Next;
    return else_ ? else_->Exec(c) : Flow::Next;
  }

 private:
  ExprPtr cond_;
  StmtPtr then_, else_;
};

class WhileStmt final : public Stmt {
 public:
  WhileStmt(ExprPtr cond, StmtPtr body, Pos p)
      : Stmt(p), cond_(std::move(cond)), body_(std::move(body)) {}
  Flow Exec(Ctx& c) override {
    while (cond_->Int(c)) {
      // Ticking inside the loop lets the step budget end even a loop without a body.
      c.Tick(pos);
      const Flow f = body_ ? body_->Exec(c) : Flow::Next;
      // Break ends here and becomes Next for the outside. Exit is passed on, as it concerns the
      // whole routine. Continue needs no test: it falls through to the next check of the
      // condition.
      if (f == Flow::Break) break;
      if (f == Flow::Exit) return f;
    }
    return Flow::Next;
  }

 private:
  ExprPtr cond_;
  StmtPtr body_;
};

class RepeatStmt final : public Stmt {
 public:
  RepeatStmt(StmtPtr body, ExprPtr cond, Pos p)
      : Stmt(p), body_(std::move(body)), cond_(std::move(cond)) {}
  // The body runs once before the condition is first read, and after Continue the condition is
  // still evaluated. The body is called without a null check, so there must be one.
  Flow Exec(Ctx& c) override {
    do {
      c.Tick(pos);
      const Flow f = body_->Exec(c);
      if (f == Flow::Break) break;
      if (f == Flow::Exit) return f;
    } while (!cond_->Int(c));
    return Flow::Next;
  }

 private:
  StmtPtr body_;
  ExprPtr cond_;
};

// The control variable is a frame or global cell: it stays put for the whole loop. The bounds
// are evaluated once; the loop counts on its own, whatever the body does to the variable.
class ForStmt final : public Stmt {
 public:
  ForStmt(ExprPtr var, ExprPtr from, ExprPtr to, bool down, StmtPtr body, Pos p)
      : Stmt(p),
        var_(std::move(var)),
        from_(std::move(from)),
        to_(std::move(to)),
        down_(down),
        body_(std::move(body)) {}
  Flow Exec(Ctx& c) override {
    const std::int64_t from = from_->Int(c);
    const std::int64_t to = to_->Int(c);
    // An empty range ends before the control variable is located or written, so the variable keeps
    // its old value.
    if (down_ ? from < to : from > to) return Flow::Next;
    Value* v = var_->Place(c);
    // The counter i is separate from the variable and is written to it at the start of each pass.
    // In a loop from 1 to 3, a body that sets the variable to 10 in the first pass still sees 2 in
    // the second.
    for (std::int64_t i = from;;) {
      v->i = i;
      c.Tick(pos);
      const Flow f = body_ ? body_->Exec(c) : Flow::Next;
      if (f == Flow::Break) break;
      if (f == Flow::Exit) return f;
      // The end is tested before stepping, so a bound at the limit of the 64-bit range cannot make
      // i overflow.
      if (i == to) break;
      i = down_ ? i - 1 : i + 1;
    }
    return Flow::Next;
  }

 private:
  ExprPtr var_, from_, to_;
  bool down_;
  StmtPtr body_;
};

class CaseStmt final : public Stmt {
 public:
  CaseStmt(ExprPtr selector, std::vector<CaseBranch> branches, StmtPtr otherwise, Pos p)
      : Stmt(p),
        selector_(std::move(selector)),
        branches_(std::move(branches)),
        else_(std::move(otherwise)) {}
  // The selector is evaluated once and the first range that holds it wins, bounds included. With
  // branches 1..5 and then 3, the value 3 runs the first one.
  Flow Exec(Ctx& c) override {
    const std::int64_t v = selector_->Int(c);
    for (auto& b : branches_) {
      for (const auto& [lo, hi] : b.ranges) {
        if (v >= lo && v <= hi) return b.body ? b.body->Exec(c) : Flow::Next;
      }
    }
    return else_ ? else_->Exec(c) : Flow::Next;
  }

 private:
  ExprPtr selector_;
  std::vector<CaseBranch> branches_;
  StmtPtr else_;
};

class TryExceptStmt final : public Stmt {
 public:
  TryExceptStmt(StmtPtr body, std::vector<ExceptHandler> handlers, StmtPtr otherwise, Pos p)
      : Stmt(p),
        body_(std::move(body)),
        handlers_(std::move(handlers)),
        else_(std::move(otherwise)) {}
  Flow Exec(Ctx& c) override {
    try {
      return body_ ? body_->Exec(c) : Flow::Next;
    } catch (const ScriptException& e) {
      for (auto& h : handlers_) {
        // Handlers are tried in order, so one for a base class hides later ones for its
        // descendants. A handler without a class takes any script exception, even one without an
        // object.
        if (h.cls && !(e.object && e.object->Class()->DescendsFrom(h.cls))) continue;
        // The handler's variable must be set before its body runs, as the body reads it from the
        // frame.
        if (h.slot >= 0) c.fp[h.slot].SetObj(e.object);
        return Handle(c, e, h.body.get());
      }
      // The else part applies only if the list starts with a handler that names a class. Otherwise
      // the same exception goes on outwards.
      if (!handlers_.empty() && handlers_.front().cls && else_) return Handle(c, e, else_.get());
      throw;
    }
  }

 private:
  // Keeps the exception on the handling list just while the body runs. The list holds a pointer to
  // the caught object, so the entry must go before the catch block ends; the guard removes it even
  // if the body throws.
  static Flow Handle(Ctx& c, const ScriptException& e, Stmt* body) {
    c.handling.push_back(&e);
    struct Pop {
      Ctx& c;
      ~Pop() { c.handling.pop_back(); }
    } pop{c};
    return body ? body->Exec(c) : Flow::Next;
  }
  StmtPtr body_;
  std::vector<ExceptHandler> handlers_;
  StmtPtr else_;
};

class TryFinallyStmt final : public Stmt {
 public:
  TryFinallyStmt(StmtPtr body, StmtPtr final, Pos p)
      : Stmt(p), body_(std::move(body)), final_(std::move(final)) {}
  Flow Exec(Ctx& c) override {
    Flow f;
    try {
      f = body_ ? body_->Exec(c) : Flow::Next;
    } catch (const ScriptHalt&) {
      throw;  // Halt ends the run at once
    } catch (...) {
      // The final block runs while the exception is pending. If it throws itself, the new
      // exception takes the place of the old one.
      if (final_) final_->Exec(c);
      throw;
    }
    // Without an exception, the final block's own flow wins over the body's. A body that ended
    // with Exit still exits if the final block answers Next.
    const Flow g = final_ ? final_->Exec(c) : Flow::Next;
    return g != Flow::Next ? g : f;
  }

 private:
  StmtPtr body_, final_;
};

class RaiseStmt final : public Stmt {
 public:
  RaiseStmt(ExprPtr e, Pos p) : Stmt(p), e_(std::move(e)) {}
  Flow Exec(Ctx& c) override {
    if (!e_) {
      if (c.handling.empty()) c.Fail(pos, "Re-raise outside of an exception handler");
      // A bare raise throws a copy of the innermost handled exception, so it keeps its first
      // position and routine and not those of this statement.
      throw ScriptException(*c.handling.back());
    }
    Value v;
    e_->Eval(c, v);
    auto obj = v.ObjShared();
    // The object is needed below for its class name, so nil is refused here as a run-time error of
    // its own.
    if (!obj) c.Fail(pos, "Nil object reference", ErrorClass::EAccessViolation);
    auto* ex = dynamic_cast<ExceptionObject*>(obj.get());
    // An object that is no ExceptionObject can be raised too; its class name then serves as the
    // message.
    throw ScriptException{obj, ex ? ex->message : obj->Class()->Name(), pos, c.routine};
  }

 private:
  ExprPtr e_;
};

// Does nothing but answer a fixed flow; the enclosing blocks and loops carry it out.
class FlowStmt final : public Stmt {
 public:
  FlowStmt(Flow f, Pos p) : Stmt(p), f_(f) {}
  Flow Exec(Ctx&) override { return f_; }

 private:
  Flow f_;
};

class IncDecStmt final : public Stmt {
 public:
  IncDecStmt(ExprPtr place, ExprPtr amount, bool dec, Pos p)
      : Stmt(p), place_(std::move(place)), amount_(std::move(amount)), dec_(dec) {}
  Flow Exec(Ctx& c) override {
    // A missing amount means 1. Unsigned arithmetic wraps where signed overflow would be
    // undefined, and negative amounts still work: adding -3 to 5 wraps round to 2. Normalize then
    // fits the result to the kind of the target.
    const auto a = static_cast<std::uint64_t>(amount_ ? amount_->Int(c) : 1);
    Value* v = place_->Place(c);
    const auto u = static_cast<std::uint64_t>(v->i);
    v->i = Normalize(place_->type->kind, static_cast<std::int64_t>(dec_ ? u - a : u + a));
    return Flow::Next;
  }

 private:
  ExprPtr place_, amount_;
  bool dec_;
};

class SetLengthStmt final : public Stmt {
 public:
  SetLengthStmt(ExprPtr place, ExprPtr length, Pos p)
      : Stmt(p), place_(std::move(place)), length_(std::move(length)) {}
  Flow Exec(Ctx& c) override {
    const std::int64_t n = length_->Int(c);
    const Type* t = place_->type;
    if (t->kind == Kind::String) {
      // The negative test must precede the cast, which would turn -1 into a huge length.
      if (n < 0) c.Fail(pos, "Invalid string length " + std::to_string(n), ErrorClass::ERangeError);
      c.CheckStringLength(static_cast<std::size_t>(n), pos);
      // New characters are zero bytes; a shorter length cuts off the end.
      place_->Place(c)->s.resize(static_cast<std::size_t>(n), '\0');
      return Flow::Next;
    }
    // Both the length's evaluation and its check come before the cell is located, so a refused
    // length leaves the array as it was.
    c.CheckArrayLength(n, pos);
    const auto size = static_cast<std::size_t>(n);
    Value* cell = place_->Place(c);
    if (size == 0) {
      // Length 0 is held as no block at all, and other holders of the old block keep it.
      cell->SetArr(nullptr);
      return Flow::Next;
    }
    std::shared_ptr<Cells> block = cell->BlockShared();
    const std::size_t old = block ? block->v.size() : 0;
    // The count of 2 is the cell and the local `block`.
    if (block && block.use_count() == 2) {  // only this cell refers to it: resize in place
      block->v.resize(size);
    } else {  // shared (or referred to by a var parameter): this variable gets its own copy
      auto fresh = std::make_shared<Cells>();
      fresh->v.resize(size);
      // Copies the elements that both lengths have: from 5 to 3 that is 3. Each is initialized by
      // its type before it is assigned, and the other holders keep the old block unchanged.
      for (std::size_t i = 0; i < old && i < size; ++i) {
        InitValue(t->elem, fresh->v[i]);
        AssignValue(t->elem, fresh->v[i], block->v[i]);
      }
      cell->SetArr(fresh);
      // From here on `block` is the array to complete, whichever way it was obtained.
      block = std::move(fresh);
    }
    // Only added elements are initialized: growing from 2 to 5 treats 2, 3 and 4, and shrinking
    // none.
    for (std::size_t i = old; i < size; ++i) InitValue(t->elem, block->v[i]);
    return Flow::Next;
  }

 private:
  ExprPtr place_, length_;
};

}  // namespace

StmtPtr MakeBlock(std::vector<StmtPtr> list, Pos p) {
  return std::make_unique<BlockStmt>(std::move(list), p);
}
StmtPtr MakeAssign(ExprPtr place, ExprPtr value, Pos p) {
  // The form of the value is chosen once, when the node is built, so running an assignment needs
  // no switch on the type.
  switch (place->type->nat()) {
    case Nat::Int:
      return std::make_unique<AssignStmt<Nat::Int>>(std::move(place), std::move(value), p);
    case Nat::Real:
      return std::make_unique<AssignStmt<Nat::Real>>(std::move(place), std::move(value), p);
    case Nat::Str:
      return std::make_unique<AssignStmt<Nat::Str>>(std::move(place), std::move(value), p);
    case Nat::Cell: break;
  }
  return std::make_unique<AssignStmt<Nat::Cell>>(std::move(place), std::move(value), p);
}
StmtPtr MakeAppend(ExprPtr place, ExprList tail, Pos p) {
  return std::make_unique<AppendStmt>(std::move(place), std::move(tail), p);
}
StmtPtr MakeStrCharAssign(ExprPtr str, ExprPtr index, ExprPtr ch, Pos p) {
  return std::make_unique<StrCharAssignStmt>(std::move(str), std::move(index), std::move(ch), p);
}
StmtPtr MakeExprStmt(ExprPtr e) { return std::make_unique<ExprStmt>(std::move(e)); }
StmtPtr MakeIf(ExprPtr cond, StmtPtr then, StmtPtr otherwise, Pos p) {
  return std::make_unique<IfStmt>(std::move(cond), std::move(then), std::move(otherwise), p);
}
StmtPtr MakeWhile(ExprPtr cond, StmtPtr body, Pos p) {
  return std::make_unique<WhileStmt>(std::move(cond), std::move(body), p);
}
StmtPtr MakeRepeat(StmtPtr body, ExprPtr cond, Pos p) {
  return std::make_unique<RepeatStmt>(std::move(body), std::move(cond), p);
}
StmtPtr MakeFor(ExprPtr var, ExprPtr from, ExprPtr to, bool down, StmtPtr body, Pos p) {
  return std::make_unique<ForStmt>(std::move(var), std::move(from), std::move(to), down,
                                   std::move(body), p);
}
StmtPtr MakeCase(ExprPtr selector, std::vector<CaseBranch> branches, StmtPtr otherwise, Pos p) {
  return std::make_unique<CaseStmt>(std::move(selector), std::move(branches), std::move(otherwise),
                                    p);
}
StmtPtr MakeTryExcept(StmtPtr body, std::vector<ExceptHandler> handlers, StmtPtr otherwise, Pos p) {
  return std::make_unique<TryExceptStmt>(std::move(body), std::move(handlers), std::move(otherwise),
                                         p);
}
StmtPtr MakeTryFinally(StmtPtr body, StmtPtr final, Pos p) {
  return std::make_unique<TryFinallyStmt>(std::move(body), std::move(final), p);
}
// A null exception makes the bare raise that repeats the one being handled.
StmtPtr MakeRaise(ExprPtr exception, Pos p) {
  return std::make_unique<RaiseStmt>(std::move(exception), p);
}
StmtPtr MakeFlow(Flow f, Pos p) { return std::make_unique<FlowStmt>(f, p); }
StmtPtr MakeIncDec(ExprPtr place, ExprPtr amount, bool dec, Pos p) {
  return std::make_unique<IncDecStmt>(std::move(place), std::move(amount), dec, p);
}
StmtPtr MakeSetLength(ExprPtr place, ExprPtr length, Pos p) {
  return std::make_unique<SetLengthStmt>(std::move(place), std::move(length), p);
}

}  // namespace script
