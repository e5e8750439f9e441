// Calls: script routines, host functions, methods and properties, the built-ins that work on
// several types, and constant evaluation.
#include <cmath>

#include "script/Nodes.h"
#include "script/Program.h"

namespace script {

// Reserves one cell per slot of the routine. The top is recorded before the push so that the
// destructor can return to it, also when an exception leaves the call.
FrameGuard::FrameGuard(Ctx& c, const Routine& r) : c_(c), mark_(c.stack.Top()), n_(r.slots.size()) {
  cells = c.stack.Push(n_);
}

FrameGuard::~FrameGuard() { c_.stack.PopTo(mark_, cells, n_); }

// Runs a routine on a frame the caller has already pushed and whose parameter cells are filled.
// The link is the frame handed to a nested routine so that it can reach its enclosing one; it is
// stored only if the routine has a slot for it.
void RunRoutine(Ctx& c, const Routine& r, Value* cells, Pos callPos, Value* link) {
  c.Tick(callPos);
  ++c.depth;
  // Puts back the caller's frame, routine number and depth on every way out, including a script
  // error thrown from the body.
  struct Restore {
    Ctx& c;
    Value* fp;
    int routine;
    ~Restore() {
      c.fp = fp;
      c.routine = routine;
      --c.depth;
    }
  } restore{c, c.fp, c.routine};
  // Comes after the guard is in place, so a failure here also undoes the depth count.
  c.CheckStack(callPos);
  // Parameters occupy the first slots and already hold the arguments; initializing them here would
  // wipe those out.
  for (std::size_t i = r.sig.params.size(); i < r.slots.size(); ++i) {
    InitValue(r.slots[i], cells[i]);
  }
  // Has to follow the loop, which would otherwise overwrite the link with an initial value.
  if (r.linkSlot >= 0) cells[r.linkSlot].SetRef(RefTarget{link, nullptr});
  // The frame changes only now. The arguments were evaluated before this call, while the caller's
  // frame was still current.
  c.fp = cells;
  c.routine = r.number;
  if (r.body) r.body->Exec(c);
}

namespace {

// Fills a callee's parameter cells: references for var parameters, copies otherwise.
void PassArguments(Ctx& c, const std::vector<Param>& params, ExprList& args, Value* cells) {
  // The argument count drives the loop, so there must be at least one parameter and one cell per
  // argument.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Param& p = params[i];
    if (p.ByRef()) {
      cells[i].SetRef(args[i]->PlaceRef(c));
    } else if (p.type->kind == Kind::ConstArray) {
      // An array constant has no declared element type to convert to, so it goes into the cell as
      // it is, without StoreInto.
      args[i]->Eval(c, cells[i]);
    } else {
      StoreInto(c, *args[i], p.type, cells[i]);
    }
  }
}

// Calls a script routine. Each evaluation gets a frame of its own, which is what lets a routine
// recurse through the same node. Int, Real and Str use the result slot directly, so they suit only
// routines with a result; Eval also accepts a negative slot and then leaves its output alone.
class ScriptCallNode final : public Expr {
 public:
  ScriptCallNode(const Routine* r, ExprList args, Pos p, std::vector<int> link)
      : Expr(r->sig.result ? r->sig.result : &Builtins().none, p),
        r_(r),
        args_(std::move(args)),
        link_(std::move(link)) {}
  std::int64_t Int(Ctx& c) override {
    FrameGuard f(c, *r_);
    Call(c, f.cells);
    return f.cells[r_->resultSlot].i;
  }
  double Real(Ctx& c) override {
    FrameGuard f(c, *r_);
    Call(c, f.cells);
    const Value& v = f.cells[r_->resultSlot];
    // The result sits in the field of its native kind, so an integer result of 3 is read from i
    // and widened to 3.0.
    return type->nat() == Nat::Int ? double(v.i) : v.d;
  }
  std::string Str(Ctx& c) override {
    FrameGuard f(c, *r_);
    Call(c, f.cells);
    // Moved out instead of copied: the frame is discarded as soon as this returns.
    return std::move(f.cells[r_->resultSlot].s);
  }
  void Eval(Ctx& c, Value& out) override {
    FrameGuard f(c, *r_);
    Call(c, f.cells);
    if (r_->resultSlot >= 0) out = std::move(f.cells[r_->resultSlot]);
  }

