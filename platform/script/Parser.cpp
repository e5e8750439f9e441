// The compiler's declarations: program header, uses, const/var/type sections, routines, types.
#include "script/Parser.h"

#include <algorithm>

namespace script {

DepthGuard::DepthGuard(Parser& parser, Pos pos) : p(parser) {
  if (++p.depth_ > kMaxNesting || p.gauge_.Used() > kStackBudgetBytes) {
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
  Token t = tok_;
  Advance();
  return t;
}

Parser::Symbol* Parser::Find(const std::string& key) {
  for (auto it = locals_.rbegin(); it != locals_.rend(); ++it) {
    auto found = it->find(key);
    if (found != it->end()) return &found->second;
  }
  auto found = globals_.find(key);
  return found == globals_.end() ? nullptr : &found->second;
}

Parser::Symbol& Parser::Declare(const Token& name, SymKind kind) {
  Scope& scope = locals_.empty() ? globals_ : locals_.back();
  if (scope.count(name.key) || (locals_.empty() && env_.FindFunction(name.key))) {
    Fail(Pos{name.row, name.col}, "Duplicate identifier '" + name.text + "'");
  }
  Symbol& s = scope[name.key];
  s.kind = kind;
  s.name = name.text;
  s.pos = Pos{name.row, name.col};
  return s;
}

int Parser::NewLocal(const Type* t) {
  routine_->slots.push_back(t);
  return static_cast<int>(routine_->slots.size()) - 1;
}

int Parser::NewGlobal(const std::string& key, const Type* t) {
  program_.globals_.push_back({key, t});
  return static_cast<int>(program_.globals_.size()) - 1;
}

Type* Parser::NewType(Kind k, std::string name) {
  program_.types_.push_back(std::make_unique<Type>(k, std::move(name)));
  return program_.types_.back().get();
}

void Parser::ParseProgram() {
  program_.main_ = std::make_unique<Routine>();
  Routine& main = *program_.main_;
  main.name = "main";
  routine_ = &main;
  // The host's variables are the first globals.
  for (const auto& v : env_.Variables()) {
    const std::string key = LowerKey(v.name);
    Symbol& s = globals_[key];
    s.kind = SymKind::Var;
    s.name = v.name;
    s.type = v.type;
    s.global = true;
    s.used = true;
    s.slot = NewGlobal(key, v.type);
  }
  Advance();
  if (Accept(Tok::Program)) {
    ExpectIdent();
    Expect(Tok::Semi);
  }
  if (tok_.kind == Tok::Uses) ParseUses();
  ParseDeclarations(true);
  main.pos = Here();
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
  for (const auto& r : program_.routines_) {
    if (!r->defined) Fail(r->pos, "Unsatisfied forward declaration: '" + r->name + "'");
  }
}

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

void Parser::ParseDeclarations(bool global) {
  for (;;) {
    switch (tok_.kind) {
      case Tok::Const: ParseConstSection(); break;
      case Tok::Var: ParseVarSection(global); break;
      case Tok::Type: ParseTypeSection(); break;
      case Tok::Procedure:
      case Tok::Function:
        if (!global) Fail(Here(), "Nested procedures and functions are not supported");
        ParseRoutine();
        break;
      default: return;
    }
  }
}

ExprPtr Parser::ConstExpr(const Type** type, Value& value) {
  const Pos p = Here();
  ExprPtr e = ParseExpr();
  if (*type) e = Coerce(std::move(e), *type, p);
  if (!e->IsConst()) Fail(p, "Constant expression expected");
  try {
    value = EvalConstant(env_, *e);
  } catch (const ScriptException& ex) {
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
    ConstExpr(&type, value);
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
    if (global && Accept(Tok::Eq)) {
      const Type* t = type;
      ConstExpr(&t, initial);
      hasInitial = true;
    }
    for (const Token& n : names) {
      Symbol& s = Declare(n, SymKind::Var);
      s.type = type;
      s.global = global;
      s.slot = global ? NewGlobal(n.key, type) : NewLocal(type);
      s.used = global;  // hints are given for a routine's locals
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
    Symbol& s = Declare(name, SymKind::Type);
    s.type = type;
    Expect(Tok::Semi);
  }
}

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
        t->cells += ft->cells;
      }
      if (t->cells > env_.limits.maxTypeCells) Fail(p, "Type too large");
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
        const Type* lt = nullptr;
        Value lo, hi;
        ConstExpr(&lt, lo);
        Expect(Tok::DotDot);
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
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
      Type* t = NewType(Kind::StaticArray, "");
      t->elem = elem;
      t->low = it->first;
      t->high = it->second;
      const auto count =
          static_cast<std::uint64_t>(it->second) - static_cast<std::uint64_t>(it->first) + 1;
      const std::size_t most = env_.limits.maxTypeCells;
      if (count == 0 || count > most || count * elem->cells > most) {
        Fail(p, "Array too large");
      }
      t->cells = static_cast<std::size_t>(count) * elem->cells;
      elem = t;
    }
    return elem;
  }
  if (tok_.kind == Tok::Set) Fail(p, "Set types are not supported");
  Unexpected("Type");
}

