// The compiler's expressions: operators with their typing rules, conversions, constants.
#include <algorithm>
#include <limits>

#include "script/Parser.h"

namespace script {
namespace {

// Parses expressions by precedence and builds typed nodes as it goes. ParseExpr takes at most one
// relational operator over ParseSimple (plus, minus, or, xor), which loops over ParseTerm
// (multiplication, shifts, as), which loops over ParseFactor. They share the current token tok_,
// and each leaves it just past what it read. Once both operands exist, Binary or Relational picks
// the node from the operand types, and Coerce inserts the conversions. Grown records the height of
// nearly every node built here, so the limit on tree depth holds across all these steps.
const BuiltinTypes& B() { return Builtins(); }

// Char counts too, so joining two characters with + makes a string rather than a type error.
bool IsStringish(const Type* t) { return t->kind == Kind::String || t->kind == Kind::Char; }
bool IsNumeric(const Type* t) { return t->IsInteger() || t->kind == Kind::Real; }
// What may travel in a Variant.
bool IsScalar(const Type* t) {
  // The Set kind is excluded by name because IsOrdinal alone does not rule it out; Coerce and
  // ExpectOrdinal do the same.
  return (t->IsOrdinal() && t->kind != Kind::Set) || t->kind == Kind::Real ||
         t->kind == Kind::String || t->kind == Kind::Variant;
}
bool IsReference(const Type* t) {
  return t->kind == Kind::Class || t->kind == Kind::Nil || t->kind == Kind::DynArray ||
         t->kind == Kind::Event;
}

// The type of integer arithmetic on two integer operands.
const Type* ArithType(const Type* a, const Type* b) {
  // The order matters: Int64 wins over everything. Cardinal stays Cardinal beside Cardinal, Byte
  // or Word, but goes to Int64 beside a signed type, since neither 32-bit range holds both.
  // Everything else becomes Integer, so Byte 200 + Byte 100 is typed wide enough for 300.
  if (a->kind == Kind::Int64 || b->kind == Kind::Int64) return &B().int64;
  const bool au = a->kind == Kind::Cardinal, bu = b->kind == Kind::Cardinal;
  if (au || bu) {
    const Type* other = au ? b : a;
    if (other->kind == Kind::Cardinal || other->kind == Kind::Byte || other->kind == Kind::Word) {
      return &B().cardinal;
    }
    return &B().int64;
  }
  return &B().integer;
}

BinOp ToBinOp(Tok t) {
  switch (t) {
    case Tok::Plus: return BinOp::Add;
    case Tok::Minus: return BinOp::Sub;
    case Tok::Star: return BinOp::Mul;
    case Tok::Slash: return BinOp::Div;
    case Tok::Div: return BinOp::IntDiv;
    case Tok::Mod: return BinOp::Mod;
    case Tok::And: return BinOp::And;
    case Tok::Or: return BinOp::Or;
    case Tok::Xor: return BinOp::Xor;
    case Tok::Shl: return BinOp::Shl;
    // Any token not listed ends up as a right shift, so callers must pass arithmetic, logic or
    // shift operators only.
    default: return BinOp::Shr;
  }
}

CmpOp ToCmpOp(Tok t) {
  switch (t) {
    case Tok::Eq: return CmpOp::Eq;
    case Tok::Ne: return CmpOp::Ne;
    case Tok::Lt: return CmpOp::Lt;
    case Tok::Gt: return CmpOp::Gt;
    case Tok::Le: return CmpOp::Le;
    // Stands for >=. In and Is must be dealt with before this call, or they would turn into >= as
    // well.
    default: return CmpOp::Ge;
  }
}

bool IsRelational(Tok t) {
  return t == Tok::Eq || t == Tok::Ne || t == Tok::Lt || t == Tok::Gt || t == Tok::Le ||
         t == Tok::Ge || t == Tok::In || t == Tok::Is;
}

}  // namespace

// Reads the class name to the right of is or as. A nil operand is accepted as well as an object. A
// bad name is reported at the name itself, a bad operand at the operator.
const Type* Parser::ClassOperand(const Expr& object, const char* op, Pos p) {
  const Token name = ExpectIdent();
  const Type* t = NamedType(name);
  if (t->kind != Kind::Class) Fail(Pos{name.row, name.col}, "Class type required");
  if (object.type->kind != Kind::Class && object.type->kind != Kind::Nil) {
    Fail(p, std::string("Type mismatch: '") + op + "' needs an object");
  }
  return t;
}

// Limits tree height, which DepthGuard cannot do alone: a chain such as a - b - c is built by a
// loop without recursion, yet the tree gets deeper with each operator. Every caller must pass the
// height of the tallest child.
ExprPtr Parser::Grown(ExprPtr node, int childHeight) {
  node->height = childHeight + 1;
  if (node->height > kMaxNesting) Fail(node->pos, "Expression too complex");
  return node;
}

ExprPtr Parser::ExpectOrdinal(ExprPtr e) {
  if (!e->type->IsOrdinal() || e->type->kind == Kind::Set) Fail(e->pos, "Ordinal type required");
  return e;
}

// Converts e to the type `to`, or fails at p. Types are compared by address, so an identical type
// costs no node. The special cases run before the general ones, and whatever no rule accepts falls
// to the mismatch at the end; that includes Real to Integer and one enumeration to another.
ExprPtr Parser::Coerce(ExprPtr e, const Type* to, Pos p) {
  const Type* from = e->type;
  if (from == to) return e;
  // Read now, because e has been moved away by the time Grown needs its height.
  const int h = e->height;
  auto mismatch = [&]() -> ExprPtr {
    Fail(p, "Type mismatch: '" + from->name + "' where '" + to->name + "' is expected");
  };
  if (from->kind == Kind::Void) Fail(p, "Expression expected, but procedure call found");
  // A set literal takes its type from the destination, so it must be caught before the rule for
  // typed sets, which demands equal element types.
  if (SetLiteralRanges(*e)) {
    if (!to->IsSet()) return mismatch();
    return CoerceSetLiteral(std::move(e), to, p);
  }
  if (from->IsSet() && to->IsSet()) {
    if (from->kind != to->kind || from->elem != to->elem) return mismatch();
    return Grown(MakeRetype(std::move(e), to), h);
  }
  if (to->kind == Kind::Variant) {
    if (!IsScalar(from)) return mismatch();
    return Grown(MakeToVariant(std::move(e)), h);
  }
  // A Variant destination has already been handled, so this only unpacks to ordinals, reals and
  // strings.
  if (from->kind == Kind::Variant) {
    if (to->IsOrdinal() || to->kind == Kind::Real || to->kind == Kind::String) {
      if (to->kind == Kind::Set) return mismatch();
      return Grown(MakeFromVariant(std::move(e), to), h);
    }
    return mismatch();
  }
  // If the source range lies inside the target range, only the type label changes: Byte to
  // Integer. Otherwise the value may not fit and a normalizing node is needed: Integer to Byte, or
  // Cardinal to Integer, whose upper bound is lower.
  if (from->IsInteger() && to->IsInteger()) {
    if (OrdinalLow(from) >= OrdinalLow(to) && OrdinalHigh(from) <= OrdinalHigh(to)) {
      return Grown(MakeRetype(std::move(e), to), h);
    }
    return Grown(MakeNormalize(std::move(e), to), h);
  }
  // Reached when two distinct type objects share one of these kinds; the identity test at the top
  // did not see them as equal.
  if (from->kind == to->kind && (to->kind == Kind::Boolean || to->kind == Kind::Char ||
                                 to->kind == Kind::Real || to->kind == Kind::String)) {
    return Grown(MakeRetype(std::move(e), to), h);
  }
  if (from->IsInteger() && to->kind == Kind::Real) return Grown(MakeIntToReal(std::move(e)), h);
  if (from->kind == Kind::Char && to->kind == Kind::String) {
    return Grown(MakeCharToStr(std::move(e)), h);
  }
  if (from->kind == Kind::Event && to->kind == Kind::Event &&
      SignaturesMatch(*from->event, *to->event)) {
    return Grown(MakeRetype(std::move(e), to), h);
  }
  // Nil has no type of its own to keep, so it is replaced by a constant holding the destination's
  // initial value. This is a new leaf, hence no Grown.
  if (from->kind == Kind::Nil &&
      (to->kind == Kind::Class || to->kind == Kind::DynArray || to->kind == Kind::Event)) {
    Value v;
    InitValue(to, v);
    return MakeConst(to, std::move(v), e->pos);
  }
  // Only towards an ancestor. Going down to a descendant needs an explicit as.
  if (from->kind == Kind::Class && to->kind == Kind::Class && from->cls->DescendsFrom(to->cls)) {
    return Grown(MakeRetype(std::move(e), to), h);
  }
  if (from->kind == Kind::DynArray && to->kind == Kind::DynArray && from->elem == to->elem) {
    return Grown(MakeRetype(std::move(e), to), h);
  }
  return mismatch();
}

// With concatParts given, a bare string concatenation comes back as null and its parts are left in
// that list; the caller must test for this. Without it the result is never null. A second
// relational operator is not consumed here.
ExprPtr Parser::ParseExpr(ExprList* concatParts) {
  ExprPtr l = ParseSimple(concatParts);
  if (IsRelational(tok_.kind)) {
    const Pos p = Here();
    // The comparison needs a single operand, so the waiting parts are joined after all. The list
    // is then emptied, as the caller now gets a node instead.
    if (!l) {
      l = Concat(std::move(*concatParts), p);
      concatParts->clear();
    }
    const Tok op = tok_.kind;
    Advance();
    // The right side of is names a class and is not an expression, so it must be read before
    // ParseSimple could take it.
    if (op == Tok::Is) {
      const Type* t = ClassOperand(*l, "is", p);
      const int h = l->height;
      return Grown(MakeIs(std::move(l), t->cls, p), h);
    }
    ExprPtr r = ParseSimple(nullptr);
    l = Relational(op, std::move(l), std::move(r), p);
  }
  return l;
}

// Gathers a run of string additions into one flat list instead of nesting them: s + 'a' + 'b'
// gives three parts and a single Concat node. The parts can also be handed to the caller unjoined.
ExprPtr Parser::ParseSimple(ExprList* concatParts) {
  const Pos start = Here();
  ExprPtr l = ParseTerm();
  ExprList parts;  // a string concatenation in progress
  while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus || tok_.kind == Tok::Or ||
         tok_.kind == Tok::Xor) {
    const Tok op = tok_.kind;
    const Pos p = Here();
    Advance();
    ExprPtr r = ParseTerm();
    // `l` is read only while parts is empty, that is before it moved into parts.
    // NOLINTNEXTLINE(bugprone-use-after-move)
    if (op == Tok::Plus && IsStringish(r->type) && (!parts.empty() || IsStringish(l->type))) {
      if (parts.empty()) parts.push_back(std::move(l));
      parts.push_back(std::move(r));
      continue;
    }
    // An operand or operator that is not part of the run ends it. In s + t + v with v a Variant, s
    // and t are joined first and the result becomes the left operand of Binary.
    if (!parts.empty()) l = Concat(std::move(parts), start);
    parts.clear();
    l = Binary(op, std::move(l), std::move(r), p);
  }
  if (parts.empty()) return l;
  if (concatParts) {
    *concatParts = std::move(parts);
    return nullptr;
  }
  return Concat(std::move(parts), start);
}