 private:
  void Call(Ctx& c, Value* cells) {
    // The callee's frame is already on the stack, but c.fp is still the caller's, so arguments see
    // the caller's variables and calls nested in them push their frames above this one.
    PassArguments(c, r_->sig.params, args_, cells);
    // A routine at level 1 has no enclosing frame and gets null. FrameAt runs before RunRoutine
    // switches c.fp, so the link is looked up from the caller's frame.
    RunRoutine(c, *r_, cells, pos, r_->level > 1 ? FrameAt(c, link_) : nullptr);
  }
  const Routine* r_;
  ExprList args_;
  std::vector<int> link_;
};

// Host calls: the argument cells are pushed on the frame stack; host errors become script
// run-time errors at the call.
class ArgCells {
 public:
  ArgCells(Ctx& c, std::size_t n) : c_(c), mark_(c.stack.Top()), n_(n), cells(c.stack.Push(n)) {}
  ~ArgCells() { c_.stack.PopTo(mark_, cells, n_); }
  ArgCells(const ArgCells&) = delete;
  ArgCells& operator=(const ArgCells&) = delete;

 private:
  Ctx& c_;
  ValueStack::Mark mark_;
  std::size_t n_;

 public:
  // Declared after mark_ on purpose: members are initialized in declaration order, and the mark
  // must be taken before the cells are pushed.
  Value* cells;
};

// An object without a class fails this test, whatever class is asked for.
bool OfClass(const Object& o, const HostClass* cls) {
  return o.Class() && o.Class()->DescendsFrom(cls);
}

std::string ClassNameOf(const Object& o) {
  return o.Class() ? o.Class()->Name() : std::string("routine");
}

// The object a member is called on, kept alive for the call. The member's code takes it for an
// object of its class; an object of another class under that class's name (an ancestor's
// constructor called on a descendant makes one) ends the script here instead of running the
// member on memory of another type.
std::shared_ptr<Object> SelfOf(Ctx& c, Expr* self, const HostClass* owner,
                               const std::string& member, Pos p, bool nilAllowed = false) {
  // No self expression means a plain function, which is no error; an expression that yields nil is
  // handled separately below.
  if (!self) return nullptr;
  Value v;
  self->Eval(c, v);
  auto o = v.ObjShared();
  if (!o) {
    if (!nilAllowed) c.Fail(p, "Nil object reference", ErrorClass::EAccessViolation);
    return o;
  }
  // Without an owner there is no class to compare with, and the check is skipped.
  if (owner && !OfClass(*o, owner)) {
    c.Fail(p,
           "Invalid class typecast: " + owner->Name() + "." + member + " called on a " +
               ClassNameOf(*o),
           ErrorClass::EInvalidCast);
  }
  return o;
}

// A host routine takes for granted that an object argument is of the parameter's class and that
// an enumeration value (or a set's member) is one of its type's; tables are indexed with them.
// A script reaches other values through typecasts (TMsgDlgType(9)) and inherited constructors.
void CheckHostValue(Ctx& c, const Type* t, const Value& v, Pos p) {
  switch (t->kind) {
    case Kind::Enum:
      // Ordinals run from 0 to OrdinalHigh, both included.
      if (v.i < 0 || v.i > OrdinalHigh(t)) {
        c.Fail(p, "Range check error: " + t->name + "(" + std::to_string(v.i) + ")",
               ErrorClass::ERangeError);
      }
      return;
    case Kind::Set: {
      const std::size_t members = t->elem ? t->elem->members.size() : 64;
      // Bit n stands for member n. With three members, 7 shifted right by 3 gives 0 and passes,
      // while 8 gives 1 and fails. A full 64 is excluded because shifting by the whole width is
      // undefined, and the unsigned cast keeps a set top bit from being copied down.
      if (members < 64 && (static_cast<std::uint64_t>(v.i) >> members) != 0) {
        c.Fail(p,
               "Range check error: " + t->name + " holds a value that is no " +
                   (t->elem ? t->elem->name : std::string("member")),
               ErrorClass::ERangeError);
      }
      return;
    }
    case Kind::Class:
      // A nil object passes; dealing with it is left to the host routine.
      if (const Object* o = v.Obj(); o && !OfClass(*o, t->cls)) {
        c.Fail(p,
               "Invalid class typecast: a " + ClassNameOf(*o) + " where a " + t->cls->Name() +
                   " is expected",
               ErrorClass::EInvalidCast);
      }
      return;
    default: return;
  }
}

// A cell may hold a reference for a var parameter, so the check goes through Target() to reach the
// value itself.
void CheckHostArguments(Ctx& c, const std::vector<Param>& params, Value* cells, std::size_t n,
                        Pos p) {
  for (std::size_t i = 0; i < n; ++i) CheckHostValue(c, params[i].type, *cells[i].Target(), p);
}

// The common last step of host functions, property access and outside-library routines. It expects
// the cells to be filled and, where needed, checked by its callers.
void CallNative(Ctx& c, const NativeFn& fn, Object* self, Value* cells, std::size_t n,
                Value& result, Pos p) {
  // Tested here and not when self was evaluated, because evaluating the arguments in between may
  // have freed the object.
  if (self && self->Freed()) c.Fail(p, "Object was freed", ErrorClass::EAccessViolation);
  NativeArgs a(c, cells, n, self, result);
  // Halt in an event routine the call raised ends this run too, whatever the call answers.
  try {
    fn(a);
  } catch (const Error& e) {
    // A pending halt comes first; otherwise the run would go on to report the error instead of
    // ending.
    if (c.instance) c.instance->EndIfHalting();
    // Gives the host's error the position of the script call. Exceptions of other types pass
    // through unchanged.
    c.Fail(p, e);
  }
  if (c.instance) c.instance->EndIfHalting();
}

// Calls a host function or method in a fixed order: the object, the arguments, their checks, then
// the call. The arguments are checked only after all are in place, so the host code never starts
// with a partly checked list.
class NativeCallNode final : public CellExpr {
 public:
  NativeCallNode(const HostFunction* f, ExprPtr self, ExprList args, Pos p)
      : CellExpr(f->sig.result ? f->sig.result : &Builtins().none, p),
        f_(f),
        self_(std::move(self)),
        args_(std::move(args)) {}
  void Eval(Ctx& c, Value& result) override {
    auto self = SelfOf(c, self_.get(), f_->owner, f_->name, pos, f_->nilSelfAllowed);
    // Reached with nil only when the function allows it. The arguments are then not evaluated and
    // the result is left as it was.
    if (self_ && !self) return;  // Free on nil
    ArgCells args(c, args_.size());
    PassArguments(c, f_->sig.params, args_, args.cells);
    CheckHostArguments(c, f_->sig.params, args.cells, args_.size(), pos);
    CallNative(c, f_->fn, self.get(), args.cells, args_.size(), result, pos);
  }

