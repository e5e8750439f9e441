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

// A variable or a part of one: its forms read the cell it denotes.
class PlaceNode : public Expr {
 public:
  using Expr::Expr;
  bool IsPlace() const override { return true; }
  std::int64_t Int(Ctx& c) override;
  double Real(Ctx& c) override;
  std::string Str(Ctx& c) override;
  void Eval(Ctx& c, Value& out) override;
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
  // Nesting: 0 the main block, 1 a routine of the script, deeper a routine declared inside
  // another (`parent`), whose frame holds the parent's frame in `linkSlot`.
  int level = 0;
  const Routine* parent = nullptr;
  int linkSlot = -1;
  // Where each statement of the body starts, in the order compiled: a run-time error's statement
  // number (the position in the compiled routine that the run-time message gives).
  std::vector<Pos> statements;
  // An outside-library routine (no body), bound at its first call.
  std::unique_ptr<ExternalDecl> external;
  mutable NativeFn bound;
};

// Runs a routine with its arguments already in `cells` (the frame's first cells); the caller
// pushed the frame. Answers after the body ran; the frame's other cells are initialised here.
// `link`: a nested routine's parent frame.
void RunRoutine(Ctx& c, const Routine& r, Value* cells, Pos callPos, Value* link = nullptr);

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
ExprPtr MakeLocal(const Type* t, int slot, Pos p);
ExprPtr MakeGlobal(const Type* t, int slot, Pos p);
ExprPtr MakeVarParam(const Type* t, int slot, Pos p);
// A variable of an enclosing routine: `path` are the link cells followed from the running frame
// (one per level up), then the cell `slot` of the frame reached (a reference when `varParam`).
ExprPtr MakeUpLevel(const Type* t, std::vector<int> path, int slot, bool varParam, Pos p);
// The frame that `path` leads to from the running one.
Value* FrameAt(Ctx& c, const std::vector<int>& path);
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

// `link`: for a nested routine, the link cells to follow from the caller's frame to the callee's
// parent frame (empty: the caller's own frame); ignored for a routine of level 1.
ExprPtr MakeScriptCall(const Routine* r, ExprList args, Pos p, std::vector<int> link = {});
// An outside-library routine; `byRef[i]`: the argument is passed as a reference to its cell.
ExprPtr MakeExternalCall(const Routine* r, ExprList args, std::vector<bool> byRef, Pos p);
// A script routine as an event's value (ScriptMethod), for the run that evaluates it.
ExprPtr MakeRoutineRef(const Routine* r, const Type* eventType, Pos p);
// `o is T`: o is not nil and its class descends from T.
ExprPtr MakeIs(ExprPtr object, const HostClass* cls, Pos p);
// Late-bound members of a Variant that holds a LateBound object: a value (Get), a statement call
// (Call), an assignment (Put).
ExprPtr MakeLateGet(ExprPtr self, std::string name, ExprList args, Pos p);
ExprPtr MakeLateCall(ExprPtr self, std::string name, ExprList args, Pos p);
ExprPtr MakeNativeCall(const HostFunction* f, ExprPtr self, ExprList args, Pos p);
ExprPtr MakePropertyGet(const HostProperty* prop, ExprPtr self, ExprList index, Pos p);
ExprPtr MakeConstArray(ExprList elements, Pos p);  // `array of const` arguments

// ---- sets: masks (Kind::Set) and 32-byte bit strings (Kind::ByteSet)
struct SetRange {
  ExprPtr lo, hi;  // hi null: one element
};
// `[a, b..c]` before its type is known; the compiler turns it into one of the nodes below.
ExprPtr MakeSetLiteral(std::vector<SetRange> ranges, Pos p);
std::vector<SetRange>* SetLiteralRanges(Expr& e);  // nullptr unless a set literal
// The elements already have the set's element type.
ExprPtr MakeSetCtor(const Type* setType, std::vector<SetRange> ranges, Pos p);
ExprPtr MakeSetBinary(BinOp op, ExprPtr l, ExprPtr r, Pos p);   // Add, Sub, Mul
ExprPtr MakeSetCompare(CmpOp op, ExprPtr l, ExprPtr r, Pos p);  // Eq, Ne, Le, Ge
ExprPtr MakeInSet(ExprPtr element, ExprPtr set, Pos p);
// `x in [a, b..c]`: compared one by one, no set is built (any ordinal values).
ExprPtr MakeInList(ExprPtr element, std::vector<SetRange> ranges, Pos p);

// Built-in functions that work on several types.
enum class Magic : std::uint8_t { Length, High, Low, Assigned, Ord, Abs };
ExprPtr MakeMagic(Magic m, ExprPtr arg, const Type* result, Pos p);

// Built-in routines the compiler builds inline (RtlNodes.cpp): they take or give values of the
// argument's own type, or need the run's state or the call's position.
ExprPtr MakeSuccPred(ExprPtr ordinal, std::int64_t step, Pos p);  // Succ (+1), Pred (-1)
ExprPtr MakeSqr(ExprPtr number, const Type* result, Pos p);       // Int64, Integer or Double
ExprPtr MakeMaxMin(bool max, ExprPtr a, ExprPtr b, Pos p);        // both of the result's type
ExprPtr MakeRandom(ExprPtr range, Pos p);  // range null: a Double in [0, 1); else 0..range-1
StmtPtr MakeRandomize(Pos p);
StmtPtr MakeFreeAndNil(ExprPtr place, Pos p);
StmtPtr MakeHalt(ExprPtr exitCode, Pos p);  // exitCode null: 0
// Val(S, V, Code): S read as V's type (an integer kind or a real) into V, Code 0 or the position
// where the reading stopped.
StmtPtr MakeVal(ExprPtr text, ExprPtr number, ExprPtr code, Pos p);
// Open-array arguments: a new block with a copy of a static or dynamic array's elements (Copy of a
// dynamic array: of `count` elements from `index`, both clamped to the array as the library does;
// null: from 0, to the end), and an array constructor `[a, b, c]` (its elements already of the
// open array's element type).
ExprPtr MakeArrayCopy(ExprPtr array, const Type* type, Pos p, ExprPtr index = nullptr,
                      ExprPtr count = nullptr);
ExprPtr MakeArrayOf(ExprList elements, const Type* openType, Pos p);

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
StmtPtr MakeIncludeExclude(ExprPtr set, ExprPtr element, bool exclude, Pos p);
// `with e do body`: e's object, record value or (byRef) a reference to its record goes into the
// frame cell `slot`, through which the body reaches the members.
StmtPtr MakeWith(ExprPtr e, int slot, bool byRef, StmtPtr body, Pos p);
StmtPtr MakeLateSet(ExprPtr self, std::string name, ExprList args, ExprPtr value, Pos p);

}  // namespace script
