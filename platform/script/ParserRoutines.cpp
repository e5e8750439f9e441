// The compiler's routines: headers, parameters, bodies, nested routines (with the links that
// reach their parents' frames), forward and outside-library declarations.
#include <algorithm>

#include "script/Parser.h"

namespace script {
namespace {

// What an outside routine can take and give: ordinals, Singles, Doubles and Currency values (each
// at its own width), texts (as the address of their characters) and references to ordinals and
// reals. Extended has a form of its own in each library, and libraries answer a Currency in
// different registers: both are refused here rather than passed wrongly.
bool Marshalable(const Type* t, bool byRef) {
  // Has to precede the next test, which looks at the kind alone. Currency passes here as a
  // parameter; ParseExternal refuses it separately as a result.
  if (t == &Builtins().extended) return false;
  if ((t->IsOrdinal() && !t->IsSet()) || t->kind == Kind::Real) return true;
  return t->kind == Kind::String && !byRef;
}

// Returns an empty text for other types, so callers can append it to any message.
std::string RealAdvice(const Type* t) {
  if (t == &Builtins().extended) return ": declare it as Double";
  if (t == &Builtins().currency) return ": declare it as Int64 (the value times 10000)";
  return std::string();
}

}  // namespace

bool SignaturesMatch(const Signature& a, const Signature& b) {
  // Types are compared by address, and two procedures match because both results are null.
  // Parameter names and default values play no part.
  if (a.result != b.result || a.params.size() != b.params.size()) return false;
  for (std::size_t i = 0; i < a.params.size(); ++i) {
    const Type* at = a.params[i].type;
    const Type* bt = b.params[i].type;
    // Each declaration of an open array makes a type of its own: equal when their elements are.
    const bool sameType = at == bt || (at->open && bt->open && at->elem == bt->elem);
    if (!sameType || a.params[i].mode != b.params[i].mode) return false;
  }
  return true;
}

// Fills positions in step with the result, one entry for each parameter; ParseRoutineBody indexes
// both with the same number. Missing and empty parentheses both mean no parameters.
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
      // Not a keyword token but an identifier recognized by its key, so an `out` that opens a
      // group is always taken as the mode.
      Advance();
      mode = ParamMode::Out;
    }
    const std::vector<Token> names = ParseNames();
    const Type* t = tok_.kind == Tok::Array ? ParseOpenArrayType() : ParseType();
    Param param;
    param.type = t;
    param.mode = mode;
    if (Accept(Tok::Eq)) {
      // A default needs a by-value parameter standing alone: `a, b: Integer = 1` is refused.
      if (param.ByRef() || names.size() != 1) Fail(Here(), "Default value not allowed here");
      const Type* dt = t;
      ConstExpr(&dt, param.defaultValue);
      param.hasDefault = true;
    }
    // Names in one group share type and mode but become separate parameters: `a, b: Integer` adds
    // two entries.
    for (const Token& n : names) {
      param.name = n.text;
      params.push_back(param);
      positions.push_back(Pos{n.row, n.col});
    }
    if (!Accept(Tok::Semi)) break;
  }
  Expect(Tok::RParen);
  return params;
}

// Chooses the access by distance: globals directly, the routine's own variables in its frame, and
// those of enclosing routines through the links. A var parameter keeps its extra indirection in
// either frame.
ExprPtr Parser::VarNode(const Symbol& s, Pos p) {
  if (s.global) return MakeGlobal(s.type, s.slot, p);
  const int hops = routine_->level - s.level;
  if (hops > 0) return MakeUpLevel(s.type, LinkPath(hops), s.slot, s.varParam, p);
  if (s.varParam) return MakeVarParam(s.type, s.slot, p);
  return MakeLocal(s.type, s.slot, p);
}

