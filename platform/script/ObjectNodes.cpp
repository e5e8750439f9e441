// Nodes of objects beyond the host's typed classes: `is`, script routines held by events, and the
// members of Variants that hold objects reached by name at run time.
#include "script/LateBound.h"
#include "script/Nodes.h"
#include "script/Program.h"

namespace script {
namespace {

// Overrides only Int, the evaluation form of its Boolean type. The answer is false for nil and for
// an object that has no class.
class IsNode final : public Expr {
 public:
  IsNode(ExprPtr e, const HostClass* cls, Pos p)
      : Expr(&Builtins().boolean, p), e_(std::move(e)), cls_(cls) {}
  std::int64_t Int(Ctx& c) override {
    Value v;
    e_->Eval(c, v);
    const Object* o = v.Obj();
    return o && o->Class() && o->Class()->DescendsFrom(cls_);
  }

 private:
  ExprPtr e_;
  const HostClass* cls_;
};

// Makes a new ScriptMethod at each evaluation, tied to the running instance as well as to the
// routine. Evaluation without a run has no instance and must fail before the pointer is followed.
class RoutineRefNode final : public Expr {
 public:
  RoutineRefNode(const Routine* r, const Type* t, Pos p) : Expr(t, p), r_(r) {}
  void Eval(Ctx& c, Value& out) override {
    if (!c.instance) c.Fail(pos, "A routine is no constant");
    out.SetObj(std::make_shared<ScriptMethod>(*c.instance, *r_));
  }

 private:
  const Routine* r_;
};

// Shared path of late-bound gets, calls and assignments. The target is evaluated first, then the
// arguments from left to right, then the assigned value. The check for an object comes after that,
// so the arguments' side effects happen even when the call then fails.
Value LateInvoke(Ctx& c, Expr& self, const std::string& name, LateBound::Mode mode, ExprList& args,
                 Expr* value, Pos pos) {
  Value target;
  self.Eval(c, target);
  // One extra cell at the end takes the assigned value: v.Item['k'] := x passes two values, 'k'
  // and then x.
  std::vector<Value> values(args.size() + (value ? 1 : 0));
  for (std::size_t i = 0; i < args.size(); ++i) args[i]->Eval(c, values[i]);
  if (value) value->Eval(c, values.back());
  // Shares ownership of the object until Invoke has returned, even if the called code drops other
  // references to it. A null pointer or an object of another kind makes the cast give null.
  const std::shared_ptr<Object> keep = target.ObjShared();
  auto* object = dynamic_cast<LateBound*>(keep.get());
  if (!object) {
    c.Fail(pos, "Invalid variant operation: the Variant holds no automation object",
           ErrorClass::EVariantError);
  }
  // Errors from the object are passed on through Fail with this node's position, which ties them
  // to the place of the call in the script. Exceptions of other types pass through unchanged.
  try {
    return object->Invoke(name, mode, values);
  } catch (const Error& e) {
    c.Fail(pos, e);
  }
}

// Serves both Get and Call. The mode also sets the node's type: a Variant for Get, none for Call,
// which stands as a statement.
class LateNode final : public Expr {
 public:
  LateNode(ExprPtr self, std::string name, ExprList args, LateBound::Mode mode, Pos p)
      : Expr(mode == LateBound::Mode::Get ? &Builtins().variant : &Builtins().none, p),
        self_(std::move(self)),
        name_(std::move(name)),
        args_(std::move(args)),
        mode_(mode) {}
  void Eval(Ctx& c, Value& out) override {
    out = LateInvoke(c, *self_, name_, mode_, args_, nullptr, pos);
  }

 private:
  ExprPtr self_;
  std::string name_;
  ExprList args_;
  LateBound::Mode mode_;
};

// An assignment yields no value, so the result of the Put is dropped and execution goes on with
// the next statement.
class LateSetStmt final : public Stmt {
 public:
  LateSetStmt(ExprPtr self, std::string name, ExprList args, ExprPtr value, Pos p)
      : Stmt(p),
        self_(std::move(self)),
        name_(std::move(name)),
        args_(std::move(args)),
        value_(std::move(value)) {}
  Flow Exec(Ctx& c) override {
    LateInvoke(c, *self_, name_, LateBound::Mode::Put, args_, value_.get(), pos);
    return Flow::Next;
  }

 private:
  ExprPtr self_;
  std::string name_;
  ExprList args_;
  ExprPtr value_;
};

}  // namespace

ExprPtr MakeIs(ExprPtr object, const HostClass* cls, Pos p) {
  return std::make_unique<IsNode>(std::move(object), cls, p);
}
ExprPtr MakeRoutineRef(const Routine* r, const Type* eventType, Pos p) {
  return std::make_unique<RoutineRefNode>(r, eventType, p);
}
ExprPtr MakeLateGet(ExprPtr self, std::string name, ExprList args, Pos p) {
  return std::make_unique<LateNode>(std::move(self), std::move(name), std::move(args),
                                    LateBound::Mode::Get, p);
}
ExprPtr MakeLateCall(ExprPtr self, std::string name, ExprList args, Pos p) {
  return std::make_unique<LateNode>(std::move(self), std::move(name), std::move(args),
                                    LateBound::Mode::Call, p);
}
StmtPtr MakeLateSet(ExprPtr self, std::string name, ExprList args, ExprPtr value, Pos p) {
  return std::make_unique<LateSetStmt>(std::move(self), std::move(name), std::move(args),
                                       std::move(value), p);
}

}  // namespace script
