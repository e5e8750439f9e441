// Expression nodes: constants, variables and their parts, operators and conversions.
#include <cstring>
#include <stdexcept>

#include "script/Convert.h"
#include "script/Nodes.h"

namespace script {

// ---- the base: each form derived from the node's own one

namespace {
// Evaluates the expressions of a compiled script as a tree of nodes, each asked for its value in
// one of several forms: integer, double, string, whole cell, or the address of a cell. A node's
// static type decides which form is native, and the base classes derive other forms from it or
// throw a logic_error when a caller asks for one that does not fit. Parent nodes pull values from
// their operands through the run's context, which holds the current frame and the globals, and
// failures go out through its Fail with the node's position. The Make functions at the end are the
// way in: they choose the node class and take ownership of the operands.
[[noreturn]] void WrongForm() { throw std::logic_error("expression evaluated in a wrong form"); }
}  // namespace

std::int64_t Expr::Int(Ctx&) { WrongForm(); }
// An integer-typed node answers here by widening its Int, so real arithmetic can take integer
// operands directly. A node of real type has to override this, or the call ends in WrongForm.
double Expr::Real(Ctx& c) {
  if (type->nat() == Nat::Int) return static_cast<double>(Int(c));
  WrongForm();
}
std::string Expr::Str(Ctx&) { WrongForm(); }
// Fills a cell from the form that is native to the type, so a node of integer, real or string type
// need not write its own Eval. Nodes whose type is held as a cell, variants for instance, must
// override it.
void Expr::Eval(Ctx& c, Value& out) {
  switch (type->nat()) {
    case Nat::Int:
      // Booleans travel as integers but get their own tag in a cell. VariantArith and NotNode look
      // at that tag to choose logical over bitwise operations.
      if (type->kind == Kind::Boolean) {
        out.SetBool(Int(c) != 0);
      } else {
        out.SetInt(Int(c));
      }
      return;
    case Nat::Real: out.SetReal(Real(c)); return;
    case Nat::Str: out.SetStr(Str(c)); return;
    case Nat::Cell: WrongForm();
  }
}
Value* Expr::Place(Ctx&) { WrongForm(); }

// CellExpr turns the base's rule round: Eval is the form a subclass supplies, and the scalar forms
// are read out of a temporary cell. Each scalar request therefore costs a full evaluation, side
// effects included.
std::int64_t CellExpr::Int(Ctx& c) {
  Value v;
  Eval(c, v);
  return v.i;
}
double CellExpr::Real(Ctx& c) {
  Value v;
  Eval(c, v);
  return type->nat() == Nat::Int ? double(v.i) : v.d;
}
std::string CellExpr::Str(Ctx& c) {
  Value v;
  Eval(c, v);
  // A cell that holds no string gives ''. The temporary is about to die, so its text is moved out.
  return v.tag() == Tag::Str ? std::move(v.s) : std::string();
}
// The second member is the owner that keeps the cell's block alive. It is null here, which suits
// frame and global cells; nodes whose cell lies inside a shared block override this.
RefTarget Expr::PlaceRef(Ctx& c) { return RefTarget{Place(c), nullptr}; }

// For a PlaceNode the address is the native form, and the other forms read through it. Place may
// run index expressions and range checks, so it is called once per read.
std::int64_t PlaceNode::Int(Ctx& c) { return Place(c)->i; }
double PlaceNode::Real(Ctx& c) {
  const Value* v = Place(c);
  return type->nat() == Nat::Int ? double(v->i) : v->d;
}
std::string PlaceNode::Str(Ctx& c) { return Place(c)->s; }
void PlaceNode::Eval(Ctx& c, Value& out) { out = *Place(c); }

// Stores the value of e into a cell of type t, asking for the form that t needs, not the one e's
// own type suggests. The two must already agree, through conversion nodes where necessary.
void StoreInto(Ctx& c, Expr& e, const Type* t, Value& cell) {
  switch (t->nat()) {
    case Nat::Int:
      if (t->kind == Kind::Boolean) {
        cell.SetBool(e.Int(c) != 0);
      } else {
        cell.SetInt(e.Int(c));
      }
      return;
    case Nat::Real: cell.SetReal(e.Real(c)); return;
    case Nat::Str: cell.SetStr(e.Str(c)); return;
    case Nat::Cell: {
      // The value is computed into a temporary first, so the target keeps its old content while
      // the expression runs. The expression may read the target itself, or fail halfway.
      Value v;
      e.Eval(c, v);
      if (t->IsAggregate()) {
        // Records and static arrays are assigned into the target's own block, which has to exist
        // before AssignValue is called. Other cell types just replace what the cell held.
        if (!cell.Block()) InitValue(t, cell);
        AssignValue(t, cell, v);
      } else {
        cell = std::move(v);
      }
      return;
    }
  }
}

namespace {

// ---- constants

class ConstNode final : public Expr {
 public:
  ConstNode(const Type* t, Value v, Pos p) : Expr(t, p), v_(std::move(v)) {}
  std::int64_t Int(Ctx&) override { return v_.i; }
  // A constant of integer type may be asked for as a real, and its value is then in the integer
  // field.
  double Real(Ctx&) override { return type->nat() == Nat::Int ? double(v_.i) : v_.d; }
  std::string Str(Ctx&) override { return v_.s; }
  void Eval(Ctx&, Value& out) override { out = v_; }
  bool IsConst() const override { return true; }