ExprPtr Parser::ParseTerm() {
  ExprPtr l = ParseFactor();
  while (tok_.kind == Tok::Star || tok_.kind == Tok::Slash || tok_.kind == Tok::Div ||
         tok_.kind == Tok::Mod || tok_.kind == Tok::And || tok_.kind == Tok::Shl ||
         tok_.kind == Tok::Shr || tok_.kind == Tok::As) {
    const Tok op = tok_.kind;
    const Pos p = Here();
    Advance();
    if (op == Tok::As) {  // checked when it runs: "Invalid class typecast"
      // As with is, a class name follows, so no factor is parsed. The loop goes on afterwards,
      // which lets further operators apply to the cast.
      const Type* t = ClassOperand(*l, "as", p);
      const int h = l->height;
      l = Grown(MakeClassCast(std::move(l), t), h);
      continue;
    }
    ExprPtr r = ParseFactor();
    l = Binary(op, std::move(l), std::move(r), p);
  }
  return l;
}

ExprPtr Parser::ParseFactor() {
  // Counts the recursion through nested parentheses and repeated prefix operators, so it has to
  // stand before any of the calls below.
  DepthGuard guard(*this, Here());
  const Pos p = Here();
  switch (tok_.kind) {
    case Tok::IntLit: {
      const std::int64_t v = tok_.ival;
      Advance();
      // 2147483647 is still an Integer, 2147483648 an Int64. The minus sign is a separate
      // operator, so -2147483648 also starts from an Int64 literal.
      const bool fits = v <= std::numeric_limits<std::int32_t>::max();
      return MakeConst(fits ? &B().integer : &B().int64, Value::Int(v), p);
    }
    case Tok::RealLit: {
      const double v = tok_.rval;
      Advance();
      return MakeConst(&B().real, Value::Real(v), p);
    }
    case Tok::StrLit: {
      std::string text = tok_.text;
      Advance();
      Desig d;
      // One character makes a Char, any other length, including none, a String. The cast to
      // unsigned char keeps codes above 127 positive: byte E9 gives 233, not -23.
      if (text.size() == 1) {
        d.expr = MakeConst(&B().chr, Value::Int(static_cast<unsigned char>(text[0])), p);
      } else {
        d.expr = MakeConst(&B().string, Value::Str(std::move(text)), p);
      }
      if (tok_.kind != Tok::LBrack) return std::move(d.expr);
      Members(d);  // 'abc'[i]
      return Rvalue(std::move(d), p);
    }
    case Tok::Nil: {
      Advance();
      Value v;
      v.SetObj(nullptr);
      return MakeConst(&B().nil, std::move(v), p);
    }
    case Tok::LParen: {
      // The parenthesis is not consumed here; ParseDesignator starts on it.
      ExprPtr e = Rvalue(ParseDesignator(), p);
      if (e->type->kind == Kind::Void) Fail(p, "Expression expected, but procedure call found");
      return e;
    }
    case Tok::Not: {
      Advance();
      // The operand is a factor, so not binds tighter than any binary operator: `not a and b`
      // means `(not a) and b`.
      ExprPtr e = ParseFactor();
      const Type* t = e->type;
      const int h = e->height;
      if (t->kind == Kind::Boolean || t->kind == Kind::Variant) {
        return Grown(MakeNot(std::move(e), p), h);
      }
      if (t->IsInteger()) {
        // Byte and Word are widened to Integer before their bits are flipped. The extra level in h
        // + 1 covers the conversion node.
        const Type* wide = ArithType(t, t);
        return Grown(MakeNot(Coerce(std::move(e), wide, p), p), h + 1);
      }
      Fail(p, "Type mismatch: 'not' needs a Boolean or integer");
    }
    case Tok::Minus:
    case Tok::Plus: {
      const bool minus = tok_.kind == Tok::Minus;
      Advance();
      ExprPtr e = ParseFactor();
      const Type* t = e->type;
      const int h = e->height;
      if (!IsNumeric(t) && t->kind != Kind::Variant) Fail(p, "Type mismatch: number expected");
      // A unary plus leaves no node; it has only checked that the operand is a number or a
      // Variant.
      if (!minus) return e;
      if (t->IsInteger()) {
        return Grown(MakeNegate(Coerce(std::move(e), ArithType(t, t), p), p), h + 1);
      }
      return Grown(MakeNegate(std::move(e), p), h);
    }
    case Tok::Ident: {
      ExprPtr e = Rvalue(ParseDesignator(), p);
      if (e->type->kind == Kind::Void) Fail(p, "Expression expected, but procedure call found");
      return e;
    }
    case Tok::LBrack: return ParseSetConstructor();
    default: Unexpected("Expression");
  }
}

