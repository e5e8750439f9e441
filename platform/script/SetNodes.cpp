// Set nodes. A set of an enumeration of at most 64 members is a bit mask (its Int form); a set of
// Char, Byte or a larger enumeration is 32 bytes of bits held as a string (its Str form).
#include "script/Nodes.h"

namespace script {
namespace {

bool Wide(const Type* t) { return t->kind == Kind::ByteSet; }

// Writes one bit of a wide set. Element 10 is in byte 10 >> 3 = 1 under mask 1 << (10 & 7) = 4. An
// element outside the 32 bytes is ignored, so it never indexes past the string.
void SetBit(std::string& bits, std::int64_t n, bool on) {
  if (n < 0 || n >= std::int64_t{kByteSetBytes} * 8) return;
  const auto mask = static_cast<char>(1u << (n & 7));
  char& byte = bits[static_cast<std::size_t>(n >> 3)];
  byte = static_cast<char>(on ? (byte | mask) : (byte & ~mask));
}

// Uses the same layout as SetBit. An element that the set cannot hold is simply not a member.
bool TestBit(const std::string& bits, std::int64_t n) {
  if (n < 0 || n >= std::int64_t{kByteSetBytes} * 8) return false;
  return (static_cast<unsigned char>(bits[static_cast<std::size_t>(n >> 3)]) >> (n & 7)) & 1;
}

// The range test comes first because a shift by a negative count or by 64 and more is undefined.
// The answer 0 is neutral for callers: it adds nothing, removes nothing and matches nothing.
std::int64_t MaskBit(std::int64_t n) { return n >= 0 && n < 64 ? std::int64_t{1} << n : 0; }

// Each range's bounds, evaluated in order; a range whose low bound exceeds its high one is empty.
template <typename Add>
void ForEachRange(Ctx& c, std::vector<SetRange>& ranges, Add&& add) {
  for (auto& r : ranges) {
    const std::int64_t lo = r.lo->Int(c);
    // A single element has no high bound and becomes a range of one: 5 is passed on as 5..5.
    const std::int64_t hi = r.hi ? r.hi->Int(c) : lo;
    add(lo, hi);
  }
}

// Only carries the ranges of a literal whose set type is not settled; it has no Int or Str of its
// own. The ranges are public so that SetLiteralRanges can hand them out.
class SetLiteralNode final : public Expr {
 public:
  SetLiteralNode(std::vector<SetRange> ranges, Pos p)
      : Expr(&Builtins().setLiteral, p), ranges(std::move(ranges)) {}
  std::vector<SetRange> ranges;
};

class SetCtorNode final : public Expr {
 public:
  SetCtorNode(const Type* t, std::vector<SetRange> ranges, Pos p)
      : Expr(t, p), ranges_(std::move(ranges)) {}
  // Constant only if both bounds of each range are; an empty constructor is constant too.
  bool IsConst() const override {
    for (const auto& r : ranges_) {
      if (!r.lo->IsConst() || (r.hi && !r.hi->IsConst())) return false;
    }
    return true;
  }
  std::int64_t Int(Ctx& c) override {
    std::int64_t mask = 0;
    ForEachRange(c, ranges_, [&](std::int64_t lo, std::int64_t hi) {
      // Clamping both ends keeps the loop to 64 passes at most, however far apart the bounds are.
      // The range -5..3 sets bits 0 to 3, which gives the mask 15.
      for (std::int64_t n = std::max<std::int64_t>(lo, 0); n <= hi && n < 64; ++n)
        mask |= MaskBit(n);
    });
    return mask;
  }
  std::string Str(Ctx& c) override {
    std::string bits(kByteSetBytes, '\0');
    ForEachRange(c, ranges_, [&](std::int64_t lo, std::int64_t hi) {
      // The same clamping for the wide form, here to elements 0 to 255.
      for (std::int64_t n = std::max<std::int64_t>(lo, 0); n <= hi && n < 256; ++n) {
        SetBit(bits, n, true);
      }
    });
    return bits;
  }

 private:
  std::vector<SetRange> ranges_;
};

class SetBinaryNode final : public Expr {
 public:
  // The base class is initialized before l_ takes over l, so l->type can still be read here. The
  // result has the left operand's type.
  SetBinaryNode(BinOp op, ExprPtr l, ExprPtr r, Pos p)
      : Expr(l->type, p), op_(op), l_(std::move(l)), r_(std::move(r)) {}
  bool IsConst() const override { return l_->IsConst() && r_->IsConst(); }
  std::int64_t Int(Ctx& c) override {
    // The left value is stored first so that the operands are evaluated from left to right; as two
    // arguments of one call their order would be unspecified.
    const std::int64_t a = l_->Int(c);
    return Apply(a, r_->Int(c));
  }
  std::string Str(Ctx& c) override {
    std::string a = l_->Str(c);
    const std::string b = r_->Str(c);
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
      // The bytes are widened as unsigned, so the operation works on the values 0 to 255 and the
      // result fits a byte again.
      a[i] = static_cast<char>(
          Apply(static_cast<unsigned char>(a[i]), static_cast<unsigned char>(b[i])));
    }
    return a;
  }

