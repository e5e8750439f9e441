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
  static const char* const kNames[] = {"succ", "pred", "sqr", "random", "copy", "max", "min"};
  if (std::find(std::begin(kNames), std::end(kNames), key) == std::end(kNames)) return false;
  if (key == "random" && tok_.kind != Tok::LParen) {
    d.expr = MakeRandom(nullptr, p);
    return true;
  }
  Expect(Tok::LParen);
  const Pos ap = Here();
  ExprPtr e = ParseExpr();
  if (key == "copy") {
    d.expr = ParseCopy(std::move(e), p, ap);
    d.call = true;
    return true;
  }
  if (key == "max" || key == "min") {
    d.expr = ParseMaxMin(key == "max", std::move(e), ap);
    return true;
  }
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

// Copy(A [, Index [, Count]]) of a dynamic array; Copy(S, Index, Count) of a string is the
// library's function. The first argument is read (`first`), the rest not yet.
ExprPtr Parser::ParseCopy(ExprPtr first, Pos p, Pos ap) {
  const Type* t = first->type;
  int h = first->height;
  ExprList rest;  // Index and Count as written, each coerced below
  std::vector<Pos> at;
  while (Accept(Tok::Comma)) {
    if (rest.size() == 2) Fail(Here(), "Too many actual parameters");
    at.push_back(Here());
    rest.push_back(ParseExpr());
    h = std::max(h, rest.back()->height);
  }
  Expect(Tok::RParen);
  const bool array = t->kind == Kind::DynArray;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    rest[i] = Coerce(std::move(rest[i]), array ? &B().int64 : &B().integer, at[i]);
  }
  if (array) {
    const Type* result = t;
    if (t->open) {  // a copy of an open-array parameter is a dynamic array of its own
      Type* own = NewType(Kind::DynArray, t->name);
      own->elem = t->elem;
      result = own;
    }
    ExprPtr index = rest.empty() ? nullptr : std::move(rest[0]);
    ExprPtr count = rest.size() < 2 ? nullptr : std::move(rest[1]);
    return Grown(MakeArrayCopy(std::move(first), result, p, std::move(index), std::move(count)),
                 h + 1);
  }
  const HostFunction* copy = env_.FindFunction("copy");
  if (rest.size() < 2) Fail(p, "Not enough actual parameters");
  ExprList args;
  args.push_back(Coerce(std::move(first), &B().string, ap));
  for (auto& e : rest) args.push_back(std::move(e));
  return Grown(MakeNativeCall(copy, nullptr, std::move(args), p), h + 1);
}

// The Math unit's Max and Min: of Doubles when either number is real, otherwise of the integer
// type that holds both (Int64 when either is an Int64 or a Cardinal).
ExprPtr Parser::ParseMaxMin(bool max, ExprPtr a, Pos ap) {
  Expect(Tok::Comma);
  const Pos bp = Here();
  ExprPtr b = ParseExpr();
  Expect(Tok::RParen);
  for (const auto& [e, at] : {std::pair{a.get(), ap}, std::pair{b.get(), bp}}) {
    if (!e->type->IsInteger() && e->type->kind != Kind::Real) Fail(at, "Number expected");
  }
  const Type* t = &B().integer;
  if (a->type->kind == Kind::Real || b->type->kind == Kind::Real) {
    t = &B().real;
  } else {
    for (const Type* u : {a->type, b->type}) {
      if (u->kind == Kind::Int64 || u->kind == Kind::Cardinal) t = &B().int64;
    }
  }
  const int h = std::max(a->height, b->height);
  return Grown(MakeMaxMin(max, Coerce(std::move(a), t, ap), Coerce(std::move(b), t, bp), ap),
               h + 1);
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
  if (key == "val") {  // Val(S, V, Code): V an integer or real variable
    Advance();
    Expect(Tok::LParen);
    const Pos sp = Here();
    ExprPtr text = Coerce(ParseExpr(), &B().string, sp);
    Expect(Tok::Comma);
    const Pos vp = Here();
    ExprPtr number = ParsePlace("Variable");
    if (!number->type->IsInteger() && number->type->kind != Kind::Real) {
      Fail(vp, "Integer or real variable required");
    }
    Expect(Tok::Comma);
    const Pos cp = Here();
    ExprPtr code = ParsePlace("Variable");
    if (!code->type->IsInteger()) Fail(cp, "Integer variable required");
    Expect(Tok::RParen);
    return MakeVal(std::move(text), std::move(number), std::move(code), p);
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
