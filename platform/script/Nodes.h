#pragma once
// The compiled form of a script: a tree of typed nodes with resolved slots. Expressions are
// evaluated through the method of their type's evaluation form (Int, Real, Str or Cell), so
// nothing is looked up or type-checked at run time. Places (variables and their parts) also
// answer the cell they denote. The concrete nodes live in the .cpp files behind the factories
// below; the compiler only sees these.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/Environment.h"
#include "script/Errors.h"
#include "script/Runtime.h"
#include "script/Types.h"
#include "script/Value.h"

namespace script {

class Expr {
 public:
  Expr(const Type* t, Pos p) : type(t), pos(p) {}
  virtual ~Expr() = default;
  Expr(const Expr&) = delete;
  Expr& operator=(const Expr&) = delete;

  // Each node overrides the method of its type's form; the others are derived from it.
  virtual std::int64_t Int(Ctx& c);
  virtual double Real(Ctx& c);
  virtual std::string Str(Ctx& c);
  virtual void Eval(Ctx& c, Value& out);
  // A string variable's text without a copy (nullptr when the node is not a string variable).
  virtual const std::string* PeekStr(Ctx&) { return nullptr; }

  // Places: the cell, and the cell with what keeps it alive (for var parameters). Every code
  // path that may run script code finishes before the cell is derived, so the pointer is used
  // before anything can move it.
  virtual bool IsPlace() const { return false; }
  virtual Value* Place(Ctx& c);
  virtual RefTarget PlaceRef(Ctx& c);
  // A simple variable (frame or global cell, or a var parameter): its identity for `s := s + x`.
  virtual int VarIdentity() const { return -1; }

  // Constants (literals, declared constants and operations on them only).
  virtual bool IsConst() const { return false; }

  const Type* type;
  Pos pos;
  int height = 1;  // of the tree below: bounds the evaluator's recursion (set by the compiler)
};
// An expression evaluated into a cell (a host call, a part of a function's result): its other
// forms read that cell.
class CellExpr : public Expr {
 public:
  using Expr::Expr;
  std::int64_t Int(Ctx& c) override;
  double Real(Ctx& c) override;
  std::string Str(Ctx& c) override;
  void Eval(Ctx& c, Value& out) override = 0;
};

using ExprPtr = std::unique_ptr<Expr>;
using ExprList = std::vector<ExprPtr>;

enum class Flow : std::uint8_t { Next, Break, Continue, Exit };

class Stmt {
 public:
  explicit Stmt(Pos p) : pos(p) {}
  virtual ~Stmt() = default;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  virtual Flow Exec(Ctx& c) = 0;
  Pos pos;
};
using StmtPtr = std::unique_ptr<Stmt>;

// A script procedure or function (or the main block, number 0).
struct Routine {
  std::string name, key;
  int number = 0;
  Signature sig;
  std::vector<const Type*> slots;  // every cell of the frame: parameters, Result, locals
  int resultSlot = -1;
  StmtPtr body;
  bool defined = false;
  Pos pos;
};

// Runs a routine with its arguments already in `cells` (the frame's first cells); the caller
// pushed the frame. Answers after the body ran; the frame's other cells are initialised here.
void RunRoutine(Ctx& c, const Routine& r, Value* cells, Pos callPos);

// A frame pushed for a call and popped however the call ends.
class FrameGuard {
 public:
  FrameGuard(Ctx& c, const Routine& r);
  ~FrameGuard();
  FrameGuard(const FrameGuard&) = delete;
  FrameGuard& operator=(const FrameGuard&) = delete;
  Value* cells;

