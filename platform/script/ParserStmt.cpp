// The compiler's statements.
#include <algorithm>

#include "script/Parser.h"

namespace script {

// Stops at a token from `until` without consuming it, so the caller still has to Expect or Accept
// it. Empty statements come back null and are not stored, which lets `a;; b; end` yield just `a`
// and `b`. A statement followed by neither a semicolon nor a terminator is an error.
std::vector<StmtPtr> Parser::ParseStatementList(std::initializer_list<Tok> until) {
  std::vector<StmtPtr> list;
  for (;;) {
    if (StmtPtr s = ParseStatement()) list.push_back(std::move(s));
    if (Accept(Tok::Semi)) continue;
    for (Tok t : until) {
      if (tok_.kind == t) return list;
    }
    Unexpected("';'");
  }
}

// Null means an empty statement, not a failure; the token that ended it is left for the caller.
// Bodies such as the one in `while x do ;` are therefore passed on as null. Nested statements
// recurse through here, which is why the depth guard sits at the top.
StmtPtr Parser::ParseStatement() {
  DepthGuard guard(*this, Here());
  switch (tok_.kind) {
    case Tok::Semi:
    case Tok::End:
    case Tok::Until:
    case Tok::Else:
    case Tok::Except:
    case Tok::Finally: return nullptr;  // the empty statement
    default: break;
  }
  // Recorded before the statement is parsed, so an outer statement precedes its inner ones and the
  // list stays in source order. Program::StatementNumber depends on that order, as it stops at the
  // first later position. A `begin` block has an entry of its own.
  routine_->statements.push_back(Here());
  switch (tok_.kind) {
    case Tok::Begin: return ParseCompound();
    case Tok::If: return ParseIf();
    case Tok::While: return ParseWhile();
    case Tok::Repeat: return ParseRepeat();
    case Tok::For: return ParseFor();
    case Tok::Case: return ParseCase();
    case Tok::Try: return ParseTry();
    case Tok::Raise: return ParseRaise();
    case Tok::With: return ParseWith();
    case Tok::Ident:
    case Tok::LParen: return ParseAssignOrCall();
    case Tok::Goto:
    case Tok::Asm:
    case Tok::Inherited: Fail(Here(), TokName(tok_.kind) + " is not supported");
    default: Unexpected("Statement");
  }
}

StmtPtr Parser::ParseCompound() {
  const Pos p = Here();
  Expect(Tok::Begin);
  auto list = ParseStatementList({Tok::End});
  Expect(Tok::End);
  return MakeBlock(std::move(list), p);
}

// An `else` goes to the nearest `if`, because the inner ParseStatement sees it first: in `if a
// then if b then x else y`, `y` belongs to `b`.
StmtPtr Parser::ParseIf() {
  const Pos p = Here();
  Advance();
  const Pos cp = Here();
  ExprPtr cond = Coerce(ParseExpr(), &Builtins().boolean, cp);
  Expect(Tok::Then);
  StmtPtr then = ParseStatement();
  StmtPtr otherwise;
  if (Accept(Tok::Else)) otherwise = ParseStatement();
  return MakeIf(std::move(cond), std::move(then), std::move(otherwise), p);
}

StmtPtr Parser::ParseWhile() {
  const Pos p = Here();
  Advance();
  const Pos cp = Here();
  ExprPtr cond = Coerce(ParseExpr(), &Builtins().boolean, cp);
  Expect(Tok::Do);
  // Raised around the body alone. ParseBuiltinStatement refuses `break` and `continue` while the
  // count is zero, so a missed decrement would let them through after the loop.
  ++loopDepth_;
  StmtPtr body = ParseStatement();
  --loopDepth_;
  return MakeWhile(std::move(cond), std::move(body), p);
}

StmtPtr Parser::ParseRepeat() {
  const Pos p = Here();
  Advance();
  ++loopDepth_;
  auto list = ParseStatementList({Tok::Until});
  --loopDepth_;
  Expect(Tok::Until);
  const Pos cp = Here();
  ExprPtr cond = Coerce(ParseExpr(), &Builtins().boolean, cp);
  return MakeRepeat(MakeBlock(std::move(list), p), std::move(cond), p);
}

StmtPtr Parser::ParseFor() {
  const Pos p = Here();
  Advance();
  const Pos vp = Here();
  ExprPtr var = ParsePlace("For loop control variable");
  // A frame or global cell of an ordinal type (not a var parameter, not part of a structure).
  if (var->VarIdentity() < 0 || var->VarIdentity() % 3 == 2 || !var->type->IsOrdinal() ||
      var->type->kind == Kind::Set) {
    Fail(vp, "Illegal for loop control variable");
  }
  Expect(Tok::Assign);
  Pos ep = Here();
  // Both bounds are converted to the type of the loop variable, so `for c := 'a' to 'z'` needs a
  // character variable or one that takes characters.
  ExprPtr from = Coerce(ParseExpr(), var->type, ep);
  bool down = false;
  if (Accept(Tok::Downto)) {
    down = true;
  } else {
    Expect(Tok::To);
  }
  ep = Here();
  ExprPtr to = Coerce(ParseExpr(), var->type, ep);
  Expect(Tok::Do);
  ++loopDepth_;
  StmtPtr body = ParseStatement();
  --loopDepth_;
  return MakeFor(std::move(var), std::move(from), std::move(to), down, std::move(body), p);
}

// Labels are constants of the selector's type, kept as inclusive pairs: `3, 5..7:` gives (3, 3)
// and (5, 7). The semicolon after the last branch is optional. Without it, a branch that ends in
// an `if` takes a following `else` for itself.
StmtPtr Parser::ParseCase() {
  const Pos p = Here();
  Advance();
  const Pos sp = Here();
  ExprPtr selector = ParseExpr();
  if (!selector->type->IsOrdinal() || selector->type->kind == Kind::Set) {
    Fail(sp, "Ordinal type required");
  }
  Expect(Tok::Of);
  std::vector<CaseBranch> branches;
  StmtPtr otherwise;
  while (tok_.kind != Tok::End && tok_.kind != Tok::Else) {
    CaseBranch b;
    for (;;) {
      const Type* t = selector->type;
      Value lo, hi;
      ConstExpr(&t, lo);
      hi = lo;
      if (Accept(Tok::DotDot)) {
        // ConstExpr gets the address of `t` and may write to it, so the selector's type is put
        // back before the high bound is read.
        t = selector->type;
        ConstExpr(&t, hi);
      }
      b.ranges.emplace_back(lo.i, hi.i);
      if (!Accept(Tok::Comma)) break;
    }
    Expect(Tok::Colon);
    b.body = ParseStatement();
    branches.push_back(std::move(b));
    if (!Accept(Tok::Semi)) break;
  }
  // This `else` takes a whole statement list up to `end`, unlike the one in ParseIf, which takes a
  // single statement.
  if (Accept(Tok::Else)) {
    const Pos ep = Here();
    otherwise = MakeBlock(ParseStatementList({Tok::End}), ep);
  }
  Expect(Tok::End);
  return MakeCase(std::move(selector), std::move(branches), std::move(otherwise), p);
}

StmtPtr Parser::ParseTry() {
  const Pos p = Here();
  Advance();
  StmtPtr body = MakeBlock(ParseStatementList({Tok::Except, Tok::Finally}), p);
  if (Accept(Tok::Finally)) {
    const Pos fp = Here();
    StmtPtr final = MakeBlock(ParseStatementList({Tok::End}), fp);
    Expect(Tok::End);
    return MakeTryFinally(std::move(body), std::move(final), p);
  }
  Expect(Tok::Except);
  std::vector<ExceptHandler> handlers;
  StmtPtr otherwise;
  // A bare `raise` is legal while this is above zero. It covers the handlers and their `else`
  // part, but not the protected body or a `finally` block, unless these sit inside an outer
  // handler.
  ++handlerDepth_;
  // `on` is an ordinary identifier to the lexer and is recognised by its key. At the start of an
  // `except` part it therefore begins a handler, even if the script has a variable of that name.
  if (tok_.kind == Tok::Ident && tok_.key == "on") {
    while (tok_.kind == Tok::Ident && tok_.key == "on") {
      Advance();
      Token first = ExpectIdent();
      Token varName;
      // The first name is taken as the class until a colon shows that it was the variable: `on E:
      // T do` against `on T do`.
      Token className = first;
      if (Accept(Tok::Colon)) {
        varName = first;
        className = ExpectIdent();
      }
      const Type* t = NamedType(className);
      if (t->kind != Kind::Class || !t->cls->DescendsFrom(env_.ExceptionClass())) {
        Fail(Pos{className.row, className.col}, "Exception class expected");
      }
      Expect(Tok::Do);
      ExceptHandler h{t->cls, -1, nullptr};
      if (!varName.text.empty()) {
        // The variable gets a scope of its own, so its name is gone after the handler body and the
        // next handler can use it again. Its slot goes into both the symbol and the handler, which
        // ties the name to the cell the handler refers to.
        locals_.emplace_back();
        Symbol& s = Declare(varName, SymKind::Var);
        s.type = t;
        s.slot = h.slot = NewLocal(t);
        s.used = true;
        h.body = ParseStatement();
        locals_.pop_back();
      } else {
        h.body = ParseStatement();
      }
      handlers.push_back(std::move(h));
      if (!Accept(Tok::Semi)) break;
    }
    if (Accept(Tok::Else)) {
      const Pos ep = Here();
      otherwise = MakeBlock(ParseStatementList({Tok::End}), ep);
    }
  } else {
    const Pos hp = Here();
    // Plain statements after `except` become one handler with a null class and no variable slot.
    handlers.push_back({nullptr, -1, MakeBlock(ParseStatementList({Tok::End}), hp)});
  }
  --handlerDepth_;
  Expect(Tok::End);
  return MakeTryExcept(std::move(body), std::move(handlers), std::move(otherwise), p);
}

StmtPtr Parser::ParseRaise() {
  const Pos p = Here();
  Advance();
  // These tokens cannot start an expression, so they mark a `raise` without an operand, which is
  // passed on as a null expression.
  if (tok_.kind == Tok::Semi || tok_.kind == Tok::End || tok_.kind == Tok::Else ||
      tok_.kind == Tok::Until || tok_.kind == Tok::Except || tok_.kind == Tok::Finally) {
    if (handlerDepth_ == 0) Fail(p, "Re-raising an exception only allowed in exception handlers");
    return MakeRaise(nullptr, p);
  }
  const Pos ep = Here();
  ExprPtr e = ParseExpr();
  if (e->type->kind != Kind::Class || !e->type->cls->DescendsFrom(env_.ExceptionClass())) {
    Fail(ep, "Exception object expected");
  }
  return MakeRaise(std::move(e), p);
}

// For `with a, b do` the method calls itself while the comma is still the current token, so the
// Advance below skips either `with` or that comma. The `do` is read by the innermost call.
StmtPtr Parser::ParseWith() {
  const Pos p = Here();
  Advance();
  // `with a, b do s` is `with a do with b do s`.
  const Pos ep = Here();
  ExprPtr e = ParseExpr();
  const Type* t = e->type;
  if (t->kind != Kind::Record && t->kind != Kind::Class) {
    Fail(ep, "Record, object or class type required");
  }
  const bool byRef = t->kind == Kind::Record && e->IsPlace();
  const int slot = NewLocal(&Builtins().nil);
  // Pushed after the expression is parsed and before the body, so in `with a, b do` the names in
  // `b` can already resolve through `a`, while `a` cannot resolve through itself. The entry has to
  // be popped before returning, or later statements would still see its members.
  withs_.push_back({t, slot, byRef});
  StmtPtr body;
  if (tok_.kind == Tok::Comma) {
    body = ParseWith();
  } else {
    Expect(Tok::Do);
    body = ParseStatement();
  }
  withs_.pop_back();
  return MakeWith(std::move(e), slot, byRef, std::move(body), p);
}

// `exit(x)` is turned into two statements in a block: an assignment of `x` to the result slot,
// then the plain exit. The routine is also entered in resultAssigned_, as an ordinary assignment
// to the result is not written in the source.
StmtPtr Parser::ParseExit(Pos p) {
  if (!Accept(Tok::LParen)) return MakeFlow(Flow::Exit, p);
  if (!inFunction_) Fail(p, "Exit with a value is only allowed in a function");
  const Pos vp = Here();
  ExprPtr value = Coerce(ParseExpr(), routine_->sig.result, vp);
  Expect(Tok::RParen);
  resultAssigned_.insert(routine_);
  std::vector<StmtPtr> list;
  list.push_back(
      MakeAssign(MakeLocal(routine_->sig.result, routine_->resultSlot, p), std::move(value), p));
  list.push_back(MakeFlow(Flow::Exit, p));
  return MakeBlock(std::move(list), p);
}

// The current token is still the name itself. `key` must come from the list in ParseAssignOrCall,
// since the last branch treats whatever is left as `inc` or `dec`.
StmtPtr Parser::ParseBuiltinStatement(const std::string& key, Pos p) {
  Advance();
  if (key == "exit") return ParseExit(p);
  if (key == "break" || key == "continue") {
    if (loopDepth_ == 0) Fail(p, "BREAK or CONTINUE outside of a loop");
    return MakeFlow(key == "break" ? Flow::Break : Flow::Continue, p);
  }
  Expect(Tok::LParen);
  const Pos vp = Here();
  ExprPtr place = ParsePlace("Variable");
  StmtPtr s;
  if (key == "setlength") {
    if ((place->type->kind != Kind::String && place->type->kind != Kind::DynArray) ||
        place->type->open) {
      Fail(vp, "String or dynamic array variable required");
    }
    Expect(Tok::Comma);
    const Pos lp = Here();
    ExprPtr length = Coerce(ParseExpr(), &Builtins().int64, lp);
    s = MakeSetLength(std::move(place), std::move(length), p);
  } else if (key == "include" || key == "exclude") {
    if (!place->type->IsSet() || !place->type->elem) Fail(vp, "Set variable required");
    Expect(Tok::Comma);
    const Pos ep = Here();
    ExprPtr element = SetElement(ParseExpr(), place->type, ep);
    s = MakeIncludeExclude(std::move(place), std::move(element), key == "exclude", p);
  } else {  // inc, dec
    if (!place->type->IsOrdinal() || place->type->kind == Kind::Set) {
      Fail(vp, "Ordinal type required");
    }
    // Stays null when no second argument is given, so MakeIncDec must accept a null amount.
    ExprPtr amount;
    if (Accept(Tok::Comma)) {
      const Pos ap = Here();
      amount = Coerce(ParseExpr(), &Builtins().int64, ap);
    }
    s = MakeIncDec(std::move(place), std::move(amount), key == "dec", p);
  }
  Expect(Tok::RParen);
  return s;
}

StmtPtr Parser::ParseAssignOrCall() {
  const Pos p = Here();
  const std::string key = tok_.key;
  static const char* const kBuiltins[] = {"exit", "break",   "continue", "inc",
                                          "dec",  "include", "exclude",  "setlength"};
  // Built-in names are tried only if Find knows no such symbol, so a script's own `inc` or `exit`
  // hides the built-in one. A null from ParseRtlStatement means the name is not handled there, and
  // parsing goes on with a designator.
  if (tok_.kind == Tok::Ident && !Find(key)) {
    if (std::find(std::begin(kBuiltins), std::end(kBuiltins), key) != std::end(kBuiltins)) {
      return ParseBuiltinStatement(key, p);
    }
    if (StmtPtr s = ParseRtlStatement(key, p)) return s;
  }
  // The designator is parsed before it is known whether it will be read or written; the next token
  // decides. Without `:=` it must be a call. With it, the late-bound, property and string
  // character forms are handled first, as each is built into a different node from a plain place.
  Desig d = ParseDesignator();
  if (tok_.kind != Tok::Assign) {
    if (!d.call) Fail(p, "Statement expected, but expression found");
    if (d.late) {
      return MakeExprStmt(
          MakeLateCall(std::move(d.self), d.lateName, std::move(d.index), d.member));
    }
    return MakeExprStmt(Rvalue(std::move(d), p));
  }
  const Pos ap = Here();
  Advance();
  const Pos vp = Here();
  if (d.late) {
    ExprPtr value = Coerce(ParseExpr(), &Builtins().variant, vp);
    return MakeLateSet(std::move(d.self), d.lateName, std::move(d.index), std::move(value),
                       d.member);
  }
  if (d.prop) {
    if (!d.prop->set) Fail(ap, "Property '" + d.prop->name + "' is read-only");
    ExprPtr value = d.prop->type->kind == Kind::Event ? ParseEventValue(d.prop->type, vp)
                                                      : Coerce(ParseExpr(), d.prop->type, vp);
    return MakePropertySet(d.prop, std::move(d.self), std::move(d.index), std::move(value),
                           d.member);
  }
  if (d.str) {
    ExprPtr value = Coerce(ParseExpr(), &Builtins().chr, vp);
    return MakeStrCharAssign(std::move(d.str), std::move(d.index[0]), std::move(value), p);
  }
  if (!d.expr || !d.expr->IsPlace() || d.expr->type->open) {
    Fail(ap, "Left side cannot be assigned to");
  }
  const Type* t = d.expr->type;
  if (t->kind == Kind::String) {
    // `s := s + a + b` is turned into an append of `a` and `b` to `s`: the parts are [s, a, b],
    // the first has the target's identity and is dropped. `s := a + s` starts with another part
    // and is concatenated as usual. A script call on the right side also rules the append out,
    // because the called routine could change `s` while the expression is evaluated; the counter
    // is compared to detect that.
    const int callsBefore = scriptCalls_;
    ExprList parts;
    ExprPtr value = ParseExpr(&parts);
    if (!parts.empty()) {
      const int target = d.expr->VarIdentity();
      if (target >= 0 && parts[0]->VarIdentity() == target && callsBefore == scriptCalls_) {
        parts.erase(parts.begin());
        return MakeAppend(std::move(d.expr), std::move(parts), p);
      }
      value = Concat(std::move(parts), vp);
    }
    return MakeAssign(std::move(d.expr), Coerce(std::move(value), t, vp), p);
  }
  ExprPtr value = t->kind == Kind::Event ? ParseEventValue(t, vp) : Coerce(ParseExpr(), t, vp);
  return MakeAssign(std::move(d.expr), std::move(value), p);
}

}  // namespace script