 private:
  Value v_;
};

// ---- places

// A frame cell, a global cell or a var parameter: cells that stay where they are during a call.
class LocalNode final : public PlaceNode {
 public:
  LocalNode(const Type* t, int slot, Pos p) : PlaceNode(t, p), slot_(slot) {}
  // The frame pointer is read from the context at each evaluation and not stored in the node, so
  // one node serves all activations of a recursive routine.
  Value* Place(Ctx& c) override { return c.fp + slot_; }
  std::int64_t Int(Ctx& c) override { return c.fp[slot_].i; }
  std::string Str(Ctx& c) override { return c.fp[slot_].s; }
  // Lends the variable's text without copying it. The pointer is good only until the variable
  // changes, so callers must evaluate anything with side effects before they peek.
  const std::string* PeekStr(Ctx& c) override { return &c.fp[slot_].s; }
  // Locals, globals and var parameters take the remainders 0, 1 and 2 of a division by 3, so equal
  // slots in different areas never share a number: slot 2 gives 6, 7 and 8. Results from 0 up also
  // tell CompareNode and ConcatNode that PeekStr can be used.
  int VarIdentity() const override { return slot_ * 3; }

 private:
  int slot_;
};

class GlobalNode final : public PlaceNode {
 public:
  GlobalNode(const Type* t, int slot, Pos p) : PlaceNode(t, p), slot_(slot) {}
  Value* Place(Ctx& c) override { return c.globals + slot_; }
  std::int64_t Int(Ctx& c) override { return c.globals[slot_].i; }
  std::string Str(Ctx& c) override { return c.globals[slot_].s; }
  const std::string* PeekStr(Ctx& c) override { return &c.globals[slot_].s; }
  int VarIdentity() const override { return slot_ * 3 + 1; }

 private:
  int slot_;
};

class VarParamNode final : public PlaceNode {
 public:
  VarParamNode(const Type* t, int slot, Pos p) : PlaceNode(t, p), slot_(slot) {}
  // The parameter's slot holds a reference, not the value, so access takes one step more than for
  // a local.
  Value* Place(Ctx& c) override { return c.fp[slot_].ref.cell; }
  // Passes the received reference on whole, with its owner. When the parameter is handed to
  // another routine as a var argument, the block behind it stays alive; the base version would
  // drop the owner.
  RefTarget PlaceRef(Ctx& c) override { return c.fp[slot_].ref; }
  const std::string* PeekStr(Ctx& c) override { return &c.fp[slot_].ref.cell->s; }
  int VarIdentity() const override { return slot_ * 3 + 2; }

 private:
  int slot_;
};

// x / 0: 0 / 0 is no number at all (EInvalidOp), anything else divided by zero EZeroDivide.
[[noreturn]] void RealDivisionByZero(Ctx& c, Pos p, double x) {
  c.Fail(p, "Division by zero", x == 0 ? ErrorClass::EInvalidOp : ErrorClass::EZeroDivide);
}

// The block of an aggregate or dynamic array held by a cell (never null for aggregates).
Cells& BlockOf(Ctx& c, const Value& v, Pos p) {
  Cells* b = v.Block();
  // Fail does not return, which is why the dereference below needs no further test.
  if (!b) c.Fail(p, "Out of range: the array is empty", ErrorClass::ERangeError);
  return *b;
}

class FieldNode final : public PlaceNode {
 public:
  FieldNode(ExprPtr rec, int index, const Type* t, Pos p)
      : PlaceNode(t, p), rec_(std::move(rec)), index_(index) {}
  Value* Place(Ctx& c) override {
    // The field's index is fixed when the node is built and is not range-checked here, so it must
    // fit the record type's layout.
    return &BlockOf(c, *rec_->Place(c), pos).v[static_cast<std::size_t>(index_)];
  }
  // A var argument can outlive the variable's hold on its block, for instance when the called
  // routine assigns the variable anew. The reference therefore takes a share in the block.
  RefTarget PlaceRef(Ctx& c) override {
    auto block = rec_->Place(c)->BlockShared();
    if (!block) c.Fail(pos, "Out of range: the array is empty", ErrorClass::ERangeError);
    // The cell's address is taken before the block pointer is moved away in the return.
    Value* cell = &block->v[static_cast<std::size_t>(index_)];
    return RefTarget{cell, std::move(block)};
  }

 private:
  ExprPtr rec_;
  int index_;
};

// A field of a record that is no variable (a function's result).
class FieldValueNode final : public CellExpr {
 public:
  // The temporary record owns the block, so the field is copied out before it goes. There is no
  // lasting cell, and so no Place for this node.
  FieldValueNode(ExprPtr rec, int index, const Type* t, Pos p)
      : CellExpr(t, p), rec_(std::move(rec)), index_(index) {}
  void Eval(Ctx& c, Value& out) override {
    Value r;
    rec_->Eval(c, r);
    out = BlockOf(c, r, pos).v[static_cast<std::size_t>(index_)];
  }

