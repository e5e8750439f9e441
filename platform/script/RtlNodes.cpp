// The built-in routines the compiler builds inline: Succ and Pred (in the argument's type), Sqr,
// Random and Randomize (the run's generator), FreeAndNil (a variable of any class), Halt (ends
// the run at its position) and Val (a variable of any number type); Copy of a dynamic array and
// the arguments of open-array parameters.
#include <algorithm>
#include <chrono>

#include "script/Convert.h"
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

class MaxMinNode final : public Expr {
 public:
  MaxMinNode(bool max, ExprPtr a, ExprPtr b, Pos p)
      : Expr(a->type, p), max_(max), a_(std::move(a)), b_(std::move(b)) {}
  bool IsConst() const override { return a_->IsConst() && b_->IsConst(); }
  std::int64_t Int(Ctx& c) override {
    const std::int64_t a = a_->Int(c);
    const std::int64_t b = b_->Int(c);
    return (max_ ? a < b : b < a) ? b : a;
  }
  double Real(Ctx& c) override {
    if (type->nat() == Nat::Int) return static_cast<double>(Int(c));
    const double a = a_->Real(c);
    const double b = b_->Real(c);
    return (max_ ? a < b : b < a) ? b : a;
  }

 private:
  bool max_;
  ExprPtr a_, b_;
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

class ValStmt final : public Stmt {
 public:
  ValStmt(ExprPtr text, ExprPtr number, ExprPtr code, Pos p)
      : Stmt(p), text_(std::move(text)), number_(std::move(number)), code_(std::move(code)) {}
  Flow Exec(Ctx& c) override {
    const std::string text = text_->Str(c);
    const Kind kind = number_->type->kind;
    std::int64_t code;
    if (kind == Kind::Real) {
      const auto v = ValReal(text);
      number_->Place(c)->d = v.value;
      code = v.code;
    } else {
      const auto v = ValInteger(text, kind == Kind::Int64 ? 64 : 32);
      number_->Place(c)->i = Normalize(kind, v.value);
      code = v.code;
    }
    code_->Place(c)->i = Normalize(code_->type->kind, code);
    return Flow::Next;
  }

 private:
  ExprPtr text_, number_, code_;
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

// A block of its own (for a callee, so that what it writes stays its own; or Copy's result). Copy
// clamps as the library does: a negative index shortens the count by as much and starts at 0, an
// index past the end gives nothing, the count stops at the end.
class ArrayCopyNode final : public Expr {
 public:
  ArrayCopyNode(ExprPtr array, const Type* t, Pos p, ExprPtr index, ExprPtr count)
      : Expr(t, p), array_(std::move(array)), index_(std::move(index)), count_(std::move(count)) {}
  void Eval(Ctx& c, Value& out) override {
    Value from;
    array_->Eval(c, from);
    const Cells* block = from.Block();
    const std::int64_t length = block ? static_cast<std::int64_t>(block->v.size()) : 0;
    std::int64_t index = index_ ? index_->Int(c) : 0;
    std::int64_t count = count_ ? count_->Int(c) : length;
    if (index < 0) {
      if (__builtin_add_overflow(count, index, &count)) count = -1;  // both far below 0
      index = 0;
    }
    index = std::min(index, length);
    count = std::clamp<std::int64_t>(count, 0, length - index);
    NewArray(out, type->elem, static_cast<std::size_t>(count), [&](std::size_t i, Value& cell) {
      AssignValue(type->elem, cell, block->v[static_cast<std::size_t>(index) + i]);
    });
  }

 private:
  ExprPtr array_, index_, count_;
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
ExprPtr MakeMaxMin(bool max, ExprPtr a, ExprPtr b, Pos p) {
  return std::make_unique<MaxMinNode>(max, std::move(a), std::move(b), p);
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
StmtPtr MakeVal(ExprPtr text, ExprPtr number, ExprPtr code, Pos p) {
  return std::make_unique<ValStmt>(std::move(text), std::move(number), std::move(code), p);
}
ExprPtr MakeArrayCopy(ExprPtr array, const Type* type, Pos p, ExprPtr index, ExprPtr count) {
  return std::make_unique<ArrayCopyNode>(std::move(array), type, p, std::move(index),
                                         std::move(count));
}
ExprPtr MakeArrayOf(ExprList elements, const Type* openType, Pos p) {
  return std::make_unique<ArrayOfNode>(std::move(elements), openType, p);
}

}  // namespace script
