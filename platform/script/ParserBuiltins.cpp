// The compiler's built-in routines that are no host functions (they take or give values of the
// argument's own type, take a variable of any class, or need the run or the call's position), and
// open-array parameters with their arguments.
#include <algorithm>

#include "script/Parser.h"

namespace script {
namespace {

const BuiltinTypes& B() { return Builtins(); }

bool IsArrayOf(const Type* t, const Type* elem) {
  return (t->kind == Kind::DynArray || t->kind == Kind::StaticArray) && t->elem == elem;
}

}  // namespace

bool Parser::ParseRtlMagic(const std::string& key, Pos p, Desig& d) {
  static const char* const kNames[] = {"succ", "pred", "sqr", "random"};
  if (std::find(std::begin(kNames), std::end(kNames), key) == std::end(kNames)) return false;
  if (key == "random" && tok_.kind != Tok::LParen) {
    d.expr = MakeRandom(nullptr, p);
    return true;
  }
  Expect(Tok::LParen);
  const Pos ap = Here();
  ExprPtr e = ParseExpr();
  Expect(Tok::RParen);
  const int h = e->height;
  const Type* t = e->type;
  if (key == "succ" || key == "pred") {
    d.expr = Grown(MakeSuccPred(ExpectOrdinal(std::move(e)), key == "succ" ? 1 : -1, p), h);
  } else if (key == "random") {
    d.expr = Grown(MakeRandom(Coerce(std::move(e), &B().integer, ap), p), h + 1);
  } else if (t->IsInteger()) {  // sqr
    const Type* to =
        t->kind == Kind::Int64 || t->kind == Kind::Cardinal ? &B().int64 : &B().integer;
    d.expr = Grown(MakeSqr(Coerce(std::move(e), to, ap), to, p), h + 1);
  } else if (t->kind == Kind::Real || t->kind == Kind::Variant) {
    d.expr = Grown(MakeSqr(Coerce(std::move(e), &B().real, ap), &B().real, p), h + 1);
  } else {
    Fail(ap, "Number expected");
  }
  return true;
}

StmtPtr Parser::ParseRtlStatement(const std::string& key, Pos p) {
  if (key == "randomize") {
    Advance();
    if (Accept(Tok::LParen)) Expect(Tok::RParen);
    return MakeRandomize(p);
  }
  if (key == "halt") {
    Advance();
    ExprPtr code;
    if (Accept(Tok::LParen)) {
      const Pos cp = Here();
      code = Coerce(ParseExpr(), &B().integer, cp);
      Expect(Tok::RParen);
    }
    return MakeHalt(std::move(code), p);
  }
  if (key == "freeandnil") {
    Advance();
    Expect(Tok::LParen);
    const Pos vp = Here();
    ExprPtr place = ParsePlace("Variable");
    if (place->type->kind != Kind::Class) Fail(vp, "Object variable required");
    Expect(Tok::RParen);
    return MakeFreeAndNil(std::move(place), p);
  }
  return nullptr;
}

const Type* Parser::ParseOpenArrayType() {
  Expect(Tok::Array);
  Expect(Tok::Of);
  if (tok_.kind == Tok::Const) Fail(Here(), "'array of const' is only for host functions");
  const Type* elem = ParseType();
  Type* t = NewType(Kind::DynArray, "array of " + elem->name);
  t->elem = elem;
  t->open = true;
  return t;
}

// A var parameter refers to the caller's array (static or dynamic); a value or const parameter
// gets a copy, or the elements of an array constructor `[a, b, c]`.
ExprPtr Parser::ParseOpenArrayArgument(const Param& param, Pos p) {
  const Type* open = param.type;
  if (param.ByRef()) {
    ExprPtr e = ParsePlace("Variable");
    if (!IsArrayOf(e->type, open->elem)) {
      Fail(p, "Types of actual and formal var parameters must be identical");
    }
    if (tok_.kind != Tok::Comma && tok_.kind != Tok::RParen) Fail(Here(), "Variable required");
    return e;
  }
  if (Accept(Tok::LBrack)) {
    ExprList elements;
    int h = 0;
    while (tok_.kind != Tok::RBrack) {
      const Pos ep = Here();
      elements.push_back(Coerce(ParseExpr(), open->elem, ep));
      h = std::max(h, elements.back()->height);
      if (!Accept(Tok::Comma)) break;
    }
    Expect(Tok::RBrack);
    return Grown(MakeArrayOf(std::move(elements), open, p), h);
  }
  ExprPtr e = ParseExpr();
  if (!IsArrayOf(e->type, open->elem)) {
    Fail(p, "Type mismatch: '" + e->type->name + "' where '" + open->name + "' is expected");
  }
  const int h = e->height;
  return Grown(MakeArrayCopy(std::move(e), open, p), h);
}

}  // namespace script
