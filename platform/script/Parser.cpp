// The compiler's declarations: program header, uses, const/var/type sections, routines, types.
#include "script/Parser.h"

#include <algorithm>

namespace script {

// Reads a script's declarations token by token and fills a Program with its types, routines,
// globals and initial values. Compile makes the Program and the Parser; ParseProgram enters the
// host's variables, then reads the header, the sections and the main block, with tok_ as the one
// token of lookahead. Names go into the current scope through Declare and come back through Find,
// while NewLocal, NewGlobal and NewType hand out slots and types. A failure throws CompileError,
// which unwinds to Compile and ends the parse.
DepthGuard::DepthGuard(Parser& parser, Pos pos) : p(parser) {
  if (++p.depth_ > kMaxNesting || p.gauge_.Used() > kStackBudgetBytes) {
    // The destructor does not run when a constructor throws, so the level is given back here.
    --p.depth_;
    p.Fail(pos, "Nesting too deep");
  }
}

Parser::Parser(const Environment& env, std::string_view text, Program& program,
               std::vector<Diagnostic>& messages)
    : env_(env), lex_(text, env.isLeadByte), program_(program), messages_(messages) {}

void Parser::Advance() {
  try {
    tok_ = lex_.Next();
  } catch (const LexError& e) {
    // Compile catches CompileError alone, so a lexer error has to become one here.
    throw CompileError{Pos{e.row, e.col}, e.text};
  }
}

bool Parser::Accept(Tok t) {
  if (tok_.kind != t) return false;
  Advance();
  return true;
}

void Parser::Fail(Pos p, std::string text) const { throw CompileError{p, std::move(text)}; }

void Parser::Unexpected(const std::string& what) const {
  std::string found = TokName(tok_.kind);
  if (tok_.kind == Tok::Ident) found = "identifier '" + tok_.text + "'";
  Fail(Here(), what + " expected but " + found + " found");
}

void Parser::Expect(Tok t) {
  if (!Accept(t)) Unexpected(TokName(t));
}

Token Parser::ExpectIdent() {
  if (tok_.kind != Tok::Ident) Unexpected("Identifier");
  // A copy, because Advance overwrites tok_.
  Token t = tok_;
  Advance();
  return t;
}

// Searches the local scopes from the innermost out, then the globals, so an inner name hides an
// outer one. The result points into a std::map node and stays valid when more names are declared.
Parser::Symbol* Parser::Find(const std::string& key) {
  for (auto it = locals_.rbegin(); it != locals_.rend(); ++it) {
    auto found = it->find(key);
    if (found != it->end()) return &found->second;
  }
  auto found = globals_.find(key);
  return found == globals_.end() ? nullptr : &found->second;
}

// Looks for a duplicate in the current scope only, so a local may hide a global. At global level a
// host function's name counts as taken too. The caller fills in the type, slot or value of the
// returned symbol.
Parser::Symbol& Parser::Declare(const Token& name, SymKind kind) {
  Scope& scope = locals_.empty() ? globals_ : locals_.back();
  if (scope.count(name.key) || (locals_.empty() && env_.FindFunction(name.key))) {
    Fail(Pos{name.row, name.col}, "Duplicate identifier '" + name.text + "'");
  }
  Symbol& s = scope[name.key];
  s.kind = kind;
  s.name = name.text;
  s.pos = Pos{name.row, name.col};
  s.level = routine_ ? routine_->level : 0;
  return s;
}

// A slot is an index into the routine's list: with three slots in use the next one is 3.
int Parser::NewLocal(const Type* t) {
  routine_->slots.push_back(t);
  return static_cast<int>(routine_->slots.size()) - 1;
}

int Parser::NewGlobal(const std::string& key, const Type* t) {
  program_.globals_.push_back({key, t});
  return static_cast<int>(program_.globals_.size()) - 1;
}

// The Program owns the type. Its vector holds unique_ptrs, so raw Type pointers kept elsewhere
// survive its growth.
Type* Parser::NewType(Kind k, std::string name) {
  program_.types_.push_back(std::make_unique<Type>(k, std::move(name)));
  return program_.types_.back().get();
}

void Parser::ParseProgram() {
  program_.main_ = std::make_unique<Routine>();
  Routine& main = *program_.main_;
  main.name = "main";
  // NewLocal uses routine_ unchecked, so it must be set before anything is parsed.
  routine_ = &main;
  // The host's variables are the first globals.
  for (const auto& v : env_.Variables()) {
    const std::string key = LowerKey(v.name);
    // Entered directly, as there is no token to give Declare. A script global of the same name is
    // then a duplicate.
    Symbol& s = globals_[key];
    s.kind = SymKind::Var;
    s.name = v.name;
    s.type = v.type;
    s.global = true;
    s.used = true;
    s.slot = NewGlobal(key, v.type);
  }
  // Loads the first token; until here tok_ holds nothing from the text.
  Advance();
  if (Accept(Tok::Program)) {
    ExpectIdent();
    Expect(Tok::Semi);
  }
  if (tok_.kind == Tok::Uses) ParseUses();
  ParseDeclarations(true);
  main.pos = Here();
  // Text that ends after the declarations is a program with an empty body.
  std::vector<StmtPtr> body;
  if (Accept(Tok::Begin)) {
    body = ParseStatementList({Tok::End});
    Expect(Tok::End);
    Expect(Tok::Dot);
  } else if (tok_.kind != Tok::Eof) {
    if (tok_.kind == Tok::Ident) Fail(Here(), "Unknown identifier '" + tok_.text + "'");
    Unexpected("'begin'");
  }
  main.body = MakeBlock(std::move(body), main.pos);
  main.defined = true;
  // Checked last, because a forward routine may get its body anywhere later in the declarations.
  for (const auto& r : program_.routines_) {
    if (!r->defined) Fail(r->pos, "Unsatisfied forward declaration: '" + r->name + "'");
  }
}

// Unit names are only checked against the host's; nothing is imported here.
void Parser::ParseUses() {
  Advance();
  for (;;) {
    const Token unit = ExpectIdent();
    if (!env_.HasUnit(unit.key)) {
      Fail(Pos{unit.row, unit.col}, "Unknown identifier '" + unit.text + "'");
    }
    if (!Accept(Tok::Comma)) break;
  }
  Expect(Tok::Semi);
}

// Sections may come in any order and repeat. The first token that opens none of them is left in
// tok_ for the caller.
void Parser::ParseDeclarations(bool global) {
  for (;;) {
    switch (tok_.kind) {
      case Tok::Const: ParseConstSection(); break;
      case Tok::Var: ParseVarSection(global); break;
      case Tok::Type: ParseTypeSection(); break;
      case Tok::Procedure:
      case Tok::Function: ParseRoutine(); break;
      default: return;
    }
  }
}

// On entry *type is the type wanted, or null to take it from the expression; on return it is the
// type of the result. A set literal with no wanted type gets the one its elements suggest.
ExprPtr Parser::ConstExpr(const Type** type, Value& value) {
  const Pos p = Here();
  ExprPtr e = ParseExpr();
  if (*type) {
    e = Coerce(std::move(e), *type, p);
  } else if (SetLiteralRanges(*e)) {
    e = MaterialiseSet(std::move(e));
  }
  if (!e->IsConst()) Fail(p, "Constant expression expected");
  try {
    value = EvalConstant(env_, *e);
  } catch (const ScriptException& ex) {
    // An exception raised while evaluating becomes a compile error at the start of the expression.
    Fail(p, ex.message);
  }
  *type = e->type;
  return e;
}

void Parser::ParseConstSection() {
  Advance();
  while (tok_.kind == Tok::Ident) {
    const Token name = tok_;
    Advance();
    const Type* type = nullptr;
    if (Accept(Tok::Colon)) type = ParseType();
    Expect(Tok::Eq);
    Value value;
    if (type) {
      value = ParseTypedValue(type);
    } else {
      ConstExpr(&type, value);
    }
    // Declared only after its value is read, so a constant cannot refer to itself: in `const N = N
    // + 1` the second N is an outer one or an error.
    Symbol& s = Declare(name, SymKind::Const);
    s.type = type;
    s.value = std::move(value);
    Expect(Tok::Semi);
  }
}

std::vector<Token> Parser::ParseNames() {
  std::vector<Token> names;
  for (;;) {
    names.push_back(ExpectIdent());
    if (!Accept(Tok::Comma)) break;
  }
  Expect(Tok::Colon);
  return names;
}

void Parser::ParseVarSection(bool global) {
  Advance();
  while (tok_.kind == Tok::Ident) {
    const std::vector<Token> names = ParseNames();
    const Type* type = ParseType();
    Value initial;
    bool hasInitial = false;
    // Only globals take an initial value; in a routine the '=' is left for Expect to reject.
    if (global && Accept(Tok::Eq)) {
      initial = ParseTypedValue(type);
      hasInitial = true;
    }
    for (const Token& n : names) {
      Symbol& s = Declare(n, SymKind::Var);
      s.type = type;
      s.global = global;
      s.slot = global ? NewGlobal(n.key, type) : NewLocal(type);
      s.used = global;  // hints are given for a routine's locals
      // One value serves the whole name list: `A, B: Integer = 3` records 3 for both slots.
      if (hasInitial) program_.initial_.emplace_back(s.slot, initial);
    }
    Expect(Tok::Semi);
  }
}

void Parser::ParseTypeSection() {
  Advance();
  while (tok_.kind == Tok::Ident) {
    const Token name = tok_;
    Advance();
    Expect(Tok::Eq);
    const std::size_t before = program_.types_.size();
    const Type* type = ParseType();
    // A new type takes the declared name; `type TAlias = Integer` only names an existing one.
    if (program_.types_.size() > before && program_.types_.back().get() == type) {
      program_.types_.back()->name = name.text;
    }
    // The name exists only once its type is read, so a record cannot contain itself and its size
    // in cells is known by now.
    Symbol& s = Declare(name, SymKind::Type);
    s.type = type;
    Expect(Tok::Semi);
  }
}

// A script symbol hides a host type of the same name even when it is not a type: that is an error,
// and the host is not asked.
const Type* Parser::NamedType(const Token& t) {
  if (Symbol* s = Find(t.key)) {
    if (s->kind == SymKind::Type) return s->type;
    Fail(Pos{t.row, t.col}, "Type expected but '" + t.text + "' found");
  }
  if (const Type* type = env_.FindType(t.key)) return type;
  Fail(Pos{t.row, t.col}, "Unknown identifier '" + t.text + "'");
}

const Type* Parser::ParseType() {
  DepthGuard guard(*this, Here());
  const Pos p = Here();
  if (tok_.kind == Tok::Ident) {
    const Token t = tok_;
    Advance();
    return NamedType(t);
  }
  if (Accept(Tok::LParen)) {
    Type* t = NewType(Kind::Enum, "");
    for (;;) {
      const Token member = ExpectIdent();
      Symbol& s = Declare(member, SymKind::Const);
      s.type = t;
      // The ordinal is the number of members so far, so it is taken before push_back: (Red, Green)
      // gives 0 and 1. Members are constants of the surrounding scope.
      s.value = Value::Int(static_cast<std::int64_t>(t->members.size()));
      t->members.push_back(member.text);
      if (!Accept(Tok::Comma)) break;
    }
    Expect(Tok::RParen);
    return t;
  }
  if (Accept(Tok::Record)) {
    Type* t = NewType(Kind::Record, "");
    t->cells = 0;
    while (tok_.kind == Tok::Ident) {
      const std::vector<Token> names = ParseNames();
      const Type* ft = ParseType();
      for (const Token& n : names) {
        if (t->FieldIndex(n.key) >= 0) {
          Fail(Pos{n.row, n.col}, "Duplicate identifier '" + n.text + "'");
        }
        t->fields.push_back({n.text, n.key, ft});
        // The size is counted for each name: `A, B: T` with a T of 3 cells adds 6.
        t->cells += ft->cells;
      }
      if (t->cells > env_.limits.maxTypeCells) Fail(p, "Type too large");
      // The ';' before 'end' may be left out.
      if (!Accept(Tok::Semi)) break;
    }
    Expect(Tok::End);
    return t;
  }
  if (Accept(Tok::Array)) {
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    if (Accept(Tok::LBrack)) {
      for (;;) {
        const Pos rp = Here();
        // array[TEnum]: the whole range of an ordinal type.
        const Symbol* named = tok_.kind == Tok::Ident ? Find(tok_.key) : nullptr;
        // A script name that is not a type, such as a constant N, gives null here and is read
        // below as a low bound, even if the host has a type of that name.
        const Type* indexType = named ? (named->kind == SymKind::Type ? named->type : nullptr)
                                : tok_.kind == Tok::Ident ? env_.FindType(tok_.key)
                                                          : nullptr;
        if (indexType) {
          Advance();
          if (!indexType->IsOrdinal() || indexType->IsSet()) Fail(rp, "Ordinal type required");
          ranges.emplace_back(OrdinalLow(indexType), OrdinalHigh(indexType));
          if (!Accept(Tok::Comma)) break;
          continue;
        }
        const Type* lt = nullptr;
        Value lo, hi;
        ConstExpr(&lt, lo);
        Expect(Tok::DotDot);
        // Starting from the low bound's type makes ConstExpr coerce the high bound to it.
        const Type* ht = lt;
        ConstExpr(&ht, hi);
        if (!lt->IsOrdinal()) Fail(rp, "Ordinal type required");
        if (hi.i < lo.i) Fail(rp, "Low bound exceeds high bound");
        ranges.emplace_back(lo.i, hi.i);
        if (!Accept(Tok::Comma)) break;
      }
      Expect(Tok::RBrack);
    }
    Expect(Tok::Of);
    if (tok_.kind == Tok::Const) Fail(Here(), "'array of const' is only for host functions");
    const Type* elem = ParseType();
    if (ranges.empty()) {
      Type* t = NewType(Kind::DynArray, "");
      t->elem = elem;
      return t;
    }
    // Built from the last range to the first, so the first ends up outermost: `array[0..1, 0..2]
    // of T` is an array[0..1] of array[0..2] of T. With a T of 2 cells the inner array has 3 * 2 =
    // 6 and the outer 2 * 6 = 12.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
      Type* t = NewType(Kind::StaticArray, "");
      t->elem = elem;
      t->low = it->first;
      t->high = it->second;
      // Unsigned arithmetic keeps wide ranges defined: -1..3 gives 5, and the full 64-bit range
      // wraps to 0, which the test below rejects.
      const auto count =
          static_cast<std::uint64_t>(it->second) - static_cast<std::uint64_t>(it->first) + 1;
      const std::size_t most = env_.limits.maxTypeCells;
      // The count is tested alone first, so the product is taken only for a count within the
      // limit.
      if (count == 0 || count > most || count * elem->cells > most) {
        Fail(p, "Array too large");
      }
      t->cells = static_cast<std::size_t>(count) * elem->cells;
      elem = t;
    }
    return elem;
  }
  if (Accept(Tok::Set)) return ParseSetType(p);
  Unexpected("Type");
}

