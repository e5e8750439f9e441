// The compiler's designators: variables and their parts, calls of script routines and host
// functions, methods and properties of host objects, typecasts and the built-in functions that
// take several types.
#include <algorithm>

#include "script/Parser.h"

namespace script {
namespace {

const BuiltinTypes& B() { return Builtins(); }

bool SameType(const Type* a, const Type* b) {
  if (a == b) return true;
  switch (a->kind) {
    case Kind::Enum:
    case Kind::Set:
    case Kind::Record:
    case Kind::StaticArray:
    case Kind::Class: return false;
    case Kind::DynArray: return b->kind == Kind::DynArray && a->elem == b->elem;
    default: return a->kind == b->kind;
  }
}

int MaxHeight(const ExprList& list) {
  int h = 0;
  for (const auto& e : list) h = std::max(h, e->height);
  return h;
}

}  // namespace

ExprPtr Parser::Rvalue(Desig d, Pos p) {
  if (d.prop) {
    if (!d.prop->get) Fail(p, "Property '" + d.prop->name + "' is write-only");
    const int h = std::max(d.self ? d.self->height : 0, MaxHeight(d.index));
    return Grown(MakePropertyGet(d.prop, std::move(d.self), std::move(d.index), d.member), h);
  }
  if (d.str) {
    const int h = std::max(d.str->height, d.index[0]->height);
    return Grown(MakeStrIndex(std::move(d.str), std::move(d.index[0]), p), h);
  }
  return std::move(d.expr);
}

ExprPtr Parser::ParsePlace(const char* what) {
  const Pos p = Here();
  Desig d = ParseDesignator();
  if (d.prop || d.str || !d.expr || !d.expr->IsPlace()) {
    Fail(p, std::string(what) + " required");
  }
  return std::move(d.expr);
}

ExprPtr Parser::ParseSetLiteral(const Type* setType) {
  const Pos p = Here();
  Expect(Tok::LBrack);
  std::int64_t mask = 0;
  while (tok_.kind != Tok::RBrack) {
    const Type* t = setType->elem;
    Value v;
    ConstExpr(&t, v);
    mask |= std::int64_t{1} << v.i;
    if (!Accept(Tok::Comma)) break;
  }
  Expect(Tok::RBrack);
  return MakeConst(setType, Value::Int(mask), p);
}

ExprPtr Parser::ParseArgument(const Param& param) {
  const Pos p = Here();
  if (param.ByRef()) {
    ExprPtr e = ParsePlace("Variable");
    if (!SameType(e->type, param.type)) {
      Fail(p, "Types of actual and formal var parameters must be identical");
    }
    if (tok_.kind != Tok::Comma && tok_.kind != Tok::RParen && tok_.kind != Tok::RBrack) {
      Fail(Here(), "Variable required");
    }
    return e;
  }
  if (param.type->kind == Kind::ConstArray) {
    Expect(Tok::LBrack);
    ExprList elements;
    while (tok_.kind != Tok::RBrack) {
      const Pos ep = Here();
      elements.push_back(Coerce(ParseExpr(), &B().variant, ep));
      if (!Accept(Tok::Comma)) break;
    }
    Expect(Tok::RBrack);
    const int h = MaxHeight(elements);
    return Grown(MakeConstArray(std::move(elements), p), h);
  }
  if (param.type->kind == Kind::Set) return ParseSetLiteral(param.type);
  return Coerce(ParseExpr(), param.type, p);
}

ExprList Parser::ParseArguments(const std::vector<Param>& params, Pos p, Tok open) {
  ExprList args;
  if (open == Tok::Eof) {
    if (!params.empty()) Fail(p, "Not enough actual parameters");
    return args;
  }
  const Tok close = open == Tok::LBrack ? Tok::RBrack : Tok::RParen;
  Expect(open);
  if (tok_.kind != close) {
    for (;;) {
      if (args.size() == params.size()) Fail(Here(), "Too many actual parameters");
      args.push_back(ParseArgument(params[args.size()]));
      if (!Accept(Tok::Comma)) break;
    }
  }
  Expect(close);
  if (args.size() < params.size()) Fail(p, "Not enough actual parameters");
  return args;
}

ExprPtr Parser::ParseTypecast(const Type* t, Pos p) {
  Expect(Tok::LParen);
  ExprPtr e = ParseExpr();
  Expect(Tok::RParen);
  const Type* from = e->type;
  const int h = e->height;
  auto invalid = [&]() -> ExprPtr { Fail(p, "Invalid typecast"); };
  if (from == t) return e;
  if (t->kind == Kind::Variant) return Coerce(std::move(e), t, p);
  if (from->kind == Kind::Variant) return Coerce(std::move(e), t, p);
  if (t->IsOrdinal() && t->kind != Kind::Set) {
    if (!from->IsOrdinal() || from->kind == Kind::Set) return invalid();
    if (t->kind == Kind::Enum) return Grown(MakeRetype(std::move(e), t), h);
    return Grown(MakeNormalize(std::move(e), t), h);
  }
  if (t->kind == Kind::Real) {
    if (from->IsInteger()) return Grown(MakeIntToReal(std::move(e)), h);
    return invalid();
  }
  if (t->kind == Kind::String) {
    if (from->kind == Kind::Char) return Grown(MakeCharToStr(std::move(e)), h);
    return invalid();
  }
  if (t->kind == Kind::Class && (from->kind == Kind::Class || from->kind == Kind::Nil)) {
    return Grown(MakeClassCast(std::move(e), t), h);
  }
  return invalid();
}

bool Parser::ParseMagic(const std::string& key, Pos p, Desig& d) {
  static const char* const kNames[] = {"length", "high", "low", "assigned", "ord", "chr", "abs"};
  if (std::find(std::begin(kNames), std::end(kNames), key) == std::end(kNames)) return false;
  Expect(Tok::LParen);
  const Pos ap = Here();
  // High(T) and Low(T) of a type name.
  if ((key == "high" || key == "low") && tok_.kind == Tok::Ident) {
    const Symbol* s = Find(tok_.key);
    const Type* named =
        s ? (s->kind == SymKind::Type ? s->type : nullptr) : env_.FindType(tok_.key);
    if (named) {
      Advance();
      Expect(Tok::RParen);
      if (named->kind == Kind::StaticArray) {
        d.expr = MakeConst(&B().integer, Value::Int(key == "high" ? named->high : named->low), p);
      } else if (named->IsOrdinal() && named->kind != Kind::Set) {
        Value v;
        v.SetInt(key == "high" ? OrdinalHigh(named) : OrdinalLow(named));
        if (named->kind == Kind::Boolean) v.SetBool(v.i != 0);
        d.expr = MakeConst(named, std::move(v), p);
      } else {
        Fail(ap, "Ordinal or array type required");
      }
      return true;
    }
  }
  ExprPtr e = ParseExpr();
  Expect(Tok::RParen);
  const Type* t = e->type;
  const int h = e->height;
  if (key == "length" || key == "high" || key == "low") {
    const Magic m = key == "length" ? Magic::Length : key == "high" ? Magic::High : Magic::Low;
    if (t->kind == Kind::String || t->kind == Kind::DynArray || t->kind == Kind::StaticArray) {
      d.expr = Grown(MakeMagic(m, std::move(e), &B().integer, p), h);
    } else if (t->kind == Kind::Char && m == Magic::Length) {
      d.expr = MakeConst(&B().integer, Value::Int(1), p);
    } else if (m != Magic::Length && t->IsOrdinal() && t->kind != Kind::Set) {
      Value v;
      v.SetInt(m == Magic::High ? OrdinalHigh(t) : OrdinalLow(t));
      d.expr = MakeConst(t, std::move(v), p);
    } else {
      Fail(ap, "String or array expected");
    }
  } else if (key == "assigned") {
    if (t->kind != Kind::Class && t->kind != Kind::DynArray && t->kind != Kind::Nil) {
      Fail(ap, "Object or dynamic array expected");
    }
    d.expr = Grown(MakeMagic(Magic::Assigned, std::move(e), &B().boolean, p), h);
  } else if (key == "ord") {
    if (!t->IsOrdinal() || t->kind == Kind::Set) Fail(ap, "Ordinal type required");
    const Type* to =
        (t->kind == Kind::Int64 || t->kind == Kind::Cardinal) ? &B().int64 : &B().integer;
    d.expr = Grown(MakeRetype(std::move(e), to), h);
  } else if (key == "chr") {
    d.expr = Grown(MakeNormalize(Coerce(std::move(e), &B().int64, ap), &B().chr), h + 1);
  } else {  // abs
    if (t->IsInteger()) {
      const Type* to =
          t->kind == Kind::Int64 || t->kind == Kind::Cardinal ? &B().int64 : &B().integer;
      d.expr = Grown(MakeMagic(Magic::Abs, Coerce(std::move(e), to, ap), to, p), h + 1);
    } else if (t->kind == Kind::Real || t->kind == Kind::Variant) {
      d.expr =
          Grown(MakeMagic(Magic::Abs, Coerce(std::move(e), &B().real, ap), &B().real, p), h + 1);
    } else {
      Fail(ap, "Number expected");
    }
  }
  return true;
}

Parser::Desig Parser::ParseDesignator() {
  const Pos p = Here();
  if (tok_.kind != Tok::Ident) Unexpected("Identifier");
  const Token id = tok_;
  Advance();
  Desig d;
  const Type* typeName = nullptr;
  if (Symbol* s = Find(id.key)) {
    switch (s->kind) {
      case SymKind::Var:
        s->used = true;
        if (s->isResult) resultAssigned_ = true;
        if (s->global) {
          d.expr = MakeGlobal(s->type, s->slot, p);
        } else if (s->varParam) {
          d.expr = MakeVarParam(s->type, s->slot, p);
        } else {
          d.expr = MakeLocal(s->type, s->slot, p);
        }
        break;
      case SymKind::Const: d.expr = MakeConst(s->type, s->value, p); break;
      case SymKind::Type: typeName = s->type; break;
      case SymKind::Routine: {
        Routine* r = s->routine;
        if (inFunction_ && r == routine_ && tok_.kind == Tok::Assign) {
          // The function's own name as an assignment target is its Result.
          resultAssigned_ = true;
          d.expr = MakeLocal(r->sig.result, r->resultSlot, p);
          break;
        }
        const Tok open = tok_.kind == Tok::LParen ? Tok::LParen : Tok::Eof;
        ExprList args = ParseArguments(r->sig.params, p, open);
        const int h = MaxHeight(args);
        d.expr = Grown(MakeScriptCall(r, std::move(args), p), h);
        d.call = true;
        ++scriptCalls_;
        break;
      }
    }
  } else if (ParseMagic(id.key, p, d)) {
  } else if (const HostFunction* f = env_.FindFunction(id.key)) {
    const Tok open = tok_.kind == Tok::LParen ? Tok::LParen : Tok::Eof;
    ExprList args = ParseArguments(f->sig.params, p, open);
    const int h = MaxHeight(args);
    d.expr = Grown(MakeNativeCall(f, nullptr, std::move(args), p), h);
    d.call = true;
  } else if (const HostConstant* c = env_.FindConstant(id.key)) {
    d.expr = MakeConst(c->type, c->value, p);
  } else if (const Type* t = env_.FindType(id.key)) {
    typeName = t;
  } else {
    Fail(p, "Unknown identifier '" + id.text + "'");
  }
  if (typeName) {
    if (tok_.kind == Tok::LParen) {
      d.expr = ParseTypecast(typeName, p);
    } else if (typeName->kind == Kind::Class && tok_.kind == Tok::Dot) {
      Advance();
      const Pos mp = Here();
      const Token member = ExpectIdent();
      const HostFunction* m = typeName->cls->FindMethod(member.key);
      if (!m) Fail(mp, "Unknown identifier '" + member.text + "'");
      if (!m->constructor) Fail(mp, "Constructor expected");
      const Tok open = tok_.kind == Tok::LParen ? Tok::LParen : Tok::Eof;
      ExprList args = ParseArguments(m->sig.params, mp, open);
      const int h = MaxHeight(args);
      // A constructor answers an object of the class it was called on.
      d.expr = Grown(MakeRetype(MakeNativeCall(m, nullptr, std::move(args), mp), typeName), h + 1);
      d.call = true;
    } else {
      Fail(p, "Type '" + id.text + "' used as a value");
    }
  }
  Members(d);
  return d;
}

void Parser::Members(Desig& d) {
  for (;;) {
    if (tok_.kind != Tok::Dot && tok_.kind != Tok::LBrack) return;
    const Pos p = Here();
    if (d.prop || d.str) {
      ExprPtr value = Rvalue(std::move(d), p);
      d = Desig();
      d.expr = std::move(value);
    }
    const Type* t = d.expr->type;
    if (Accept(Tok::Dot)) {
      const Pos mp = Here();
      const Token member = ExpectIdent();
      if (t->kind == Kind::Record) {
        const int index = t->FieldIndex(member.key);
        if (index < 0) Fail(mp, "Unknown identifier '" + member.text + "'");
        const int h = d.expr->height;
        d.expr = Grown(MakeField(std::move(d.expr), index,
                                 t->fields[static_cast<std::size_t>(index)].type, mp),
                       h);
        d.call = false;
        continue;
      }
      if (t->kind != Kind::Class) Fail(mp, "Record, object or class type required");
      if (const HostFunction* m = t->cls->FindMethod(member.key)) {
        if (m->constructor) Fail(mp, "Constructors are called on a class, not an object");
        const Tok open = tok_.kind == Tok::LParen ? Tok::LParen : Tok::Eof;
        ExprList args = ParseArguments(m->sig.params, mp, open);
        const int h = std::max(d.expr->height, MaxHeight(args));
        d.expr = Grown(MakeNativeCall(m, std::move(d.expr), std::move(args), mp), h);
        d.call = true;
        continue;
      }
      const HostProperty* prop = t->cls->FindProperty(member.key);
      if (!prop) Fail(mp, "Unknown identifier '" + member.text + "'");
      d.index = prop->index.empty() ? ExprList() : ParseArguments(prop->index, mp, Tok::LBrack);
      d.prop = prop;
      d.member = mp;
      d.self = std::move(d.expr);
      d.call = false;
      continue;
    }
    // '['
    d.call = false;
    if (t->kind == Kind::String) {
      Advance();
      const Pos ip = Here();
      ExprPtr index = Coerce(ParseExpr(), &B().int64, ip);
      Expect(Tok::RBrack);
      if (d.expr->IsPlace()) {
        d.str = std::move(d.expr);
        d.index.clear();
        d.index.push_back(std::move(index));
      } else {
        const int h = std::max(d.expr->height, index->height);
        d.expr = Grown(MakeStrIndex(std::move(d.expr), std::move(index), p), h);
      }
      continue;
    }
    if (t->kind == Kind::StaticArray || t->kind == Kind::DynArray) {
      Advance();
      for (;;) {
        const Type* at = d.expr->type;
        if (at->kind != Kind::StaticArray && at->kind != Kind::DynArray) {
          Fail(Here(), "Array type required");
        }
        const Pos ip = Here();
        ExprPtr index = ParseExpr();
        if (at->kind == Kind::DynArray || index->type->kind == Kind::Variant) {
          index = Coerce(std::move(index), &B().int64, ip);
        }
        index = ExpectOrdinal(std::move(index));
        const int h = std::max(d.expr->height, index->height);
        d.expr = Grown(MakeIndex(std::move(d.expr), std::move(index), ip), h);
        if (!Accept(Tok::Comma)) break;
      }
      Expect(Tok::RBrack);
      continue;
    }
    if (t->kind == Kind::Class) {
      const HostProperty* prop = t->cls->DefaultProperty();
      if (!prop) Fail(p, "Class has no default property");
      d.index = ParseArguments(prop->index, p, Tok::LBrack);
      d.prop = prop;
      d.member = p;
      d.self = std::move(d.expr);
      continue;
    }
    Fail(p, "Array type required");
  }
}

}  // namespace script