 private:
  ExprPtr rec_;
  int index_;
};

class IndexNode final : public PlaceNode {
 public:
  // The base is initialised first, so the element type is read from the parameter before the
  // pointer is moved into its member.
  IndexNode(ExprPtr array, ExprPtr index, Pos p)
      : PlaceNode(array->type->elem, p),
        array_(std::move(array)),
        index_(std::move(index)),
        low_(array_->type->kind == Kind::StaticArray ? array_->type->low : 0) {}
  Value* Place(Ctx& c) override {
    // The index comes first because evaluating it can call a routine that resizes or replaces the
    // array. The block is looked up only afterwards, so the address returned belongs to the array
    // as it then is.
    const std::int64_t i = index_->Int(c);
    return &Element(c, BlockOf(c, *array_->Place(c), pos), i);
  }
  RefTarget PlaceRef(Ctx& c) override {
    const std::int64_t i = index_->Int(c);
    auto block = array_->Place(c)->BlockShared();
    // An empty Value has no block, so this call just raises the same range error that Place would
    // give.
    if (!block) BlockOf(c, Value(), pos);
    Value* cell = &Element(c, *block, i);
    return RefTarget{cell, std::move(block)};
  }

 private:
  // Turns a script index into an offset and checks it. For array[5..10] index 7 gives offset 2,
  // while 11 gives 6, which equals the size and fails with "index 11 not in 5..10". The sign is
  // tested before the cast, since a negative offset would become a huge unsigned number.
  Value& Element(Ctx& c, Cells& b, std::int64_t i) {
    const std::int64_t at = i - low_;
    if (at < 0 || static_cast<std::uint64_t>(at) >= b.v.size()) {
      c.Fail(pos,
             "Out of range: index " + std::to_string(i) + " not in " + std::to_string(low_) + ".." +
                 std::to_string(low_ + std::int64_t(b.v.size()) - 1),
             ErrorClass::ERangeError);
    }
    return b.v[static_cast<std::size_t>(at)];
  }
  ExprPtr array_, index_;
  // Declared after array_ because its initialiser reads the array's type through that member.
  // Dynamic arrays count from 0.
  std::int64_t low_;
};

// An element of an array that is no variable (a function's result).
class IndexValueNode final : public CellExpr {
 public:
  IndexValueNode(ExprPtr array, ExprPtr index, Pos p)
      : CellExpr(array->type->elem, p),
        array_(std::move(array)),
        index_(std::move(index)),
        low_(array_->type->kind == Kind::StaticArray ? array_->type->low : 0) {}
  // Here the array is evaluated before its index, the reverse of IndexNode. The array sits in a
  // temporary, so the index expression cannot pull that cell away.
  void Eval(Ctx& c, Value& out) override {
    Value a;
    array_->Eval(c, a);
    const std::int64_t i = index_->Int(c);
    Cells& b = BlockOf(c, a, pos);
    const std::int64_t at = i - low_;
    if (at < 0 || static_cast<std::uint64_t>(at) >= b.v.size()) {
      c.Fail(pos, "Out of range: index " + std::to_string(i), ErrorClass::ERangeError);
    }
    out = b.v[static_cast<std::size_t>(at)];
  }

 private:
  ExprPtr array_, index_;
  std::int64_t low_;
};

class StrIndexNode final : public Expr {
 public:
  // The result is of type Char, which travels as an integer code.
  StrIndexNode(ExprPtr str, ExprPtr index, Pos p)
      : Expr(&Builtins().chr, p), str_(std::move(str)), index_(std::move(index)) {}
  std::int64_t Int(Ctx& c) override {
    // Evaluated before the string is peeked at, because a call inside the index could change the
    // variable and leave the borrowed pointer dangling.
    const std::int64_t i = index_->Int(c);
    std::string copy;
    const std::string* s = str_->PeekStr(c);
    // Null from PeekStr means that the string has no cell to lend from, so it is computed into a
    // local that lives until the character has been read.
    if (!s) {
      copy = str_->Str(c);
      s = &copy;
    }
    if (i < 1 || static_cast<std::uint64_t>(i) > s->size()) {
      c.Fail(pos,
             "Out of range: index " + std::to_string(i) + " not in 1.." + std::to_string(s->size()),
             ErrorClass::ERangeError);
    }
    // Script strings count from 1: index 2 of 'ABC' reads offset 1 and gives 66. The cast to
    // unsigned keeps bytes above 127 positive, so codes stay within 0..255.
    return static_cast<unsigned char>((*s)[static_cast<std::size_t>(i - 1)]);
  }

