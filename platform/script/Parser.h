#pragma once
// The compiler: one pass of recursive descent that checks types and builds the node tree with
// resolved slots as it reads. It stops at the first error. Internal to the script library.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "script/Environment.h"
#include "script/Lexer.h"
#include "script/Nodes.h"
#include "script/Program.h"

namespace script {

struct CompileError {
  Pos pos;
  std::string text;
};

// Two routine shapes are one: the same parameter types and modes and the same result.
bool SignaturesMatch(const Signature& a, const Signature& b);

class Parser;
// One level of statement, expression or type nesting while it is being read: bounded, so hostile
// text cannot take the compiler's recursion (or the evaluator's) past the C++ stack.
struct DepthGuard {
  DepthGuard(Parser& parser, Pos pos);
  ~DepthGuard();
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  Parser& p;
};

class Parser {
 public:
  Parser(const Environment& env, std::string_view text, Program& program,
         std::vector<Diagnostic>& messages);
  void ParseProgram();

 private:
  // ---- symbols
  enum class SymKind { Const, Type, Var, Routine };
  struct Symbol {
    SymKind kind;
    std::string name;
    const Type* type = nullptr;
    Value value;                 // Const
    int slot = -1;               // Var
    bool global = false;         // Var
    bool varParam = false;       // Var
    bool isResult = false;       // Var: a function's Result
    bool used = false;           // Var: read or written somewhere
    Routine* routine = nullptr;  // Routine; for a Result, its function
    int level = 0;               // Var: the nesting level of the routine that declared it
    Pos pos;
  };
  using Scope = std::map<std::string, Symbol>;
  Symbol* Find(const std::string& key);
  Symbol& Declare(const Token& name, SymKind kind);

  // A designator: a value, a property of an object, or a character of a string.
  struct Desig {
    ExprPtr expr;
    const HostProperty* prop = nullptr;
    ExprPtr self;
    ExprList index;
    ExprPtr str;  // s[i]: the string (a place) and its index in `index`
    Pos member;   // where the property's name is
    bool call = false;
    // A member of a Variant reached by name at run time: `self`, its name and its arguments (in
    // `index`).
    bool late = false;
    std::string lateName;
  };
  // A `with` statement's record or object, reached through a frame cell while its body is read.
  struct WithScope {
    const Type* type;
    int slot;
    bool byRef;
  };

  // ---- tokens
  void Advance();
  bool Accept(Tok t);
  void Expect(Tok t);
  Token ExpectIdent();
  [[noreturn]] void Fail(Pos p, std::string text) const;
  [[noreturn]] void Unexpected(const std::string& what) const;
  Pos Here() const { return Pos{tok_.row, tok_.col}; }

  // ---- declarations
  void ParseUses();
  void ParseDeclarations(bool global);
  std::vector<Token> ParseNames();  // "a, b, c :"
  void ParseConstSection();
  void ParseVarSection(bool global);
  void ParseTypeSection();
  void ParseRoutine();
  void ParseRoutineBody(Routine& r, const std::vector<Pos>& positions);
  void ParseExternal(Routine& r);
  std::vector<Param> ParseParams(std::vector<Pos>& positions);
  const Type* ParseType();
  const Type* ParseSetType(Pos p);
  const Type* NamedType(const Token& t);
  Type* NewType(Kind k, std::string name);
  int NewLocal(const Type* t);
  int NewGlobal(const std::string& key, const Type* t);
  void FinishRoutineScope(Routine& r, const Scope& scope);
  // The value of a typed constant or an initialised variable: `(a, b)` for arrays,
  // `(X: 1; Y: 2)` for records, a constant expression otherwise.
  Value ParseTypedValue(const Type* t);
  // Names of routines and variables across nesting levels.
  ExprPtr VarNode(const Symbol& s, Pos p);
  std::vector<int> LinkPath(int hops) const;

  // ---- statements
  StmtPtr ParseStatement();
  StmtPtr ParseCompound();
  std::vector<StmtPtr> ParseStatementList(std::initializer_list<Tok> until);
  StmtPtr ParseAssignOrCall();
  StmtPtr ParseIf();
  StmtPtr ParseWhile();
  StmtPtr ParseRepeat();
  StmtPtr ParseFor();
  StmtPtr ParseCase();
  StmtPtr ParseTry();
  StmtPtr ParseRaise();
  StmtPtr ParseWith();
  StmtPtr ParseBuiltinStatement(const std::string& key, Pos p);
  StmtPtr ParseExit(Pos p);