 private:
  const HostFunction* f_;
  ExprPtr self_;
  ExprList args_;
};

// An outside-library routine, bound at its first call (a failure to bind is a run-time error at
// the call, tried again at the next one). Var parameters and string variables are passed as
// references, so that what the routine writes reaches the script's variables.
class ExternalCallNode final : public CellExpr {
 public:
  ExternalCallNode(const Routine* r, ExprList args, std::vector<bool> byRef, Pos p)
      : CellExpr(r->sig.result ? r->sig.result : &Builtins().none, p),
        r_(r),
        args_(std::move(args)),
        byRef_(std::move(byRef)) {}
  void Eval(Ctx& c, Value& result) override {
    ArgCells args(c, args_.size());
    for (std::size_t i = 0; i < args_.size(); ++i) {
      // The flags decide here instead of the parameter declarations, which is why PassArguments
      // isn't used.
      if (byRef_[i]) {
        args.cells[i].SetRef(args_[i]->PlaceRef(c));
      } else {
        StoreInto(c, *args_[i], r_->sig.params[i].type, args.cells[i]);
      }
    }
    // The binding is kept in the routine, not in this node, so other calls of the same routine
    // reuse it.
    if (!r_->bound) {
      if (!c.env.externalBinder) c.Fail(pos, "Outside-library routines are not available");
      try {
        r_->bound = c.env.externalBinder(*r_->external);
      } catch (const Error& e) {
        c.Fail(pos, e);
      }
    }
    CallNative(c, r_->bound, nullptr, args.cells, args_.size(), result, pos);
  }