 private:
  ExprPtr str_, index_;
};

// ---- operators

template <BinOp Op>
class IntBinNode final : public Expr {
 public:
  // The kind is copied out of the type for the width tests. The operator is a template argument,
  // so the switch in Int is on a constant.
  IntBinNode(ExprPtr l, ExprPtr r, const Type* t, Pos p)
      : Expr(t, p), l_(std::move(l)), r_(std::move(r)), kind_(t->kind) {}
  // Constant means independent of variables, not free of failure: 1 div 0 counts as constant and
  // still raises EDivByZero when it is evaluated.
  bool IsConst() const override { return l_->IsConst() && r_->IsConst(); }
  std::int64_t Int(Ctx& c) override {
    const std::int64_t a = l_->Int(c);
    const std::int64_t b = r_->Int(c);
    // Sums, differences and products are formed unsigned, where overflow wraps by definition; in
    // signed arithmetic it would be undefined in C++.
    const auto ua = static_cast<std::uint64_t>(a), ub = static_cast<std::uint64_t>(b);
    const bool wide = kind_ == Kind::Int64;
    std::uint64_t v = 0;
    switch (Op) {
      case BinOp::Add: v = ua + ub; break;
      case BinOp::Sub: v = ua - ub; break;
      case BinOp::Mul: v = ua * ub; break;
      case BinOp::IntDiv:
        if (b == 0) c.Fail(pos, "Division by zero", ErrorClass::EDivByZero);
        // The smallest Int64 divided by -1 does not fit and would be undefined, often a hardware
        // trap. Negating unsigned gives the wrapped result. Mod has the same problem, and its
        // remainder for -1 is 0 anyway.
        v = (b == -1) ? 0 - ua : static_cast<std::uint64_t>(a / b);
        break;
      case BinOp::Mod:
        if (b == 0) c.Fail(pos, "Division by zero", ErrorClass::EDivByZero);
        v = (b == -1) ? 0 : static_cast<std::uint64_t>(a % b);
        break;
      case BinOp::And: v = ua & ub; break;
      case BinOp::Or: v = ua | ub; break;
      case BinOp::Xor: v = ua ^ ub; break;
      // The count is masked because C++ leaves shifts by 64 or more undefined. For kinds other
      // than Int64 it wraps at 32, so a shift by 33 moves one bit.
      case BinOp::Shl: v = ua << (ub & (wide ? 63 : 31)); break;
      // Shr fills with zeros. A narrower operand is held sign-extended in 64 bits, so its upper
      // half is cleared first: for -8 shr 1, 0xFFFFFFF8 becomes 0x7FFFFFFC, that is 2147483644.
      case BinOp::Shr: v = (wide ? ua : (ua & 0xFFFFFFFFu)) >> (ub & (wide ? 63 : 31)); break;
      default: break;
    }
    // The work above is done in 64 bits whatever the kind, so the result must be fitted to the
    // node's kind before anyone sees it.
    return Normalize(kind_, static_cast<std::int64_t>(v));
  }

 private:
  ExprPtr l_, r_;
  Kind kind_;
};

template <BinOp Op>
class RealBinNode final : public Expr {
 public:
  RealBinNode(ExprPtr l, ExprPtr r, Pos p)
      : Expr(&Builtins().real, p), l_(std::move(l)), r_(std::move(r)) {}
  bool IsConst() const override { return l_->IsConst() && r_->IsConst(); }
  double Real(Ctx& c) override {
    const double a = l_->Real(c);
    const double b = r_->Real(c);
    switch (Op) {
      case BinOp::Add: return a + b;
      case BinOp::Sub: return a - b;
      case BinOp::Mul: return a * b;
      // Anything but the three operators above divides. The zero test also catches -0.0, so no
      // infinity comes from a zero divisor.
      default:
        if (b == 0) RealDivisionByZero(c, pos, a);
        return a / b;
    }
  }

 private:
  ExprPtr l_, r_;
};

class LogicNode final : public Expr {
 public:
  LogicNode(BinOp op, ExprPtr l, ExprPtr r, Pos p)
      : Expr(&Builtins().boolean, p), op_(op), l_(std::move(l)), r_(std::move(r)) {}
  bool IsConst() const override { return l_->IsConst() && r_->IsConst(); }
  // And and Or stop at the left operand when it settles the answer, so in (i > 0) and (a[i] = 1)
  // the index is not evaluated for i = 0. An Xor needs both sides.
  std::int64_t Int(Ctx& c) override {
    const bool a = l_->Int(c) != 0;
    if (op_ == BinOp::And) return a ? (r_->Int(c) != 0) : 0;
    if (op_ == BinOp::Or) return a ? 1 : (r_->Int(c) != 0);
    return a != (r_->Int(c) != 0);
  }

 private:
  BinOp op_;
  ExprPtr l_, r_;
};

// Needs only == and < of the operand type; the other four relations are made by swapping or
// negating these.
template <typename T>
bool Compare(CmpOp op, const T& a, const T& b) {
  switch (op) {
    case CmpOp::Eq: return a == b;
    case CmpOp::Ne: return !(a == b);
    case CmpOp::Lt: return a < b;
    case CmpOp::Gt: return b < a;
    case CmpOp::Le: return !(b < a);
    case CmpOp::Ge: return !(a < b);
  }
  return false;
}

class CompareNode final : public Expr {
 public:
  CompareNode(CmpOp op, CmpKind k, ExprPtr l, ExprPtr r, Pos p)
      : Expr(&Builtins().boolean, p), op_(op), kind_(k), l_(std::move(l)), r_(std::move(r)) {}
  bool IsConst() const override { return l_->IsConst() && r_->IsConst(); }
  std::int64_t Int(Ctx& c) override {
    switch (kind_) {
      case CmpKind::Int: {
        // The left operand gets its own variable to fix the order. C++ does not say which argument
        // of a call is evaluated first, and script operands may have side effects.
        const std::int64_t a = l_->Int(c);
        return Compare(op_, a, r_->Int(c));
      }
      case CmpKind::Real: {
        const double a = l_->Real(c);
        return Compare(op_, a, r_->Real(c));
      }
      case CmpKind::Str: {
        // Operands that need evaluating first; variables are then read in place.
        std::string a, b;
        // Copying is avoided for plain variables, but a borrowed one is read after the other side
        // has run. In s = F(), if F changes s, the comparison sees the new text.
        const bool lp = l_->VarIdentity() >= 0, rp = r_->VarIdentity() >= 0;
        if (!lp) a = l_->Str(c);
        if (!rp) b = r_->Str(c);
        const std::string& x = lp ? *l_->PeekStr(c) : a;
        const std::string& y = rp ? *r_->PeekStr(c) : b;
        return Compare(op_, x, y);
      }
      case CmpKind::Ref:
      case CmpKind::Variant: break;
    }
    Value a, b;
    l_->Eval(c, a);
    r_->Eval(c, b);
    // References are compared by identity: two are equal when they point to the same heap item,
    // whatever it contains. A cell without such an item counts as null, so nil equals nil.
    const Rc* x = a.IsHeap() && a.tag() != Tag::Str ? a.p.get() : nullptr;
    const Rc* y = b.IsHeap() && b.tag() != Tag::Str ? b.p.get() : nullptr;
    return Compare(op_, x, y);
  }

