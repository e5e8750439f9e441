// The compiler's sets: set types, set constructors (typed by where they are used, or by their
// elements), the set operators and `in`.
#include <algorithm>

#include "script/Parser.h"

namespace script {
namespace {

const BuiltinTypes& B() { return Builtins(); }

// The largest enumeration a set can hold: one bit per member in the 256 of a byte set.
constexpr std::size_t kMaxSetMembers = kByteSetBytes * 8;
// Enumerations up to this size make a mask set (a 64-bit integer).
constexpr std::size_t kMaxMaskMembers = 64;

}  // namespace

// The literal stays untyped: it just holds its ranges until CoerceSetLiteral, MaterialiseSet or
// InOperation converts the bounds. A single element keeps a null `hi`, so `[1, 3..5]` is stored as
// {1, null} and {3, 5}. A comma right before the closing bracket is accepted, because the loop
// tests for the bracket again.
ExprPtr Parser::ParseSetConstructor() {
  const Pos p = Here();
  Expect(Tok::LBrack);
  std::vector<SetRange> ranges;
  int h = 0;
  while (tok_.kind != Tok::RBrack) {
    SetRange r;
    r.lo = ExpectOrdinal(ParseExpr());
    h = std::max(h, r.lo->height);
    if (Accept(Tok::DotDot)) {
      r.hi = ExpectOrdinal(ParseExpr());
      h = std::max(h, r.hi->height);
    }
    ranges.push_back(std::move(r));
    if (!Accept(Tok::Comma)) break;
  }
  Expect(Tok::RBrack);
  return Grown(MakeSetLiteral(std::move(ranges), p), h);
}

// A literal or a minus sign starts an inline range; anything else is read by ParseType. The bounds
// of an integer range are checked and then dropped, so `set of 1..10` gets the same type as `set
// of Byte`.
const Type* Parser::ParseSetType(Pos p) {
  Expect(Tok::Of);
  const Pos bp = Here();
  const Type* base = nullptr;
  if (tok_.kind == Tok::IntLit || tok_.kind == Tok::StrLit || tok_.kind == Tok::Minus) {
    const Type* t = nullptr;
    Value lo, hi;
    ConstExpr(&t, lo);
    Expect(Tok::DotDot);
    ConstExpr(&t, hi);
    if (t->IsInteger() && (lo.i < 0 || hi.i > 255)) Fail(bp, "Set base type out of range");
    base = t->IsInteger() ? &B().byte : t;
  } else {
    base = ParseType();
    if (base->IsInteger() && base->kind != Kind::Byte) Fail(bp, "Set base type out of range");
  }
  (void)p;
  return SetTypeFor(base, bp);
}

// Each enumeration gets one Type object, found again through setTypes_, so two separate
// declarations of a set of it share a pointer. 64 members still make a mask set, 65 make a byte
// set and 257 are refused.
const Type* Parser::SetTypeFor(const Type* element, Pos p) {
  if (element->kind == Kind::Char) return &B().charSet;
  if (element->IsInteger()) return &B().byteSet;
  if (element->kind != Kind::Enum) Fail(p, "Ordinal type required");
  if (element->members.size() > kMaxSetMembers) Fail(p, "Set base type out of range");
  auto found = setTypes_.find(element);
  if (found != setTypes_.end()) return found->second;
  Type* t = NewType(element->members.size() > kMaxMaskMembers ? Kind::ByteSet : Kind::Set,
                    "set of " + element->name);
  t->elem = element;
  setTypes_[element] = t;
  return t;
}

// `elem` is used without a null test, so callers deal with the elementless set type first:
// CoerceSetLiteral swaps it for the byte set, InOperation and include/exclude fail.
ExprPtr Parser::SetElement(ExprPtr e, const Type* setType, Pos p) {
  const Type* element = setType->elem;
  if (element->IsInteger()) {
    // Compared as it is: a value outside 0..255 is in no set (and is no member of one).
    if (!e->type->IsInteger()) {
      Fail(p, "Type mismatch: '" + e->type->name + "' where '" + element->name + "' is expected");
    }
    return Coerce(std::move(e), &B().int64, p);
  }
  return Coerce(std::move(e), element, p);
}

// Moves the ranges out of the literal, so the node is spent afterwards. The argument must be a set
// literal, since the result of SetLiteralRanges is dereferenced at once.
ExprPtr Parser::CoerceSetLiteral(ExprPtr literal, const Type* setType, Pos p) {
  std::vector<SetRange> ranges = std::move(*SetLiteralRanges(*literal));
  if (!setType->elem) setType = &B().byteSet;  // `[]` where any set will do
  int h = 0;
  for (auto& r : ranges) {
    for (ExprPtr* bound : {&r.lo, &r.hi}) {
      if (!*bound) continue;
      const Pos bp = (*bound)->pos;
      *bound = SetElement(std::move(*bound), setType, bp);
      if (setType->kind == Kind::ByteSet && (*bound)->IsConst()) {
        const std::int64_t v = EvalConstant(env_, **bound).i;
        if (v < 0 || v > 255) Fail(bp, "Constant expression violates subrange bounds");
      }
      h = std::max(h, (*bound)->height);
    }
  }
  ExprPtr ctor = MakeSetCtor(setType, std::move(ranges), p);
  // A constructor of constants is folded into one constant. Evaluation reports errors as script
  // exceptions, which have to become compile errors at `p`.
  if (ctor->IsConst()) {
    try {
      return MakeConst(setType, EvalConstant(env_, *ctor), p);
    } catch (const ScriptException& e) {
      Fail(p, e.message);
    }
  }
  return Grown(std::move(ctor), h);
}

// Types a literal that has no context to take a type from. The first element decides: `[1, 2]`
// becomes a byte set, and later elements must then convert to the same element type.
ExprPtr Parser::MaterialiseSet(ExprPtr e) {
  const std::vector<SetRange>& ranges = *SetLiteralRanges(*e);
  const Pos p = e->pos;
  if (ranges.empty()) return CoerceSetLiteral(std::move(e), &B().byteSet, p);
  const Type* first = ranges.front().lo->type;
  return CoerceSetLiteral(std::move(e), SetTypeFor(first, ranges.front().lo->pos), p);
}

// The operand with a known set type decides for the other. In `[1] + s` the left literal takes the
// type of `s`; in `s + [1]` the coercion of `r` does the reverse; in `[1] + [2]` the left is first
// typed from its own elements.
ExprPtr Parser::SetOperation(Tok op, ExprPtr l, ExprPtr r, Pos p) {
  const bool leftLiteral = SetLiteralRanges(*l) != nullptr;
  const bool rightLiteral = SetLiteralRanges(*r) != nullptr;
  if (leftLiteral && rightLiteral) {
    l = MaterialiseSet(std::move(l));
  } else if (leftLiteral) {
    if (!r->type->IsSet()) {
      Fail(p, "Type mismatch: 'set' " + TokName(op) + " '" + r->type->name + "'");
    }
    l = Coerce(std::move(l), r->type, p);
  }
  if (!l->type->IsSet()) {
    Fail(p, "Type mismatch: '" + l->type->name + "' " + TokName(op) + " '" + r->type->name + "'");
  }
  r = Coerce(std::move(r), l->type, p);
  // Read after the coercions, which may replace the nodes, and before the moves below give both
  // operands away.
  const int h = std::max(l->height, r->height);
  switch (op) {
    case Tok::Plus: return Grown(MakeSetBinary(BinOp::Add, std::move(l), std::move(r), p), h);
    case Tok::Minus: return Grown(MakeSetBinary(BinOp::Sub, std::move(l), std::move(r), p), h);
    case Tok::Star: return Grown(MakeSetBinary(BinOp::Mul, std::move(l), std::move(r), p), h);
    case Tok::Eq: return Grown(MakeSetCompare(CmpOp::Eq, std::move(l), std::move(r), p), h);
    case Tok::Ne: return Grown(MakeSetCompare(CmpOp::Ne, std::move(l), std::move(r), p), h);
    case Tok::Le: return Grown(MakeSetCompare(CmpOp::Le, std::move(l), std::move(r), p), h);
    default: return Grown(MakeSetCompare(CmpOp::Ge, std::move(l), std::move(r), p), h);
  }
}

// A literal on the right is never built into a set: the element is compared with its ranges, so `x
// in [1..1000]` is legal for an integer although 1000 fits no byte set.
ExprPtr Parser::InOperation(ExprPtr element, ExprPtr set, Pos p) {
  const Type* t = element->type;
  if (!t->IsOrdinal() || t->IsSet()) Fail(element->pos, "Ordinal type required");
  const int h = std::max(element->height, set->height);
  if (std::vector<SetRange>* ranges = SetLiteralRanges(*set)) {
    // Integers are compared at full width (a constant out of the element's range never matches).
    const Type* as = t->IsInteger() ? &B().int64 : t;
    element = Coerce(std::move(element), as, p);
    for (auto& r : *ranges) {
      for (ExprPtr* bound : {&r.lo, &r.hi}) {
        if (!*bound) continue;
        const Pos bp = (*bound)->pos;
        *bound = Coerce(std::move(*bound), as, bp);
      }
    }
    return Grown(MakeInList(std::move(element), std::move(*ranges), p), h);
  }
  if (!set->type->IsSet() || !set->type->elem) {
    Fail(p, "Type mismatch: 'in' needs a set, found '" + set->type->name + "'");
  }
  element = SetElement(std::move(element), set->type, p);
  return Grown(MakeInSet(std::move(element), std::move(set), p), h);
}

}  // namespace script