std::vector<Param> Parser::ParseParams(std::vector<Pos>& positions) {
  std::vector<Param> params;
  if (!Accept(Tok::LParen)) return params;
  if (Accept(Tok::RParen)) return params;
  for (;;) {
    ParamMode mode = ParamMode::Value;
    if (Accept(Tok::Var)) {
      mode = ParamMode::Var;
    } else if (Accept(Tok::Const)) {
      mode = ParamMode::Const;
    } else if (tok_.kind == Tok::Ident && tok_.key == "out") {
      Advance();
      mode = ParamMode::Out;
    }
    const std::vector<Token> names = ParseNames();
    if (tok_.kind == Tok::Array) Fail(Here(), "Open array parameters are not supported");
    const Type* t = ParseType();
    for (const Token& n : names) {
      params.push_back({n.text, t, mode});
      positions.push_back(Pos{n.row, n.col});
    }
    if (!Accept(Tok::Semi)) break;
  }
  Expect(Tok::RParen);
  return params;
}

namespace {
bool SameSignature(const Signature& a, const Signature& b) {
  if (a.result != b.result || a.params.size() != b.params.size()) return false;
  for (std::size_t i = 0; i < a.params.size(); ++i) {
    if (a.params[i].type != b.params[i].type || a.params[i].mode != b.params[i].mode) return false;
  }
  return true;
}
}  // namespace

void Parser::ParseRoutine() {
  const bool isFunction = tok_.kind == Tok::Function;
  Advance();
  const Token name = ExpectIdent();
  const Pos at{name.row, name.col};
  std::vector<Pos> positions;
  Signature sig;
  sig.params = ParseParams(positions);
  if (isFunction) {
    Expect(Tok::Colon);
    sig.result = ParseType();
  }
  Expect(Tok::Semi);

  Routine* r = nullptr;
  auto existing = globals_.find(name.key);
  if (existing != globals_.end() && existing->second.kind == SymKind::Routine &&
      !existing->second.routine->defined) {
    r = existing->second.routine;
    if (!SameSignature(r->sig, sig)) {
      Fail(at, "Declaration of '" + name.text + "' differs from previous declaration");
    }
    r->sig = sig;
  } else {
    program_.routines_.push_back(std::make_unique<Routine>());
    r = program_.routines_.back().get();
    r->name = name.text;
    r->key = name.key;
    r->number = static_cast<int>(program_.routines_.size());
    r->sig = sig;
    r->pos = at;
    for (const Param& p : sig.params) r->slots.push_back(p.type);
    if (isFunction) {
      r->resultSlot = static_cast<int>(r->slots.size());
      r->slots.push_back(sig.result);
    }
    Symbol& s = Declare(name, SymKind::Routine);
    s.routine = r;
  }
  if (tok_.kind == Tok::Ident && tok_.key == "forward") {
    Advance();
    Expect(Tok::Semi);
    return;
  }

  Routine* const main = routine_;
  routine_ = r;
  inFunction_ = isFunction;
  resultAssigned_ = false;
  locals_.emplace_back();
  for (std::size_t i = 0; i < sig.params.size(); ++i) {
    Token pt;
    pt.text = sig.params[i].name;
    pt.key = LowerKey(pt.text);
    pt.row = positions[i].row;
    pt.col = positions[i].col;
    Symbol& s = Declare(pt, SymKind::Var);
    s.type = sig.params[i].type;
    s.slot = static_cast<int>(i);
    s.varParam = sig.params[i].ByRef();
    s.used = true;
  }
  if (isFunction) {
    Token rt;
    rt.text = "Result";
    rt.key = "result";
    rt.row = at.row;
    rt.col = at.col;
    Symbol& s = Declare(rt, SymKind::Var);
    s.type = sig.result;
    s.slot = r->resultSlot;
    s.isResult = true;
    s.used = true;
  }
  ParseDeclarations(false);
  const Pos bodyPos = Here();
  if (tok_.kind == Tok::Ident) Fail(bodyPos, "Unknown identifier '" + tok_.text + "'");
  Expect(Tok::Begin);
  auto body = ParseStatementList({Tok::End});
  Expect(Tok::End);
  Expect(Tok::Semi);
  r->body = MakeBlock(std::move(body), bodyPos);
  r->defined = true;
  FinishRoutineScope(*r);
  locals_.clear();
  routine_ = main;
  inFunction_ = false;
}

void Parser::FinishRoutineScope(Routine& r) {
  std::vector<const Symbol*> unused;
  for (const auto& [key, s] : locals_.front()) {
    if (s.kind == SymKind::Var && !s.used) unused.push_back(&s);
  }
  std::sort(unused.begin(), unused.end(), [](const Symbol* a, const Symbol* b) {
    return a->pos.row != b->pos.row ? a->pos.row < b->pos.row : a->pos.col < b->pos.col;
  });
  for (const Symbol* s : unused) {
    messages_.push_back(
        {Diagnostic::Kind::Hint, s->pos,
         "Variable '" + s->name + "' is declared but never used in '" + r.name + "'"});
  }
  if (r.resultSlot >= 0 && !resultAssigned_) {
    messages_.push_back({Diagnostic::Kind::Warning, r.pos,
                         "Return value of function '" + r.name + "' might be undefined"});
  }
}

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
    result.program = std::move(program);
  } catch (const CompileError& e) {
    result.messages.push_back({Diagnostic::Kind::Error, e.pos, e.text});
  }
  return result;
}

}  // namespace script
