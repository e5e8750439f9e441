// The compiler's designators: variables and their parts, calls of script routines and host
// functions, methods and properties of host objects, typecasts and the built-in functions that
// take several types.
#include <algorithm>

#include "script/Parser.h"

namespace script {
namespace {

// Reads a name and what follows it, such as `A.B[i]` or `F(x).Y`, into expression nodes.
// ParseDesignator resolves the first name, then Members loops over each '.' and '[' after it,
// carrying a Desig from step to step. A property, a character of a string variable and a member of
// a Variant stay pending in the Desig, because only the text after them shows how they are used;
// Rvalue turns them into a read and ParsePlace refuses them. New nodes mostly go through Grown
// with the height of their tallest child.
const BuiltinTypes& B() { return Builtins(); }

// Decides whether a variable may be passed to a var parameter. Enumerations, sets, records, static
// arrays and classes must be the very same Type object, so two separate declarations of
// `array[0..1] of Integer` differ. Dynamic arrays match by element type and openness, because each
// mention of `array of T` makes a new Type.
bool SameType(const Type* a, const Type* b) {
  if (a == b) return true;
  switch (a->kind) {
    case Kind::Enum:
    case Kind::Set:
    case Kind::Record:
    case Kind::StaticArray:
    case Kind::Class: return false;
    case Kind::DynArray:
      return b->kind == Kind::DynArray && a->elem == b->elem && a->open == b->open;
    default: return a->kind == b->kind;
  }
}

int MaxHeight(const ExprList& list) {
  int h = 0;
  for (const auto& e : list) h = std::max(h, e->height);
  return h;
}

}  // namespace

// Turns a designator into a value. The pending forms are tested first, since expr is empty for
// them; a plain designator just hands over its node.
ExprPtr Parser::Rvalue(Desig d, Pos p) {
  if (d.late) {
    // Heights are read before the moves below empty the pointers.
    const int h = std::max(d.self->height, MaxHeight(d.index));
    return Grown(MakeLateGet(std::move(d.self), d.lateName, std::move(d.index), d.member), h);
  }
  if (d.prop) {
    // Whether a property can be read matters only now, as a write-only one is still a valid
    // designator.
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

// Reads a designator that must stand for a variable. Pending forms have no variable behind them
// that could be referred to, and a call result or a constant fails the IsPlace test.
ExprPtr Parser::ParsePlace(const char* what) {
  const Pos p = Here();
  Desig d = ParseDesignator();
  if (d.prop || d.str || d.late || !d.expr || !d.expr->IsPlace()) {
    Fail(p, std::string(what) + " required");
  }
  return std::move(d.expr);
}

// The parameter's type picks the grammar. Open arrays come first, as they handle both by-reference
// and by-value passing themselves.
ExprPtr Parser::ParseArgument(const Param& param) {
  const Pos p = Here();
  if (param.type->open) return ParseOpenArrayArgument(param, p);
  if (param.ByRef()) {
    ExprPtr e = ParsePlace("Variable");
    // No conversion is possible here: the routine works on the caller's variable itself, so Coerce
    // is not tried.
    if (!SameType(e->type, param.type)) {
      Fail(p, "Types of actual and formal var parameters must be identical");
    }
    // ParsePlace stops after the designator, so for `X + 1` it returns X and leaves the '+'. The
    // check on the next token is what rejects such an expression. A ']' is allowed because index
    // parameters of properties come through here too.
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
      // The elements may have different types, so each becomes a Variant.
      elements.push_back(Coerce(ParseExpr(), &B().variant, ep));
      if (!Accept(Tok::Comma)) break;
    }
    Expect(Tok::RBrack);
    const int h = MaxHeight(elements);
    return Grown(MakeConstArray(std::move(elements), p), h);
  }
  if (param.type->kind == Kind::Event) return ParseEventValue(param.type, p);
  return Coerce(ParseExpr(), param.type, p);
}

// A routine's name is taken as a reference, with or without '@', and is not called. Anything else
// is read as an expression and coerced to the event type.
ExprPtr Parser::ParseEventValue(const Type* eventType, Pos p) {
  Accept(Tok::At);
  if (tok_.kind == Tok::Ident) {
    const Symbol* s = Find(tok_.key);
    if (s && s->kind == SymKind::Routine) {
      const Routine* r = s->routine;
      Advance();
      // A nested routine, at level 2 or deeper, is called through a link path to the frame around
      // it (see CallRoutine), and a reference node carries none.
      if (r->level > 1 || r->external) {
        Fail(p,
             "'" + r->name + "' cannot be assigned to an event: only routines of the script can");
      }
      if (!SignaturesMatch(r->sig, *eventType->event)) {
        Fail(p, "Incompatible types: '" + r->name + "' and '" + eventType->name + "'");
      }
      return MakeRoutineRef(r, eventType, p);
    }
  }
  return Coerce(ParseExpr(), eventType, p);
}

// Reads the arguments and fills the rest from the defaults. With parameters (A; B = 2; C = 3),
// F(1) parses one argument and the last loop adds 2 and 3, while F alone fails at A. `F()` and F
// are the same.
ExprList Parser::ParseArguments(const std::vector<Param>& params, Pos p, Tok open) {
  ExprList args;
  if (open != Tok::Eof) {
    const Tok close = open == Tok::LBrack ? Tok::RBrack : Tok::RParen;
    Expect(open);
    if (tok_.kind != close) {
      for (;;) {
        // Tested before the argument is read, since params[args.size()] would be past the end.
        if (args.size() == params.size()) Fail(Here(), "Too many actual parameters");
        args.push_back(ParseArgument(params[args.size()]));
        if (!Accept(Tok::Comma)) break;
      }
    }
    Expect(close);
  }
  for (std::size_t i = args.size(); i < params.size(); ++i) {
    if (!params[i].hasDefault) Fail(p, "Not enough actual parameters");
    args.push_back(MakeConst(params[i].type, params[i].defaultValue, p));
  }
  return args;
}

// The operand is read first, because its type decides which conversions are allowed. A cast to the
// type it already has adds no node.
ExprPtr Parser::ParseTypecast(const Type* t, Pos p) {
  Expect(Tok::LParen);
  ExprPtr e = ParseExpr();
  Expect(Tok::RParen);
  const Type* from = e->type;
  const int h = e->height;
  // The return type is spelled out so that `return invalid()` compiles; Fail never returns.
  auto invalid = [&]() -> ExprPtr { Fail(p, "Invalid typecast"); };
  if (from == t) return e;
  if (t->kind == Kind::Variant) return Coerce(std::move(e), t, p);
  if (from->kind == Kind::Variant) return Coerce(std::move(e), t, p);
  if (t->IsOrdinal() && t->kind != Kind::Set) {
    if (!from->IsOrdinal() || from->kind == Kind::Set) return invalid();
    // An enumeration target only changes the type of the node, while the other ordinals are
    // normalised to the range of theirs.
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
  // The two classes are not compared here, so a cast between unrelated ones compiles.
  if (t->kind == Kind::Class && (from->kind == Kind::Class || from->kind == Kind::Nil)) {
    return Grown(MakeClassCast(std::move(e), t), h);
  }
  return invalid();
}

// Returns false with nothing read when the name is not one of these, so that ParseDesignator can
// try the next meaning. Otherwise tok_ must be at the '('.
bool Parser::ParseMagic(const std::string& key, Pos p, Desig& d) {
  static const char* const kNames[] = {"length", "high", "low", "assigned", "ord", "chr", "abs"};
  if (std::find(std::begin(kNames), std::end(kNames), key) == std::end(kNames)) return false;
  Expect(Tok::LParen);
  const Pos ap = Here();
  // High(T) and Low(T) of a type name.
  if ((key == "high" || key == "low") && tok_.kind == Tok::Ident) {
    // A script symbol decides alone: when it is a variable, named is null and the name is read
    // below as an expression, even if the host has a type so called.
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
        // SetInt stored the bound as a number; a Boolean constant has to be stored as a Boolean.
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
      // A one-character text is a Char, so its length is known and the operand is dropped.
      d.expr = MakeConst(&B().integer, Value::Int(1), p);
    } else if (m != Magic::Length && t->IsOrdinal() && t->kind != Kind::Set) {
      Value v;
      v.SetInt(m == Magic::High ? OrdinalHigh(t) : OrdinalLow(t));
      d.expr = MakeConst(t, std::move(v), p);
    } else {
      Fail(ap, "String or array expected");
    }
  } else if (key == "assigned") {
    if (t->kind != Kind::Class && t->kind != Kind::DynArray && t->kind != Kind::Nil &&
        t->kind != Kind::Event) {
      Fail(ap, "Object or dynamic array expected");
    }
    d.expr = Grown(MakeMagic(Magic::Assigned, std::move(e), &B().boolean, p), h);
  } else if (key == "ord") {
    if (!t->IsOrdinal() || t->kind == Kind::Set) Fail(ap, "Ordinal type required");
    // The Integer type cannot hold the upper half of Cardinal, such as 3000000000, so both wide
    // types give an Int64.
    const Type* to =
        (t->kind == Kind::Int64 || t->kind == Kind::Cardinal) ? &B().int64 : &B().integer;
    d.expr = Grown(MakeRetype(std::move(e), to), h);
  } else if (key == "chr") {
    // The height was taken before Coerce, which may put a node of its own around the operand,
    // hence h + 1.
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

void Parser::CallRoutine(Routine* r, Pos p, Desig& d) {
  // A resultSlot below 0 means there is no Result to assign, so the name can only be a call.
  if (tok_.kind == Tok::Assign && r->resultSlot >= 0) {
    // The name of the running function, or of one it is nested in, as an assignment target is
    // that function's Result.
    int hops = 0;
    // Counts the frames from the running routine out to r. In G nested in F, `F := 1` skips G at 0
    // hops and finds F at 1, so the node goes up one link. If r is not among the enclosing
    // routines, the name is read as a call.
    for (const Routine* q = routine_; q; q = q->parent, ++hops) {
      if (q != r) continue;
      resultAssigned_.insert(r);
      d.expr = hops == 0 ? MakeLocal(r->sig.result, r->resultSlot, p)
                         : MakeUpLevel(r->sig.result, LinkPath(hops), r->resultSlot, false, p);
      return;
    }
  }
  const Tok open = tok_.kind == Tok::LParen ? Tok::LParen : Tok::Eof;
  ExprList args = ParseArguments(r->sig.params, p, open);
  const int h = MaxHeight(args);
  if (r->external) {
    std::vector<bool> byRef;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const Param& param = r->sig.params[i];
      // The flags run parallel to args. A string argument is flagged even for a value parameter
      // when it is a variable, but not when it is a literal or another computed value.
      byRef.push_back(param.ByRef() || (param.type->kind == Kind::String && args[i]->IsPlace()));
    }
    d.expr = Grown(MakeExternalCall(r, std::move(args), std::move(byRef), p), h);
  } else {
    // Hops lead from the running frame to that of the routine enclosing r. For an r at level 2, a
    // call from its parent (level 1) gives 1 - 1 = 0, and one from a sibling or from r itself
    // (level 2) gives 2 - 1 = 1. A routine at level 1 needs no link.
    const int hops = r->level > 1 ? routine_->level - (r->level - 1) : 0;
    d.expr = Grown(MakeScriptCall(r, std::move(args), p, LinkPath(hops)), h);
    ++scriptCalls_;
  }
  d.call = true;
}

// The innermost `with` that has such a member wins, and false leaves the name to the ordinary
// lookup. Types other than records are read through cls, so withs_ may hold only records and
// classes.
bool Parser::ResolveWith(const Token& id, Pos p, Desig& d) {
  for (auto w = withs_.rbegin(); w != withs_.rend(); ++w) {
    const Type* t = w->type;
    const bool member = t->kind == Kind::Record
                            ? t->FieldIndex(id.key) >= 0
                            : (t->cls->FindMethod(id.key) || t->cls->FindProperty(id.key));
    if (!member) continue;
    // With byRef the slot holds a reference to the record or object, otherwise the value itself.
    d.expr = w->byRef ? MakeVarParam(t, w->slot, p) : MakeLocal(t, w->slot, p);
    Member(d, id, p);
    return true;
  }
  return false;
}

// The first name is tried in a fixed order: members of open `with` statements, script symbols,
// compiler built-ins, host functions, host constants, host types. A script declaration thus hides
// a built-in or host name, and changing the order changes what existing scripts mean.
Parser::Desig Parser::ParseDesignator() {
  const Pos p = Here();
  Desig d;
  if (Accept(Tok::LParen)) {  // (expression).member
    d.expr = ParseExpr();
    Expect(Tok::RParen);
    Members(d);
    return d;
  }
  if (tok_.kind != Tok::Ident) Unexpected("Identifier");
  const Token id = tok_;
  Advance();
  const Type* typeName = nullptr;
  // The empty branches are the ones whose condition did the work.
  if (ResolveWith(id, p, d)) {  // NOLINT(bugprone-branch-clone)
  } else if (Symbol* s = Find(id.key)) {
    switch (s->kind) {
      case SymKind::Var:
        s->used = true;
        // Any mention of Result counts, as the parser has not yet seen whether an assignment
        // follows.
        if (s->isResult) resultAssigned_.insert(s->routine);
        d.expr = VarNode(*s, p);
        break;
      case SymKind::Const: d.expr = MakeConst(s->type, s->value, p); break;
      case SymKind::Type: typeName = s->type; break;
      case SymKind::Routine: CallRoutine(s->routine, p, d); break;
    }
  } else if (ParseMagic(id.key, p, d) || ParseRtlMagic(id.key, p, d)) {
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
      // FindMethod may answer a constructor that is bound to one class; it is refused when called
      // on a different one.
      if (m->ownClassOnly && m->ownClassOnly != typeName->cls) {
        Fail(mp, "Class '" + typeName->name + "' has no constructor of its own");
      }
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

// Applies one member to d.expr, which must be set: Members first turns a pending form into a
// value, and ResolveWith supplies the `with` object. The member's name has already been read.
void Parser::Member(Desig& d, const Token& member, Pos mp) {
  const Type* t = d.expr->type;
  if (t->kind == Kind::Record) {
    const int index = t->FieldIndex(member.key);
    if (index < 0) Fail(mp, "Unknown identifier '" + member.text + "'");
    const int h = d.expr->height;
    d.expr = Grown(
        MakeField(std::move(d.expr), index, t->fields[static_cast<std::size_t>(index)].type, mp),
        h);
    // A field is not a call, even when the record came from one, as in `F(1).X`.
    d.call = false;
    return;
  }
  if (t->kind == Kind::Variant) {
    // Reached by name when the call runs: v.Name, v.Name(args), v.Name[args].
    ExprList args;
    if (tok_.kind == Tok::LParen || tok_.kind == Tok::LBrack) {
      const Tok close = tok_.kind == Tok::LParen ? Tok::RParen : Tok::RBrack;
      Advance();
      while (tok_.kind != close) {
        const Pos ap = Here();
        args.push_back(Coerce(ParseExpr(), &B().variant, ap));
        if (!Accept(Tok::Comma)) break;
      }
      Expect(close);
    }
    const int h = std::max(d.expr->height, MaxHeight(args));
    // No node is built until Rvalue, so the limit is tested here on the height it will have.
    if (h + 1 > kMaxNesting) Fail(mp, "Expression too complex");
    d.self = std::move(d.expr);
    d.index = std::move(args);
    d.late = true;
    d.lateName = member.text;
    d.member = mp;
    d.call = true;
    return;
  }
  if (t->kind != Kind::Class) Fail(mp, "Record, object or class type required");
  if (const HostFunction* m = t->cls->FindMethod(member.key)) {
    if (m->constructor) Fail(mp, "Constructors are called on a class, not an object");
    const Tok open = tok_.kind == Tok::LParen ? Tok::LParen : Tok::Eof;
    ExprList args = ParseArguments(m->sig.params, mp, open);
    const int h = std::max(d.expr->height, MaxHeight(args));
    d.expr = Grown(MakeNativeCall(m, std::move(d.expr), std::move(args), mp), h);
    d.call = true;
    return;
  }
  const HostProperty* prop = t->cls->FindProperty(member.key);
  if (!prop) Fail(mp, "Unknown identifier '" + member.text + "'");
  // An indexed property needs its '[' right after the name; a plain one leaves a '[' to Members,
  // which applies it to the property's value.
  d.index = prop->index.empty() ? ExprList() : ParseArguments(prop->index, mp, Tok::LBrack);
  d.prop = prop;
  d.member = mp;
  // With prop set and expr handed to self, the property is pending, neither read nor written yet.
  d.self = std::move(d.expr);
  d.call = false;
}

void Parser::Members(Desig& d) {
  for (;;) {
    if (tok_.kind != Tok::Dot && tok_.kind != Tok::LBrack) return;
    const Pos p = Here();
    if (d.prop || d.str || d.late) {
      // Something follows a pending form, so it has to be read first: in `Obj.Name[1]` the
      // property Name is fetched and the index applies to its value.
      ExprPtr value = Rvalue(std::move(d), p);
      // Moving a Desig leaves its raw pointer and flags as they were, so without this reset d.prop
      // or d.late would still look pending.
      d = Desig();
      d.expr = std::move(value);
    }
    const Type* t = d.expr->type;
    if (Accept(Tok::Dot)) {
      const Pos mp = Here();
      const Token member = ExpectIdent();
      Member(d, member, mp);
      continue;
    }
    // '['
    d.call = false;
    if (t->kind == Kind::Char && d.expr->IsConst()) {  // a one-character text constant
      const int h = d.expr->height;
      d.expr = Grown(MakeCharToStr(std::move(d.expr)), h);
      t = d.expr->type;
    }
    if (t->kind == Kind::String) {
      Advance();
      const Pos ip = Here();
      ExprPtr index = Coerce(ParseExpr(), &B().int64, ip);
      Expect(Tok::RBrack);
      // A character of a variable stays pending with its string and index, while one of a computed
      // string can only be read and becomes a node at once.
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
      // `A[i, j]` means `A[i][j]`: each round wraps the node of the round before and checks the
      // type that results, so one index too many fails here.
      for (;;) {
        const Type* at = d.expr->type;
        if (at->kind != Kind::StaticArray && at->kind != Kind::DynArray) {
          Fail(Here(), "Array type required");
        }
        const Pos ip = Here();
        ExprPtr index = ParseExpr();
        // Dynamic arrays are indexed by number. A static array keeps the index in its own type,
        // such as an enumeration, except for a Variant, which has to be converted first.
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
      // `Obj[i]` is short for the default property and is left pending like a named one.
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