 private:
  CmpOp op_;
  CmpKind kind_;
  ExprPtr l_, r_;
};

// Variants: numbers with numbers (Int64 unless a Double is involved), strings with strings, a
// string with a number as the number it spells; an empty Variant as 0 or ''.
Value VariantArith(Ctx& c, BinOp op, const Value& a, const Value& b, Pos p) {
  if (a.tag() == Tag::Null || b.tag() == Tag::Null) return Value::Null();  // Null spreads
  try {
    // Two strings are joined even if they look like numbers: '2' + '3' is '23'. An empty Variant
    // beside a string adds nothing, while two empty ones are left to the integer path and give 0.
    if (op == BinOp::Add && (a.tag() == Tag::Str || a.tag() == Tag::Empty) &&
        (b.tag() == Tag::Str || b.tag() == Tag::Empty) &&
        !(a.tag() == Tag::Empty && b.tag() == Tag::Empty)) {
      return Value::Str(VariantToStr(a) + VariantToStr(b));
    }
    // Only two Booleans give a Boolean. One Boolean with a number falls through to the bitwise
    // operators below.
    if ((op == BinOp::And || op == BinOp::Or || op == BinOp::Xor) && a.tag() == Tag::Bool &&
        b.tag() == Tag::Bool) {
      const bool x = a.i != 0, y = b.i != 0;
      return Value::Bool(op == BinOp::And ? (x && y) : op == BinOp::Or ? (x || y) : (x != y));
    }
    // Decides between Double and Int64. Div is real even for whole operands, and a string that
    // spells no integer is tried as a real: '2' * 3 is the integer 6, '2.5' * 2 the real 5.
    const bool real = op == BinOp::Div || a.tag() == Tag::Real || b.tag() == Tag::Real ||
                      (a.tag() == Tag::Str && !ParseInteger(a.s)) ||
                      (b.tag() == Tag::Str && !ParseInteger(b.s));
    // Relies on Add, Sub, Mul and Div coming first in BinOp. For the other operators real operands
    // go on to the integer conversion below.
    if (real && op <= BinOp::Div) {
      const double x = VariantToReal(a), y = VariantToReal(b);
      switch (op) {
        case BinOp::Add: return Value::Real(x + y);
        case BinOp::Sub: return Value::Real(x - y);
        case BinOp::Mul: return Value::Real(x * y);
        default:
          if (y == 0) RealDivisionByZero(c, p, x);
          return Value::Real(x / y);
      }
    }
    const std::int64_t x = VariantToInt(a, &Builtins().int64);
    const std::int64_t y = VariantToInt(b, &Builtins().int64);
    const auto ux = static_cast<std::uint64_t>(x), uy = static_cast<std::uint64_t>(y);
    switch (op) {
      case BinOp::Add: return Value::Int(static_cast<std::int64_t>(ux + uy));
      case BinOp::Sub: return Value::Int(static_cast<std::int64_t>(ux - uy));
      case BinOp::Mul: return Value::Int(static_cast<std::int64_t>(ux * uy));
      case BinOp::IntDiv:
      case BinOp::Mod:
        if (y == 0) c.Fail(p, "Division by zero", ErrorClass::EDivByZero);
        // Handled apart for the same reason as in IntBinNode: the smallest Int64 has no positive
        // counterpart.
        if (y == -1) return Value::Int(op == BinOp::Mod ? 0 : static_cast<std::int64_t>(0 - ux));
        return Value::Int(op == BinOp::Mod ? x % y : x / y);
      case BinOp::And: return Value::Int(x & y);
      case BinOp::Or: return Value::Int(x | y);
      case BinOp::Xor: return Value::Int(x ^ y);
      case BinOp::Shl: return Value::Int(static_cast<std::int64_t>(ux << (uy & 63)));
      // Shifts the full 64 bits and fills with zeros, so -1 shr 1 is 9223372036854775807. A
      // variant carries no narrower kind to cut it to.
      case BinOp::Shr: return Value::Int(static_cast<std::int64_t>(ux >> (uy & 63)));
      default: break;
    }
  } catch (const Error& e) {
    c.Fail(p, e);
  }
  return Value();
}

class VariantBinNode final : public Expr {
 public:
  VariantBinNode(BinOp op, ExprPtr l, ExprPtr r, Pos p)
      : Expr(&Builtins().variant, p), op_(op), l_(std::move(l)), r_(std::move(r)) {}
  void Eval(Ctx& c, Value& out) override {
    Value a, b;
    l_->Eval(c, a);
    r_->Eval(c, b);
    out = VariantArith(c, op_, a, b, pos);
  }