// However many parts there are, they add one level above the tallest. The heights must be read
// before the parts are moved.
ExprPtr Parser::Concat(ExprList parts, Pos p) {
  int h = 0;
  for (auto& e : parts) h = std::max(h, e->height);
  return Grown(MakeConcat(std::move(parts), p), h);
}

// Sets are sorted out first, then Variants, so the switch deals only with the remaining plain
// types.
ExprPtr Parser::Binary(Tok op, ExprPtr l, ExprPtr r, Pos p) {
  const Type* a = l->type;
  const Type* b = r->type;
  // One level is kept for a conversion that Coerce may place on an operand, and Grown adds the
  // node itself: operands of height 1 give h = 2 and a node of height 3.
  const int h = std::max(l->height, r->height) + 1;
  auto mismatch = [&]() -> ExprPtr {
    Fail(p, "Type mismatch: '" + a->name + "' " + TokName(op) + " '" + b->name + "'");
  };
  if (a->IsSet() || b->IsSet()) {
    if (op != Tok::Plus && op != Tok::Minus && op != Tok::Star) return mismatch();
    return SetOperation(op, std::move(l), std::move(r), p);
  }
  if (a->kind == Kind::Variant || b->kind == Kind::Variant) {
    // Tested before Coerce so that the error names both types and the operator.
    if (!IsScalar(a) || !IsScalar(b)) return mismatch();
    return Grown(MakeVariantBinary(ToBinOp(op), Coerce(std::move(l), &B().variant, p),
                                   Coerce(std::move(r), &B().variant, p), p),
                 h);
  }
  switch (op) {
    case Tok::Plus:
    case Tok::Minus:
    case Tok::Star:
      if (a->IsInteger() && b->IsInteger()) {
        return Grown(MakeIntBinary(ToBinOp(op), std::move(l), std::move(r), ArithType(a, b), p), h);
      }
      // A mix such as 2 + 0.5 drops into the real case. Slash starts there, so 1 / 2 is real
      // division even with two integers.
      [[fallthrough]];
    case Tok::Slash:
      if (!IsNumeric(a) || !IsNumeric(b)) return mismatch();
      return Grown(MakeRealBinary(ToBinOp(op), Coerce(std::move(l), &B().real, p),
                                  Coerce(std::move(r), &B().real, p), p),
                   h);
    case Tok::Div:
    case Tok::Mod:
      if (!a->IsInteger() || !b->IsInteger()) return mismatch();
      return Grown(MakeIntBinary(ToBinOp(op), std::move(l), std::move(r), ArithType(a, b), p), h);
    case Tok::And:
    case Tok::Or:
    case Tok::Xor:
      if (a->kind == Kind::Boolean && b->kind == Kind::Boolean) {
        return Grown(MakeLogic(ToBinOp(op), std::move(l), std::move(r), p), h);
      }
      if (a->IsInteger() && b->IsInteger()) {
        return Grown(MakeIntBinary(ToBinOp(op), std::move(l), std::move(r), ArithType(a, b), p), h);
      }
      return mismatch();
    default:  // shl, shr
      if (!a->IsInteger() || !b->IsInteger()) return mismatch();
      // The left operand alone decides the type: Byte shl Int64 gives Integer, because the count
      // does not widen the value.
      return Grown(MakeIntBinary(ToBinOp(op), std::move(l), std::move(r), ArithType(a, a), p), h);
  }
}