// Lists the link slots to follow, innermost first. A level 3 routine reading a level 1 variable
// has two hops: its own link slot leads to the level 2 frame, and that frame's link slot to level
// 1.
std::vector<int> Parser::LinkPath(int hops) const {
  std::vector<int> path;
  const Routine* r = routine_;
  for (int i = 0; i < hops && r; ++i, r = r->parent) path.push_back(r->linkSlot);
  return path;
}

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

  // Only the innermost scope is searched for an earlier header, so a nested routine may reuse the
  // name of an outer one.
  Scope& scope = locals_.empty() ? globals_ : locals_.back();
  Routine* r = nullptr;
  auto existing = scope.find(name.key);
  if (existing != scope.end() && existing->second.kind == SymKind::Routine &&
      !existing->second.routine->defined) {
    // The forward's Routine object is completed in place, so calls already bound to it stay valid.
    r = existing->second.routine;
    if (!SignaturesMatch(r->sig, sig)) {
      Fail(at, "Declaration of '" + name.text + "' differs from previous declaration");
    }
    for (std::size_t i = 0; i < sig.params.size(); ++i) {  // defaults stay with the first
      // The body is compiled with the names in this header, which may differ from those in the
      // forward. The sizes are known to agree after SignaturesMatch.
      r->sig.params[i].name = sig.params[i].name;
    }
  } else {
    // Each Routine is allocated on its own, so pointers to it survive when the vector grows.
    program_.routines_.push_back(std::make_unique<Routine>());
    r = program_.routines_.back().get();
    r->name = name.text;
    r->key = name.key;
    // Numbers start at 1, since the new entry is already counted.
    r->number = static_cast<int>(program_.routines_.size());
    r->sig = sig;
    r->pos = at;
    r->level = routine_->level + 1;
    // A level 1 routine has no enclosing frame to reach, hence neither parent nor link slot.
    r->parent = r->level > 1 ? routine_ : nullptr;
    // Parameters come first, so parameter i sits in slot i, as ParseRoutineBody assumes. A nested
    // function with two parameters has them in slots 0 and 1, its result in 2 and its link in 3.
    for (const Param& p : sig.params) r->slots.push_back(p.type);
    if (isFunction) {
      r->resultSlot = static_cast<int>(r->slots.size());
      r->slots.push_back(sig.result);
    }
    if (r->parent) {
      r->linkSlot = static_cast<int>(r->slots.size());
      r->slots.push_back(&Builtins().nil);
    }
    // Declared before the body is read, which lets the routine call itself.
    Symbol& s = Declare(name, SymKind::Routine);
    s.routine = r;
  }
  if (tok_.kind == Tok::Ident && tok_.key == "forward") {
    Advance();
    Expect(Tok::Semi);
    // The routine stays undefined, which is how a later header recognizes it as the one to
    // complete.
    return;
  }
  if (tok_.kind == Tok::Ident && tok_.key == "external") return ParseExternal(*r);
  ParseRoutineBody(*r, positions);
}

void Parser::ParseRoutineBody(Routine& r, const std::vector<Pos>& positions) {
  // The enclosing routine's state comes back once this body is read.
  struct Saved {
    Parser& p;
    Routine* routine;
    bool inFunction;
    int loops, handlers;
    std::vector<WithScope> withs;
    std::size_t scopes;
    ~Saved() {
      // As a destructor this runs however the body is left, and drops the scopes opened since.
      p.locals_.resize(scopes);
      p.routine_ = routine;
      p.inFunction_ = inFunction;
      p.loopDepth_ = loops;
      p.handlerDepth_ = handlers;
      p.withs_ = std::move(withs);
    }
  } saved{*this,         routine_,          inFunction_,   loopDepth_,
          handlerDepth_, std::move(withs_), locals_.size()};
  routine_ = &r;
  inFunction_ = r.resultSlot >= 0;
  // Loops and handlers are counted afresh, so those around the enclosing code do not count inside
  // this body.
  loopDepth_ = handlerDepth_ = 0;
  withs_.clear();
  locals_.emplace_back();
  // An index rather than a reference, because nested routines add scopes and may move the vector's
  // storage.
  const std::size_t scope = locals_.size() - 1;
  for (std::size_t i = 0; i < r.sig.params.size(); ++i) {
    Token pt;
    pt.text = r.sig.params[i].name;
    pt.key = LowerKey(pt.text);
    pt.row = positions[i].row;
    pt.col = positions[i].col;
    Symbol& s = Declare(pt, SymKind::Var);
    s.type = r.sig.params[i].type;
    s.slot = static_cast<int>(i);
    s.varParam = r.sig.params[i].ByRef();
    // Marked in advance, so an unused parameter gives no hint.
    s.used = true;
  }
  if (inFunction_) {
    Token rt;
    rt.text = "Result";
    rt.key = "result";
    rt.row = r.pos.row;
    rt.col = r.pos.col;
    Symbol& s = Declare(rt, SymKind::Var);
    s.type = r.sig.result;
    s.slot = r.resultSlot;
    s.isResult = true;
    s.routine = &r;
    // Result gets no unused hint either; whether it was assigned is tracked separately in
    // resultAssigned_.
    s.used = true;
  }
  ParseDeclarations(false);
  const Pos bodyPos = Here();
  // A stray word where begin belongs is reported by name instead of as a missing begin.
  if (tok_.kind == Tok::Ident) Fail(bodyPos, "Unknown identifier '" + tok_.text + "'");
  Expect(Tok::Begin);
  auto body = ParseStatementList({Tok::End});
  Expect(Tok::End);
  Expect(Tok::Semi);
  r.body = MakeBlock(std::move(body), bodyPos);
  r.defined = true;
  // Must happen here, while the scope still exists: the destructor of saved removes it on return.
  FinishRoutineScope(r, locals_[scope]);
}