 private:
  BinOp op_;
  ExprPtr l_, r_;
};

// Follows the operand rules of VariantArith, but yields a plain Boolean and never Null.
class VariantCompareNode final : public Expr {
 public:
  VariantCompareNode(CmpOp op, ExprPtr l, ExprPtr r, Pos p)
      : Expr(&Builtins().boolean, p), op_(op), l_(std::move(l)), r_(std::move(r)) {}
  std::int64_t Int(Ctx& c) override {
    Value a, b;
    l_->Eval(c, a);
    r_->Eval(c, b);
    if (a.tag() == Tag::Null || b.tag() == Tag::Null) {
      // Null equals only Null and is neither less nor greater than anything.
      const bool both = a.tag() == b.tag();
      return op_ == CmpOp::Eq ? both : op_ == CmpOp::Ne ? !both : false;
    }
    try {
      // Strings on both sides compare as text, so '10' < '9' is true, whereas '10' < 9 goes on to
      // the numbers and is false. An empty Variant equals ''.
      if ((a.tag() == Tag::Str || a.tag() == Tag::Empty) &&
          (b.tag() == Tag::Str || b.tag() == Tag::Empty)) {
        return Compare(op_, VariantToStr(a), VariantToStr(b));
      }
      // Whole numbers are compared as Int64, since large ones would lose digits as doubles. A real
      // on either side, or a string that spells no integer, sends both to the Double comparison.
      if (a.tag() != Tag::Real && b.tag() != Tag::Real &&
          !(a.tag() == Tag::Str && !ParseInteger(a.s)) &&
          !(b.tag() == Tag::Str && !ParseInteger(b.s))) {
        return Compare(op_, VariantToInt(a, &Builtins().int64), VariantToInt(b, &Builtins().int64));
      }
      return Compare(op_, VariantToReal(a), VariantToReal(b));
    } catch (const Error& e) {
      c.Fail(pos, e);
    }
  }

 private:
  CmpOp op_;
  ExprPtr l_, r_;
};

class NotNode final : public Expr {
 public:
  // The result has the operand's type, read before the operand is moved.
  NotNode(ExprPtr e, Pos p) : Expr(e->type, p), e_(std::move(e)) {}
  bool IsConst() const override { return e_->IsConst(); }
  std::int64_t Int(Ctx& c) override {
    const std::int64_t v = e_->Int(c);
    // Booleans are negated logically, integers bit by bit: not 5 is -6.
    if (type->kind == Kind::Boolean) return v == 0;
    return Normalize(type->kind, ~v);
  }
  void Eval(Ctx& c, Value& out) override {
    // With a Variant the operation depends on what the cell holds at run time: a Boolean stays
    // Boolean, Null stays Null, and the rest is inverted as Int64.
    if (type->kind != Kind::Variant) return Expr::Eval(c, out);
    Value v;
    e_->Eval(c, v);
    if (v.tag() == Tag::Bool) {
      out.SetBool(v.i == 0);
      return;
    }
    if (v.tag() == Tag::Null) {
      out.SetNull();
      return;
    }
    try {
      out.SetInt(~VariantToInt(v, &Builtins().int64));
    } catch (const Error& e) {
      c.Fail(pos, e);
    }
  }

 private:
  ExprPtr e_;
};

class NegateNode final : public Expr {
 public:
  NegateNode(ExprPtr e, Pos p) : Expr(e->type, p), e_(std::move(e)) {}
  bool IsConst() const override { return e_->IsConst(); }
  std::int64_t Int(Ctx& c) override {
    // Subtracting from 0 unsigned lets the smallest value wrap instead of overflowing.
    return Normalize(type->kind,
                     static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(e_->Int(c))));
  }
  double Real(Ctx& c) override { return -e_->Real(c); }
  void Eval(Ctx& c, Value& out) override {
    if (type->kind != Kind::Variant) return Expr::Eval(c, out);
    Value v;
    e_->Eval(c, v);
    // Written as 0 - v to share VariantArith's rules: Null gives Null, and the string '2.5' gives
    // -2.5.
    out = VariantArith(c, BinOp::Sub, Value::Int(0), v, pos);
  }

 private:
  ExprPtr e_;
};

// Joins a whole chain of operands in one buffer, so a + b + c needs no intermediate string for a +
// b. Parts are evaluated and appended from left to right, and the text already appended is not
// affected when a later part changes a variable.
class ConcatNode final : public Expr {
 public:
  ConcatNode(ExprList parts, Pos p) : Expr(&Builtins().string, p), parts_(std::move(parts)) {}
  bool IsConst() const override {
    for (auto& e : parts_) {
      if (!e->IsConst()) return false;
    }
    return true;
  }
  std::string Str(Ctx& c) override {
    // The first part is read without a test, so the list must not be empty.
    std::string out = Part(c, *parts_[0]);
    for (std::size_t i = 1; i < parts_.size(); ++i) {
      Expr& e = *parts_[i];
      if (e.type->kind == Kind::Char) {
        out += static_cast<char>(e.Int(c));
      } else if (const std::string* s = e.VarIdentity() >= 0 ? e.PeekStr(c) : nullptr) {
        // Checked before appending, so that a result over the limit fails without the memory being
        // taken first.
        c.CheckStringLength(out.size() + s->size(), pos);
        out += *s;
      } else {
        std::string t = e.Str(c);
        c.CheckStringLength(out.size() + t.size(), pos);
        out += t;
      }
    }
    return out;
  }