 private:
  Ctx& c_;
  ValueStack::Mark mark_;
  std::size_t n_;
};

// Stores an expression's value into a cell of type `t` (the expression already has that type).
void StoreInto(Ctx& c, Expr& e, const Type* t, Value& cell);
// The value of a constant expression (IsConst), evaluated without a run.
Value EvalConstant(const Environment& env, Expr& e);

// ---- expressions
enum class BinOp : std::uint8_t { Add, Sub, Mul, Div, IntDiv, Mod, And, Or, Xor, Shl, Shr };
enum class CmpOp : std::uint8_t { Eq, Ne, Lt, Gt, Le, Ge };
// How two operands are compared.
enum class CmpKind : std::uint8_t { Int, Real, Str, Ref, Variant };

ExprPtr MakeConst(const Type* t, Value v, Pos p);
const Value* ConstValue(const Expr& e);  // nullptr unless a MakeConst node
ExprPtr MakeLocal(const Type* t, int slot, Pos p);
ExprPtr MakeGlobal(const Type* t, int slot, Pos p);
ExprPtr MakeVarParam(const Type* t, int slot, Pos p);
ExprPtr MakeField(ExprPtr record, int index, const Type* fieldType, Pos p);
ExprPtr MakeIndex(ExprPtr array, ExprPtr index, Pos p);   // static or dynamic array element
ExprPtr MakeStrIndex(ExprPtr str, ExprPtr index, Pos p);  // a Char of a string

ExprPtr MakeIntBinary(BinOp op, ExprPtr l, ExprPtr r, const Type* t, Pos p);
ExprPtr MakeRealBinary(BinOp op, ExprPtr l, ExprPtr r, Pos p);
ExprPtr MakeLogic(BinOp op, ExprPtr l, ExprPtr r, Pos p);  // Boolean and/or (short-circuit)/xor
ExprPtr MakeCompare(CmpOp op, CmpKind k, ExprPtr l, ExprPtr r, Pos p);
ExprPtr MakeVariantBinary(BinOp op, ExprPtr l, ExprPtr r, Pos p);
ExprPtr MakeVariantCompare(CmpOp op, ExprPtr l, ExprPtr r, Pos p);
ExprPtr MakeNot(ExprPtr e, Pos p);  // Boolean, integer (bitwise) or Variant
ExprPtr MakeNegate(ExprPtr e, Pos p);
ExprPtr MakeConcat(ExprList parts, Pos p);  // strings and Chars

ExprPtr MakeIntToReal(ExprPtr e);
ExprPtr MakeCharToStr(ExprPtr e);
ExprPtr MakeToVariant(ExprPtr e);
ExprPtr MakeFromVariant(ExprPtr e, const Type* t);
ExprPtr MakeNormalize(ExprPtr e, const Type* t);  // an ordinal into another ordinal type
ExprPtr MakeClassCast(ExprPtr e, const Type* t);  // checked at run time
ExprPtr MakeRetype(ExprPtr e, const Type* t);     // the same value seen as another type

ExprPtr MakeScriptCall(const Routine* r, ExprList args, Pos p);
ExprPtr MakeNativeCall(const HostFunction* f, ExprPtr self, ExprList args, Pos p);
ExprPtr MakePropertyGet(const HostProperty* prop, ExprPtr self, ExprList index, Pos p);
ExprPtr MakeConstArray(ExprList elements, Pos p);  // `array of const` arguments

// Built-in functions that work on several types.
enum class Magic : std::uint8_t { Length, High, Low, Assigned, Ord, Abs };
ExprPtr MakeMagic(Magic m, ExprPtr arg, const Type* result, Pos p);

// ---- statements
StmtPtr MakeBlock(std::vector<StmtPtr> list, Pos p);
StmtPtr MakeAssign(ExprPtr place, ExprPtr value, Pos p);
StmtPtr MakeAppend(ExprPtr place, ExprList tail, Pos p);  // s := s + tail...
StmtPtr MakeStrCharAssign(ExprPtr str, ExprPtr index, ExprPtr ch, Pos p);
StmtPtr MakePropertySet(const HostProperty* prop, ExprPtr self, ExprList index, ExprPtr value,
                        Pos p);
StmtPtr MakeExprStmt(ExprPtr e);
StmtPtr MakeIf(ExprPtr cond, StmtPtr then, StmtPtr otherwise, Pos p);
StmtPtr MakeWhile(ExprPtr cond, StmtPtr body, Pos p);
StmtPtr MakeRepeat(StmtPtr body, ExprPtr cond, Pos p);
StmtPtr MakeFor(ExprPtr var, ExprPtr from, ExprPtr to, bool down, StmtPtr body, Pos p);
struct CaseBranch {
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  StmtPtr body;
};
StmtPtr MakeCase(ExprPtr selector, std::vector<CaseBranch> branches, StmtPtr otherwise, Pos p);
struct ExceptHandler {
  const HostClass* cls;  // nullptr: the plain statements of an `except` without handlers
  int slot;              // the frame cell of `E` (-1: none)
  StmtPtr body;
};
StmtPtr MakeTryExcept(StmtPtr body, std::vector<ExceptHandler> handlers, StmtPtr otherwise, Pos p);
StmtPtr MakeTryFinally(StmtPtr body, StmtPtr final, Pos p);
StmtPtr MakeRaise(ExprPtr exception, Pos p);  // nullptr: re-raise the one being handled
StmtPtr MakeFlow(Flow f, Pos p);
StmtPtr MakeIncDec(ExprPtr place, ExprPtr amount, bool dec, Pos p);
StmtPtr MakeSetLength(ExprPtr place, ExprPtr length, Pos p);

}  // namespace script