 private:
  const Routine* r_;
  ExprList args_;
  std::vector<bool> byRef_;
};

// Reads a property by calling its getter with the index values as arguments. A nil object is an
// error here, since SelfOf isn't told to allow it.
class PropertyGetNode final : public CellExpr {
 public:
  PropertyGetNode(const HostProperty* prop, ExprPtr self, ExprList index, Pos p)
      : CellExpr(prop->type, p), prop_(prop), self_(std::move(self)), index_(std::move(index)) {}
  void Eval(Ctx& c, Value& out) override {
    auto self = SelfOf(c, self_.get(), prop_->owner, prop_->name, pos);
    ArgCells args(c, index_.size());
    PassArguments(c, prop_->index, index_, args.cells);
    CheckHostArguments(c, prop_->index, args.cells, index_.size(), pos);
    CallNative(c, prop_->get, self.get(), args.cells, index_.size(), out, pos);
  }

 private:
  const HostProperty* prop_;
  ExprPtr self_;
  ExprList index_;
};

// Builds a new block at each evaluation, so an array passed to one call isn't shared with the
// next. Elements keep their own types, and one array may mix them.
class ConstArrayNode final : public Expr {
 public:
  ConstArrayNode(ExprList elements, Pos p)
      : Expr(&Builtins().constArray, p), elements_(std::move(elements)) {}
  void Eval(Ctx& c, Value& out) override {
    auto block = std::make_shared<Cells>();
    block->v.resize(elements_.size());
    for (std::size_t i = 0; i < elements_.size(); ++i) elements_[i]->Eval(c, block->v[i]);
    out.SetArr(std::move(block));
  }

 private:
  ExprList elements_;
};

// Evaluates the built-ins Abs, Length, High, Low and Assigned. Int does the work for all of them;
// Real steps in only for Abs of a real and otherwise converts what Int returns.
class MagicNode final : public Expr {
 public:
  MagicNode(Magic m, ExprPtr arg, const Type* t, Pos p) : Expr(t, p), m_(m), arg_(std::move(arg)) {}
  std::int64_t Int(Ctx& c) override {
    const Type* at = arg_->type;
    switch (m_) {
      case Magic::Abs: {
        const std::int64_t v = arg_->Int(c);
        // Negating as unsigned avoids signed overflow for the smallest value, which comes back
        // unchanged. For -5 the subtraction wraps round to 5.
        return Normalize(type->kind,
                         v < 0 ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(v)) : v);
      }
      case Magic::Length:
      case Magic::High:
      case Magic::Low: break;
      default: {  // Assigned
        Value v;
        arg_->Eval(c, v);
        // True for a heap value other than a string whose pointer is set.
        return v.IsHeap() && v.tag() != Tag::Str && v.p != nullptr;
      }
    }
    // The bounds are part of the type, so the argument isn't evaluated: for array[3..7] Low is 3
    // and High is 7.
    if (at->kind == Kind::StaticArray) {
      return m_ == Magic::Length ? at->Count() : m_ == Magic::High ? at->high : at->low;
    }
    std::int64_t length;
    if (at->kind == Kind::String) {
      // Strings count from 1, so High equals Length and both fall through to the size: 3 for
      // "abc".
      if (m_ == Magic::Low) return 1;
      // A variable's text can be measured in place; Str would return a copy just to be counted.
      if (arg_->VarIdentity() >= 0) {
        length = static_cast<std::int64_t>(arg_->PeekStr(c)->size());
      } else {
        length = static_cast<std::int64_t>(arg_->Str(c).size());
      }
      return length;
    }
    if (m_ == Magic::Low) return 0;
    Value v;
    arg_->Eval(c, v);
    // A value without a block counts as empty: Length is 0 and High is -1, so a loop from Low to
    // High doesn't run.
    length = v.Block() ? static_cast<std::int64_t>(v.Block()->v.size()) : 0;
    return m_ == Magic::High ? length - 1 : length;
  }
  double Real(Ctx& c) override {
    if (m_ == Magic::Abs && type->kind == Kind::Real) return std::fabs(arg_->Real(c));
    return static_cast<double>(Int(c));
  }