 private:
  static std::string Part(Ctx& c, Expr& e) {
    if (e.type->kind == Kind::Char) return std::string(1, static_cast<char>(e.Int(c)));
    return e.Str(c);
  }
  ExprList parts_;
};

// ---- conversions

class IntToRealNode final : public Expr {
 public:
  explicit IntToRealNode(ExprPtr e) : Expr(&Builtins().real, e->pos), e_(std::move(e)) {}
  bool IsConst() const override { return e_->IsConst(); }
  // A double holds whole numbers exactly only up to 2^53, so a larger Int64 may be rounded:
  // 9007199254740993 becomes 9007199254740992.
  double Real(Ctx& c) override { return static_cast<double>(e_->Int(c)); }

 private:
  ExprPtr e_;
};

class CharToStrNode final : public Expr {
 public:
  explicit CharToStrNode(ExprPtr e) : Expr(&Builtins().string, e->pos), e_(std::move(e)) {}
  bool IsConst() const override { return e_->IsConst(); }
  std::string Str(Ctx& c) override { return std::string(1, static_cast<char>(e_->Int(c))); }

 private:
  ExprPtr e_;
};

class ToVariantNode final : public Expr {
 public:
  explicit ToVariantNode(ExprPtr e) : Expr(&Builtins().variant, e->pos), e_(std::move(e)) {}
  bool IsConst() const override { return e_->IsConst(); }
  void Eval(Ctx& c, Value& out) override {
    const Type* t = e_->type;
    // A Char is an integer inside, so the general path would store 'A' as the number 65. Variants
    // get a string of length one instead.
    if (t->kind == Kind::Char) {
      out.SetStr(std::string(1, static_cast<char>(e_->Int(c))));
    } else {
      e_->Eval(c, out);  // a variant, Boolean, integers, Double, string
    }
  }

 private:
  ExprPtr e_;
};

// Converts when the value is read, since only then is the Variant's content known. The target type
// picks the form, and a content that cannot be converted becomes a run-time error at the operand's
// position.
class FromVariantNode final : public Expr {
 public:
  FromVariantNode(ExprPtr e, const Type* t) : Expr(t, e->pos), e_(std::move(e)) {}
  std::int64_t Int(Ctx& c) override {
    Value v = Get(c);
    try {
      if (type->kind == Kind::Boolean) return VariantToBool(v);
      return VariantToInt(v, type);
    } catch (const Error& e) {
      c.Fail(pos, e);
    }
  }
  double Real(Ctx& c) override {
    Value v = Get(c);
    try {
      return VariantToReal(v);
    } catch (const Error& e) {
      c.Fail(pos, e);
    }
  }
  std::string Str(Ctx& c) override {
    Value v = Get(c);
    try {
      return VariantToStr(v);
    } catch (const Error& e) {
      c.Fail(pos, e);
    }
  }

 private:
  Value Get(Ctx& c) {
    Value v;
    e_->Eval(c, v);
    return v;
  }
  ExprPtr e_;
};

// Fits an integer to the kind of its new static type, where RetypeNode would pass it through
// unchanged.
class NormalizeNode final : public Expr {
 public:
  NormalizeNode(ExprPtr e, const Type* t) : Expr(t, e->pos), e_(std::move(e)) {}
  bool IsConst() const override { return e_->IsConst(); }
  std::int64_t Int(Ctx& c) override { return Normalize(type->kind, e_->Int(c)); }

 private:
  ExprPtr e_;
};

class ClassCastNode final : public Expr {
 public:
  ClassCastNode(ExprPtr e, const Type* t) : Expr(t, e->pos), e_(std::move(e)) {}
  void Eval(Ctx& c, Value& out) override {
    e_->Eval(c, out);
    // Checks the object's actual class, not its declared one. Nil passes, and a successful cast
    // hands on the same object under another static type.
    const Object* o = out.Obj();
    if (o && !o->Class()->DescendsFrom(type->cls)) {
      c.Fail(pos, "Invalid class typecast", ErrorClass::EInvalidCast);
    }
  }

 private:
  ExprPtr e_;
};

// Changes only the static type. All the value forms are forwarded, because the operand may be
// native in any of them. Place is not, so the result cannot serve as a variable.
class RetypeNode final : public Expr {
 public:
  RetypeNode(ExprPtr e, const Type* t) : Expr(t, e->pos), e_(std::move(e)) {}
  bool IsConst() const override { return e_->IsConst(); }
  std::int64_t Int(Ctx& c) override { return e_->Int(c); }
  double Real(Ctx& c) override { return e_->Real(c); }
  std::string Str(Ctx& c) override { return e_->Str(c); }
  void Eval(Ctx& c, Value& out) override { e_->Eval(c, out); }