 private:
  // Serves whole masks and single bytes alike, as each bit stands alone. Any operator but Add and
  // Sub is an intersection. Taking 2 from the set of 1, 2 and 3 is 14 & ~4 = 10, the set of 1 and
  // 3.
  std::int64_t Apply(std::int64_t a, std::int64_t b) const {
    switch (op_) {
      case BinOp::Add: return a | b;
      case BinOp::Sub: return a & ~b;
      default: return a & b;
    }
  }
  BinOp op_;
  ExprPtr l_, r_;
};

class SetCompareNode final : public Expr {
 public:
  SetCompareNode(CmpOp op, ExprPtr l, ExprPtr r, Pos p)
      : Expr(&Builtins().boolean, p), op_(op), l_(std::move(l)), r_(std::move(r)) {}
  bool IsConst() const override { return l_->IsConst() && r_->IsConst(); }
  std::int64_t Int(Ctx& c) override {
    bool equal = true, subset = true, superset = true;  // l = r, l <= r, l >= r
    // Folds one pair of masks or bytes into the three answers; one failing pair makes an answer
    // false for good. For a = 6 (1, 2) and b = 14 (1, 2, 3), a & ~b is 0 and b & ~a is 8, so only
    // subset stays true.
    auto take = [&](std::int64_t a, std::int64_t b) {
      equal &= a == b;
      subset &= (a & ~b) == 0;
      superset &= (b & ~a) == 0;
    };
    if (Wide(l_->type)) {
      const std::string a = l_->Str(c);
      const std::string b = r_->Str(c);
      for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        take(static_cast<unsigned char>(a[i]), static_cast<unsigned char>(b[i]));
      }
    } else {
      const std::int64_t a = l_->Int(c);
      take(a, r_->Int(c));
    }
    switch (op_) {
      case CmpOp::Eq: return equal;
      case CmpOp::Ne: return !equal;
      case CmpOp::Le: return subset;
      default: return superset;
    }
  }

 private:
  CmpOp op_;
  ExprPtr l_, r_;
};

class InSetNode final : public Expr {
 public:
  InSetNode(ExprPtr element, ExprPtr set, Pos p)
      : Expr(&Builtins().boolean, p), e_(std::move(element)), set_(std::move(set)) {}
  bool IsConst() const override { return e_->IsConst() && set_->IsConst(); }
  std::int64_t Int(Ctx& c) override {
    // The element is evaluated before the set, in both forms.
    const std::int64_t n = e_->Int(c);
    if (Wide(set_->type)) return TestBit(set_->Str(c), n);
    return (set_->Int(c) & MaskBit(n)) != 0;
  }

 private:
  ExprPtr e_, set_;
};

class InListNode final : public Expr {
 public:
  InListNode(ExprPtr element, std::vector<SetRange> ranges, Pos p)
      : Expr(&Builtins().boolean, p), e_(std::move(element)), ranges_(std::move(ranges)) {}
  // Tests the ranges without building a set, so elements are not bound to 0..255. It stops at the
  // first match: the bounds of later ranges are then not evaluated, and a high bound is evaluated
  // only when n has reached the low one.
  std::int64_t Int(Ctx& c) override {
    const std::int64_t n = e_->Int(c);
    for (auto& r : ranges_) {
      const std::int64_t lo = r.lo->Int(c);
      if (r.hi ? (n >= lo && n <= r.hi->Int(c)) : n == lo) return 1;
    }
    return 0;
  }

 private:
  ExprPtr e_;
  std::vector<SetRange> ranges_;
};

class IncludeExcludeStmt final : public Stmt {
 public:
  IncludeExcludeStmt(ExprPtr set, ExprPtr element, bool exclude, Pos p)
      : Stmt(p), set_(std::move(set)), e_(std::move(element)), exclude_(exclude) {}
  Flow Exec(Ctx& c) override {
    // The element comes first and the cell last, so a call in the element cannot leave the cell
    // pointer stale.
    const std::int64_t n = e_->Int(c);
    Value* cell = set_->Place(c);
    if (Wide(set_->type)) {
      SetBit(cell->s, n, !exclude_);
    } else {
      // For an element outside 0..63 MaskBit gives 0 and both forms leave the set as it was.
      cell->i = exclude_ ? (cell->i & ~MaskBit(n)) : (cell->i | MaskBit(n));
    }
    return Flow::Next;
  }

 private:
  ExprPtr set_, e_;
  bool exclude_;
};

}  // namespace

ExprPtr MakeSetLiteral(std::vector<SetRange> ranges, Pos p) {
  return std::make_unique<SetLiteralNode>(std::move(ranges), p);
}
// Answers nullptr for any other kind of node. The pointer refers into the node, so it is valid
// only while the node lives, and changes made through it change the literal.
std::vector<SetRange>* SetLiteralRanges(Expr& e) {
  auto* literal = dynamic_cast<SetLiteralNode*>(&e);
  return literal ? &literal->ranges : nullptr;
}
ExprPtr MakeSetCtor(const Type* setType, std::vector<SetRange> ranges, Pos p) {
  return std::make_unique<SetCtorNode>(setType, std::move(ranges), p);
}
ExprPtr MakeSetBinary(BinOp op, ExprPtr l, ExprPtr r, Pos p) {
  return std::make_unique<SetBinaryNode>(op, std::move(l), std::move(r), p);
}
ExprPtr MakeSetCompare(CmpOp op, ExprPtr l, ExprPtr r, Pos p) {
  return std::make_unique<SetCompareNode>(op, std::move(l), std::move(r), p);
}
ExprPtr MakeInSet(ExprPtr element, ExprPtr set, Pos p) {
  return std::make_unique<InSetNode>(std::move(element), std::move(set), p);
}
ExprPtr MakeInList(ExprPtr element, std::vector<SetRange> ranges, Pos p) {
  return std::make_unique<InListNode>(std::move(element), std::move(ranges), p);
}
StmtPtr MakeIncludeExclude(ExprPtr set, ExprPtr element, bool exclude, Pos p) {
  return std::make_unique<IncludeExcludeStmt>(std::move(set), std::move(element), exclude, p);
}

}  // namespace script