 private:
  Magic m_;
  ExprPtr arg_;
};

}  // namespace

ExprPtr MakeScriptCall(const Routine* r, ExprList args, Pos p, std::vector<int> link) {
  return std::make_unique<ScriptCallNode>(r, std::move(args), p, std::move(link));
}
// The flags must have one entry per argument, because the node indexes them by argument number.
ExprPtr MakeExternalCall(const Routine* r, ExprList args, std::vector<bool> byRef, Pos p) {
  return std::make_unique<ExternalCallNode>(r, std::move(args), std::move(byRef), p);
}
ExprPtr MakeNativeCall(const HostFunction* f, ExprPtr self, ExprList args, Pos p) {
  return std::make_unique<NativeCallNode>(f, std::move(self), std::move(args), p);
}
ExprPtr MakePropertyGet(const HostProperty* prop, ExprPtr self, ExprList index, Pos p) {
  return std::make_unique<PropertyGetNode>(prop, std::move(self), std::move(index), p);
}
ExprPtr MakeConstArray(ExprList elements, Pos p) {
  return std::make_unique<ConstArrayNode>(std::move(elements), p);
}
ExprPtr MakeMagic(Magic m, ExprPtr arg, const Type* result, Pos p) {
  return std::make_unique<MagicNode>(m, std::move(arg), result, p);
}

// ---- property assignment (a statement, but built like the calls above)

namespace {

// Assigns a property by calling its setter with the index values first and the new value last.
// With two indexes, cells 0 and 1 hold them and cell 2 holds the value.
class PropertySetStmt final : public Stmt {
 public:
  PropertySetStmt(const HostProperty* prop, ExprPtr self, ExprList index, ExprPtr value, Pos p)
      : Stmt(p),
        prop_(prop),
        self_(std::move(self)),
        index_(std::move(index)),
        value_(std::move(value)) {}
  Flow Exec(Ctx& c) override {
    auto self = SelfOf(c, self_.get(), prop_->owner, prop_->name, pos);
    const std::size_t n = index_.size();
    ArgCells args(c, n + 1);
    PassArguments(c, prop_->index, index_, args.cells);
    // The value is evaluated after the object and the indexes, and is converted to the property's
    // type before it is checked.
    StoreInto(c, *value_, prop_->type, args.cells[n]);
    CheckHostArguments(c, prop_->index, args.cells, n, pos);
    // Checked separately because the index parameters don't describe the value's cell.
    CheckHostValue(c, prop_->type, args.cells[n], pos);
    // CallNative needs a place for a result; whatever a setter leaves there is dropped.
    Value ignored;
    CallNative(c, prop_->set, self.get(), args.cells, n + 1, ignored, pos);
    return Flow::Next;
  }

 private:
  const HostProperty* prop_;
  ExprPtr self_;
  ExprList index_;
  ExprPtr value_;
};

}  // namespace

StmtPtr MakePropertySet(const HostProperty* prop, ExprPtr self, ExprList index, ExprPtr value,
                        Pos p) {
  return std::make_unique<PropertySetStmt>(prop, std::move(self), std::move(index),
                                           std::move(value), p);
}

// Evaluates an expression outside a running program, on a stack of its own and under the
// environment's limits. An error while evaluating is passed on to the caller.
Value EvalConstant(const Environment& env, Expr& e) {
  ValueStack stack;
  Ctx c(env, nullptr, stack, env.limits);
  Value v;
  e.Eval(c, v);
  return v;
}

}  // namespace script