 private:
  ExprPtr e_;
};

// Turns the operator known at run time into a template argument, so the choice is made once, when
// the node is built. Node is instantiated for all the operators listed, so its code must compile
// for each, even those it is not meant to receive.
template <template <BinOp> class Node, typename... Args>
ExprPtr ByOp(BinOp op, Args&&... args) {
  switch (op) {
    case BinOp::Add: return std::make_unique<Node<BinOp::Add>>(std::forward<Args>(args)...);
    case BinOp::Sub: return std::make_unique<Node<BinOp::Sub>>(std::forward<Args>(args)...);
    case BinOp::Mul: return std::make_unique<Node<BinOp::Mul>>(std::forward<Args>(args)...);
    case BinOp::Div: return std::make_unique<Node<BinOp::Div>>(std::forward<Args>(args)...);
    case BinOp::IntDiv: return std::make_unique<Node<BinOp::IntDiv>>(std::forward<Args>(args)...);
    case BinOp::Mod: return std::make_unique<Node<BinOp::Mod>>(std::forward<Args>(args)...);
    case BinOp::And: return std::make_unique<Node<BinOp::And>>(std::forward<Args>(args)...);
    case BinOp::Or: return std::make_unique<Node<BinOp::Or>>(std::forward<Args>(args)...);
    case BinOp::Xor: return std::make_unique<Node<BinOp::Xor>>(std::forward<Args>(args)...);
    case BinOp::Shl: return std::make_unique<Node<BinOp::Shl>>(std::forward<Args>(args)...);
    case BinOp::Shr: return std::make_unique<Node<BinOp::Shr>>(std::forward<Args>(args)...);
  }
  return nullptr;
}

}  // namespace

ExprPtr MakeConst(const Type* t, Value v, Pos p) {
  return std::make_unique<ConstNode>(t, std::move(v), p);
}
ExprPtr MakeLocal(const Type* t, int slot, Pos p) {
  return std::make_unique<LocalNode>(t, slot, p);
}
ExprPtr MakeGlobal(const Type* t, int slot, Pos p) {
  return std::make_unique<GlobalNode>(t, slot, p);
}
ExprPtr MakeVarParam(const Type* t, int slot, Pos p) {
  return std::make_unique<VarParamNode>(t, slot, p);
}
ExprPtr MakeField(ExprPtr record, int index, const Type* fieldType, Pos p) {
  // A record in a variable is reached through its address, which avoids a copy and allows
  // assignment to the field. A function's result has no address and must be evaluated whole. The
  // test comes before the pointer is moved.
  if (record->IsPlace()) return std::make_unique<FieldNode>(std::move(record), index, fieldType, p);
  return std::make_unique<FieldValueNode>(std::move(record), index, fieldType, p);
}
ExprPtr MakeIndex(ExprPtr array, ExprPtr index, Pos p) {
  // The same choice as for fields, and it also decides the order in which array and index are
  // evaluated.
  if (array->IsPlace()) return std::make_unique<IndexNode>(std::move(array), std::move(index), p);
  return std::make_unique<IndexValueNode>(std::move(array), std::move(index), p);
}
ExprPtr MakeStrIndex(ExprPtr str, ExprPtr index, Pos p) {
  return std::make_unique<StrIndexNode>(std::move(str), std::move(index), p);
}
// The result type t also sets the width: its kind decides how shift counts are masked and how the
// result is cut.
ExprPtr MakeIntBinary(BinOp op, ExprPtr l, ExprPtr r, const Type* t, Pos p) {
  return ByOp<IntBinNode>(op, std::move(l), std::move(r), t, p);
}
ExprPtr MakeRealBinary(BinOp op, ExprPtr l, ExprPtr r, Pos p) {
  return ByOp<RealBinNode>(op, std::move(l), std::move(r), p);
}
ExprPtr MakeLogic(BinOp op, ExprPtr l, ExprPtr r, Pos p) {
  return std::make_unique<LogicNode>(op, std::move(l), std::move(r), p);
}
// The comparison kind selects the form both operands are asked for, so they must already be
// converted to it. Variants compared by value go through MakeVariantCompare.
ExprPtr MakeCompare(CmpOp op, CmpKind k, ExprPtr l, ExprPtr r, Pos p) {
  return std::make_unique<CompareNode>(op, k, std::move(l), std::move(r), p);
}
ExprPtr MakeVariantBinary(BinOp op, ExprPtr l, ExprPtr r, Pos p) {
  return std::make_unique<VariantBinNode>(op, std::move(l), std::move(r), p);
}
ExprPtr MakeVariantCompare(CmpOp op, ExprPtr l, ExprPtr r, Pos p) {
  return std::make_unique<VariantCompareNode>(op, std::move(l), std::move(r), p);
}
ExprPtr MakeNot(ExprPtr e, Pos p) { return std::make_unique<NotNode>(std::move(e), p); }
ExprPtr MakeNegate(ExprPtr e, Pos p) { return std::make_unique<NegateNode>(std::move(e), p); }
ExprPtr MakeConcat(ExprList parts, Pos p) {
  return std::make_unique<ConcatNode>(std::move(parts), p);
}
ExprPtr MakeIntToReal(ExprPtr e) { return std::make_unique<IntToRealNode>(std::move(e)); }
ExprPtr MakeCharToStr(ExprPtr e) { return std::make_unique<CharToStrNode>(std::move(e)); }
ExprPtr MakeToVariant(ExprPtr e) { return std::make_unique<ToVariantNode>(std::move(e)); }
ExprPtr MakeFromVariant(ExprPtr e, const Type* t) {
  return std::make_unique<FromVariantNode>(std::move(e), t);
}
ExprPtr MakeNormalize(ExprPtr e, const Type* t) {
  return std::make_unique<NormalizeNode>(std::move(e), t);
}
ExprPtr MakeClassCast(ExprPtr e, const Type* t) {
  return std::make_unique<ClassCastNode>(std::move(e), t);
}
ExprPtr MakeRetype(ExprPtr e, const Type* t) {
  return std::make_unique<RetypeNode>(std::move(e), t);
}

}  // namespace script