  // ---- expressions
  ExprPtr ParseExpr(ExprList* concatParts = nullptr);
  ExprPtr ParseSimple(ExprList* concatParts);
  ExprPtr ParseTerm();
  ExprPtr ParseFactor();
  ExprPtr Binary(Tok op, ExprPtr l, ExprPtr r, Pos p);
  ExprPtr Relational(Tok op, ExprPtr l, ExprPtr r, Pos p);
  ExprPtr Concat(ExprList parts, Pos p);
  ExprPtr Coerce(ExprPtr e, const Type* to, Pos p);
  ExprPtr ExpectOrdinal(ExprPtr e);
  ExprPtr ConstExpr(const Type** type, Value& value);
  ExprPtr Grown(ExprPtr node, int childHeight);
  // The class type named after `is` or `as` (read here), checked against the object operand.
  const Type* ClassOperand(const Expr& object, const char* op, Pos p);
  // Sets (ParserSets.cpp).
  ExprPtr ParseSetConstructor();
  const Type* SetTypeFor(const Type* element, Pos p);
  ExprPtr CoerceSetLiteral(ExprPtr literal, const Type* setType, Pos p);
  ExprPtr MaterialiseSet(ExprPtr e);  // a set literal as the set type its elements suggest
  ExprPtr SetElement(ExprPtr e, const Type* setType, Pos p);
  ExprPtr SetOperation(Tok op, ExprPtr l, ExprPtr r, Pos p);
  ExprPtr InOperation(ExprPtr element, ExprPtr set, Pos p);

  // ---- designators and calls
  Desig ParseDesignator();
  ExprPtr Rvalue(Desig d, Pos p);
  ExprPtr ParsePlace(const char* what);  // a designator that must be a variable
  // `open`: the token before the arguments ('(' or '['), or Tok::Eof when there are none.
  ExprList ParseArguments(const std::vector<Param>& params, Pos p, Tok open);
  ExprPtr ParseArgument(const Param& param);
  ExprPtr ParseTypecast(const Type* t, Pos p);
  bool ParseMagic(const std::string& key, Pos p, Desig& out);
  // Built-ins compiled inline (ParserBuiltins.cpp): Succ, Pred, Sqr, Random, Copy, Max and Min as
  // values; FreeAndNil, Halt, Randomize and Val as statements (nullptr when `key` is none of them;
  // nothing is read then).
  bool ParseRtlMagic(const std::string& key, Pos p, Desig& out);
  StmtPtr ParseRtlStatement(const std::string& key, Pos p);
  ExprPtr ParseCopy(ExprPtr first, Pos p, Pos ap);
  ExprPtr ParseMaxMin(bool max, ExprPtr a, Pos ap);
  // Open-array parameters: their type (`array of T`) and their arguments.
  const Type* ParseOpenArrayType();
  ExprPtr ParseOpenArrayArgument(const Param& param, Pos p);
  void Members(Desig& d);
  void Member(Desig& d, const Token& member, Pos mp);
  bool ResolveWith(const Token& id, Pos p, Desig& d);
  void CallRoutine(Routine* r, Pos p, Desig& d);
  ExprPtr ParseEventValue(const Type* eventType, Pos p);

  const Environment& env_;
  Lexer lex_;
  Token tok_;
  Program& program_;
  std::vector<Diagnostic>& messages_;
  Scope globals_;
  std::vector<Scope> locals_;   // the routine's scope, then `on E:` scopes
  Routine* routine_ = nullptr;  // the routine being compiled (the main block: program_.main_)
  bool inFunction_ = false;
  std::set<const Routine*> resultAssigned_;      // functions whose Result is set somewhere
  std::vector<WithScope> withs_;                 // innermost last
  std::map<const Type*, const Type*> setTypes_;  // enumeration -> its set type
  int handlerDepth_ = 0;  // `except` handlers around the statement (a bare `raise` needs one)
  int loopDepth_ = 0;     // loops around the statement (break/continue need one)
  int scriptCalls_ = 0;   // script routine calls built so far
  int depth_ = 0;
  StackGauge gauge_;
  friend struct DepthGuard;
};

inline DepthGuard::~DepthGuard() { --p.depth_; }

}  // namespace script