void Parser::ParseExternal(Routine& r) {
  Advance();
  const Pos p = Here();
  if (tok_.kind != Tok::StrLit) Unexpected("string constant");
  const std::string text = tok_.text;
  Advance();
  Expect(Tok::Semi);
  auto decl = std::make_unique<ExternalDecl>();
  decl->routine = r.name;
  decl->sig = r.sig;
  const std::size_t at = text.find('@');
  std::vector<std::string> words;
  // Without an @ the loop starts at the end and finds no words, which the check below reports.
  // Repeated spaces give empty pieces, which are skipped.
  for (std::size_t i = at == std::string::npos ? text.size() : at + 1; i < text.size();) {
    const std::size_t end = std::min(text.find(' ', i), text.size());
    if (end > i) words.push_back(text.substr(i, end - i));
    i = end + 1;
  }
  if (at == 0 || at == std::string::npos || words.empty()) {
    Fail(p, "Invalid outside-library declaration '" + text +
                "': 'Name@library.dll stdcall' (or cdecl) expected");
  }
  decl->function = text.substr(0, at);
  decl->library = words[0];
  // Options may come in any order and letter case. If two conventions are named the last one
  // counts; if none is, the default of ExternalDecl stays.
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string option = LowerKey(words[i]);
    if (option == "stdcall") {
      decl->conv = CallConv::Stdcall;
    } else if (option == "cdecl") {
      decl->conv = CallConv::Cdecl;
    } else if (option == "loadwithalteredsearchpath") {
      decl->alteredSearchPath = true;
    } else if (option == "register" || option == "pascal" || option == "safecall") {
      Fail(p,
           "Calling convention '" + words[i] + "' is not supported for outside-library routines");
    } else if (option != "delayload") {  // every library is loaded at the routine's first call
      Fail(p, "Unknown option '" + words[i] + "' in outside-library declaration");
    }
  }
  for (const Param& param : r.sig.params) {
    if (!Marshalable(param.type, param.ByRef())) {
      Fail(p, std::string(param.ByRef() ? "var " : "") + "'" + param.type->name +
                  "' cannot be passed to an outside-library routine" + RealAdvice(param.type));
    }
  }
  const Type* result = r.sig.result;
  // A procedure has a null result and skips this check.
  if (result && (!Marshalable(result, false) || result == &Builtins().currency)) {
    Fail(p, "'" + result->name + "' cannot be returned by an outside-library routine" +
                RealAdvice(result));
  }
  // Checked last, so mistakes in the declaration itself are reported even where no binder is
  // installed.
  if (!env_.externalBinder) Fail(p, "Outside-library routines are not available");
  r.external = std::move(decl);
  // Counts as complete without a body, so a later header of the same name is not taken as its
  // continuation.
  r.defined = true;
}

void Parser::FinishRoutineScope(Routine& r, const Scope& scope) {
  std::vector<const Symbol*> unused;
  for (const auto& [key, s] : scope) {
    if (s.kind == SymKind::Var && !s.used) unused.push_back(&s);
  }
  // Sorted by row, then column, so the hints follow the source rather than the order of the
  // scope's container.
  std::sort(unused.begin(), unused.end(), [](const Symbol* a, const Symbol* b) {
    return a->pos.row != b->pos.row ? a->pos.row < b->pos.row : a->pos.col < b->pos.col;
  });
  for (const Symbol* s : unused) {
    messages_.push_back(
        {Diagnostic::Kind::Hint, s->pos,
         "Variable '" + s->name + "' is declared but never used in '" + r.name + "'"});
  }
  // Asks only whether an assignment was recorded for this routine, not whether every path reaches
  // one.
  if (r.resultSlot >= 0 && !resultAssigned_.count(&r)) {
    messages_.push_back({Diagnostic::Kind::Warning, r.pos,
                         "Return value of function '" + r.name + "' might be undefined"});
  }
}

}  // namespace script