Value Parser::ParseTypedValue(const Type* t) {
  DepthGuard guard(*this, Here());
  if (!t->IsAggregate()) {
    Value v;
    // The parameter t is a local copy, so the type ConstExpr writes back does not reach the
    // caller.
    ConstExpr(&t, v);
    return v;
  }
  Value v;
  InitValue(t, v);
  std::vector<Value>& cells = v.Block()->v;
  Expect(Tok::LParen);
  if (t->kind == Kind::StaticArray) {
    // Each element needs a value: for three elements `(1, 2)` fails at the missing comma and `(1,
    // 2, 3, 4)` at the missing ')'.
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i) Expect(Tok::Comma);
      cells[i] = ParseTypedValue(t->elem);
    }
  } else {
    while (tok_.kind == Tok::Ident) {
      const Token field = ExpectIdent();
      const int index = t->FieldIndex(field.key);
      if (index < 0) Fail(Pos{field.row, field.col}, "Unknown identifier '" + field.text + "'");
      Expect(Tok::Colon);
      // Fields may come in any order, and one left out keeps what InitValue gave it.
      cells[static_cast<std::size_t>(index)] =
          ParseTypedValue(t->fields[static_cast<std::size_t>(index)].type);
      if (!Accept(Tok::Semi)) break;
    }
  }
  Expect(Tok::RParen);
  return v;
}

// The size is checked before the lexer sees the text. The result has a program only when the whole
// parse succeeded; messages gathered before an error are kept.
CompileResult Compile(const Environment& env, std::string_view text) {
  CompileResult result;
  if (text.size() > kMaxScriptBytes) {
    result.messages.push_back({Diagnostic::Kind::Error, Pos{1, 1},
                               "Script text too large: " + std::to_string(text.size()) +
                                   " bytes (limit " + std::to_string(kMaxScriptBytes) + ")"});
    return result;
  }
  auto program = std::make_unique<Program>(env);
  try {
    Parser parser(env, text, *program, result.messages);
    parser.ParseProgram();
    // The parser still refers to the Program, which stays in place when its unique_ptr is moved.
    result.program = std::move(program);
  } catch (const CompileError& e) {
    result.messages.push_back({Diagnostic::Kind::Error, e.pos, e.text});
  }
  return result;
}

}  // namespace script
