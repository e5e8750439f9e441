// The built-in routines the compiler builds inline: Succ and Pred (in the argument's type), Sqr,
// Random and Randomize (the run's generator), FreeAndNil (a variable of any class) and Halt (ends
// the run at its position); and the arguments of open-array parameters.
#include <chrono>

#include "script/Nodes.h"
#include "script/Program.h"

namespace script {
namespace {

class SuccPredNode final : public Expr {
 public:
  SuccPredNode(ExprPtr e, std::int64_t step, Pos p)
      : Expr(e->type, p), e_(std::move(e)), step_(step) {}
  bool IsConst() const override { return e_->IsConst(); }
  std::int64_t Int(Ctx& c) override {
    // No range check, as compiled Pascal has none by default: integers wrap, an enumeration
    // steps past its last member.
    const auto v = static_cast<std::uint64_t>(e_->Int(c)) + static_cast<std::uint64_t>(step_);
    return Normalize(type->kind, static_cast<std::int64_t>(v));
  }

 private:
  ExprPtr e_;
  std::int64_t step_;
};

class SqrNode final : public Expr {
 public:
  SqrNode(ExprPtr e, const Type* t, Pos p) : Expr(t, p), e_(std::move(e)) {}
  bool IsConst() const override { return e_->IsConst(); }
  std::int64_t Int(Ctx& c) override {
    const auto v = static_cast<std::uint64_t>(e_->Int(c));
    return Normalize(type->kind, static_cast<std::int64_t>(v * v));  // wraps as 32-bit code does
  }
  double Real(Ctx& c) override {
    if (type->nat() == Nat::Int) return static_cast<double>(Int(c));
    const double v = e_->Real(c);
    return v * v;
  }

 private:
  ExprPtr e_;
};

// The library's generator: RandSeed * $08088405 + 1; Random(N) is the high half of N * RandSeed.
std::uint32_t NextSeed(Ctx& c, Pos p) {
  if (!c.instance) c.Fail(p, "Random is no constant");
  c.instance->randSeed = c.instance->randSeed * 0x08088405u + 1u;
  return c.instance->randSeed;
}

class RandomNode final : public Expr {
 public:
  RandomNode(ExprPtr range, Pos p)
      : Expr(range ? &Builtins().integer : &Builtins().real, p), range_(std::move(range)) {}
  std::int64_t Int(Ctx& c) override {
    const auto range = static_cast<std::uint32_t>(range_->Int(c));
    const std::uint64_t product = std::uint64_t{range} * NextSeed(c, pos);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(product >> 32));
  }
  double Real(Ctx& c) override {
    if (range_) return static_cast<double>(Int(c));
    return static_cast<double>(NextSeed(c, pos)) / 4294967296.0;
  }

 private:
  ExprPtr range_;
};

class RandomizeStmt final : public Stmt {
 public:
  explicit RandomizeStmt(Pos p) : Stmt(p) {}
  Flow Exec(Ctx& c) override {
    if (!c.instance) return Flow::Next;
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    c.instance->randSeed = static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
    return Flow::Next;
  }
};

class FreeAndNilStmt final : public Stmt {
 public:
  FreeAndNilStmt(ExprPtr place, Pos p) : Stmt(p), place_(std::move(place)) {}
  Flow Exec(Ctx& c) override {
    Value* cell = place_->Place(c);
    const std::shared_ptr<Object> object = cell->ObjShared();
    if (object && object->Freed()) c.Fail(pos, "Object was freed", ErrorClass::EAccessViolation);
    cell->SetObj(nullptr);  // nil first: what the freeing does cannot reach the object again
    if (object) object->Free();
    return Flow::Next;
  }

 private:
  ExprPtr place_;
};

class HaltStmt final : public Stmt {
 public:
  HaltStmt(ExprPtr code, Pos p) : Stmt(p), code_(std::move(code)) {}
  Flow Exec(Ctx& c) override { throw ScriptHalt{code_ ? code_->Int(c) : 0, pos, c.routine}; }

 private:
  ExprPtr code_;
};

// A dynamic array of n elements of `elem`, each set by store(i, cell); nil when n is 0.
template <typename Store>
void NewArray(Value& out, const Type* elem, std::size_t n, Store&& store) {
  if (n == 0) {
    out.SetArr(nullptr);
    return;
  }
  auto block = std::make_shared<Cells>();
  block->v.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    InitValue(elem, block->v[i]);
    store(i, block->v[i]);
  }
  out.SetArr(std::move(block));
}

// A block of its own for the callee, so that what the callee writes stays its own.
class ArrayCopyNode final : public Expr {
 public:
  ArrayCopyNode(ExprPtr array, const Type* t, Pos p) : Expr(t, p), array_(std::move(array)) {}
  void Eval(Ctx& c, Value& out) override {
    Value from;
    array_->Eval(c, from);
    const Cells* block = from.Block();
    NewArray(out, type->elem, block ? block->v.size() : 0,
             [&](std::size_t i, Value& cell) { AssignValue(type->elem, cell, block->v[i]); });
  }

 private:
  ExprPtr array_;
};

class ArrayOfNode final : public Expr {
 public:
  ArrayOfNode(ExprList elements, const Type* t, Pos p)
      : Expr(t, p), elements_(std::move(elements)) {}
  void Eval(Ctx& c, Value& out) override {
    NewArray(out, type->elem, elements_.size(),
             [&](std::size_t i, Value& cell) { StoreInto(c, *elements_[i], type->elem, cell); });
  }

 private:
  ExprList elements_;
};

}  // namespace

ExprPtr MakeSuccPred(ExprPtr ordinal, std::int64_t step, Pos p) {
  return std::make_unique<SuccPredNode>(std::move(ordinal), step, p);
}
ExprPtr MakeSqr(ExprPtr number, const Type* result, Pos p) {
  return std::make_unique<SqrNode>(std::move(number), result, p);
}
ExprPtr MakeRandom(ExprPtr range, Pos p) {
  return std::make_unique<RandomNode>(std::move(range), p);
}
StmtPtr MakeRandomize(Pos p) { return std::make_unique<RandomizeStmt>(p); }
StmtPtr MakeFreeAndNil(ExprPtr place, Pos p) {
  return std::make_unique<FreeAndNilStmt>(std::move(place), p);
}
StmtPtr MakeHalt(ExprPtr exitCode, Pos p) {
  return std::make_unique<HaltStmt>(std::move(exitCode), p);
}
ExprPtr MakeArrayCopy(ExprPtr array, const Type* openType, Pos p) {
  return std::make_unique<ArrayCopyNode>(std::move(array), openType, p);
}
ExprPtr MakeArrayOf(ExprList elements, const Type* openType, Pos p) {
  return std::make_unique<ArrayOfNode>(std::move(elements), openType, p);
}

}  // namespace script