ExprPtr Parser::Relational(Tok op, ExprPtr l, ExprPtr r, Pos p) {
  // Must come first, as ToCmpOp has no entry for In.
  if (op == Tok::In) return InOperation(std::move(l), std::move(r), p);
  const Type* a = l->type;
  const Type* b = r->type;
  const int h = std::max(l->height, r->height) + 1;
  const CmpOp cmp = ToCmpOp(op);
  if (a->IsSet() || b->IsSet()) {
    // Sets can be compared with =, <>, <= and >=, but have no strict order here.
    if (cmp == CmpOp::Lt || cmp == CmpOp::Gt) {
      Fail(p, "Type mismatch: '" + a->name + "' " + TokName(op) + " '" + b->name + "'");
    }
    return SetOperation(op, std::move(l), std::move(r), p);
  }
  if (a->kind == Kind::Variant || b->kind == Kind::Variant) {
    if (!IsScalar(a) || !IsScalar(b)) Fail(p, "Type mismatch");
    return Grown(MakeVariantCompare(cmp, Coerce(std::move(l), &B().variant, p),
                                    Coerce(std::move(r), &B().variant, p), p),
                 h);
  }
  // Integers may be of different types, but enumerations must be the very same type. Two Chars are
  // compared as ordinals here and so never reach the string rule below.
  const bool sameOrdinal =
      (a->IsInteger() && b->IsInteger()) ||
      (a->kind == b->kind && (a->kind == Kind::Boolean || a->kind == Kind::Char)) ||
      (a->kind == Kind::Enum && a == b);
  if (sameOrdinal) return Grown(MakeCompare(cmp, CmpKind::Int, std::move(l), std::move(r), p), h);
  if (IsNumeric(a) && IsNumeric(b)) {
    return Grown(MakeCompare(cmp, CmpKind::Real, Coerce(std::move(l), &B().real, p),
                             Coerce(std::move(r), &B().real, p), p),
                 h);
  }
  if (IsStringish(a) && IsStringish(b)) {
    return Grown(MakeCompare(cmp, CmpKind::Str, Coerce(std::move(l), &B().string, p),
                             Coerce(std::move(r), &B().string, p), p),
                 h);
  }
  // References know only equality. Classes must be related in one direction or the other, arrays
  // need the same element type, and an event can be compared with nil but not with another event.
  if (IsReference(a) && IsReference(b) && (cmp == CmpOp::Eq || cmp == CmpOp::Ne)) {
    const bool compatible =
        a->kind == Kind::Nil || b->kind == Kind::Nil ||
        (a->kind == Kind::Class && b->kind == Kind::Class &&
         (a->cls->DescendsFrom(b->cls) || b->cls->DescendsFrom(a->cls))) ||
        (a->kind == Kind::DynArray && b->kind == Kind::DynArray && a->elem == b->elem);
    if (compatible) return Grown(MakeCompare(cmp, CmpKind::Ref, std::move(l), std::move(r), p), h);
  }
  Fail(p, "Type mismatch: '" + a->name + "' " + TokName(op) + " '" + b->name + "'");
}

}  // namespace script
