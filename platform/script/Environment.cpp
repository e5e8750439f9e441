/*
 * Builds and searches the tables of what the host offers to scripts, from units and types to
 * functions and constants. Registration takes Pascal-like declarations, which ParseSignature
 * checks and turns into signatures by resolving names in the tables filled so far, so a type,
 * class or constant has to be registered before a declaration mentions it. Names are stored under
 * their lower-case key, and the Find methods expect a key already in that form. Types, classes and
 * event signatures are held by unique_ptr, so pointers to them stay valid while the tables grow.
 */
#include "script/Environment.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "script/Lexer.h"

namespace script {

// A class counts as its own descendant; a null `other` gives false.
bool HostClass::DescendsFrom(const HostClass* other) const {
  for (const HostClass* c = this; c; c = c->parent_) {
    if (c == other) return true;
  }
  return false;
}

// The nearest class wins, so a method declared again in a derived class hides the parent's.
const HostFunction* HostClass::FindMethod(const std::string& key) const {
  for (const HostClass* c = this; c; c = c->parent_) {
    auto it = c->methods_.find(key);
    if (it != c->methods_.end()) return &it->second;
  }
  return nullptr;
}

const HostProperty* HostClass::FindProperty(const std::string& key) const {
  for (const HostClass* c = this; c; c = c->parent_) {
    auto it = c->properties_.find(key);
    if (it != c->properties_.end()) return &it->second;
  }
  return nullptr;
}

const HostProperty* HostClass::DefaultProperty() const {
  for (const HostClass* c = this; c; c = c->parent_) {
    if (c->default_) return c->default_;
  }
  return nullptr;
}

// The order matters: the basic type names come first because declarations registered later resolve
// them, and TObject and Exception exist before the library's registrations, two of which are
// handed them as arguments.
Environment::Environment() {
  const BuiltinTypes& b = Builtins();
  const std::pair<const char*, const Type*> names[] = {
      {"integer", &b.integer},
      {"longint", &b.integer},
      {"cardinal", &b.cardinal},
      {"longword", &b.cardinal},
      {"dword", &b.cardinal},
      {"int64", &b.int64},
      {"byte", &b.byte},
      {"word", &b.word},
      {"shortint", &b.shortint},
      {"smallint", &b.smallint},
      {"boolean", &b.boolean},
      {"char", &b.chr},
      {"ansichar", &b.chr},
      {"widechar", &b.chr},
      {"double", &b.real},
      {"extended", &b.extended},
      {"single", &b.single},
      {"currency", &b.currency},
      {"real", &b.real},
      {"tdatetime", &b.real},
      {"string", &b.string},
      {"ansistring", &b.string},
      {"widestring", &b.string},
      {"unicodestring", &b.string},
      {"pchar", &b.string},
      {"variant", &b.variant},
      {"olevariant", &b.variant},
      {"longbool", &b.longBool},
      {"wordbool", &b.wordBool},
      {"bytebool", &b.byteBool},
      // Addresses as numbers, in the width of the process's pointers.
      {"pointer", sizeof(void*) == 8 ? &b.int64 : &b.cardinal},
      {"nativeint", sizeof(void*) == 8 ? &b.int64 : &b.integer},
      {"nativeuint", sizeof(void*) == 8 ? &b.int64 : &b.cardinal},
  };
  for (const auto& [name, type] : names) typeNames_[name] = type;
  onSleep = [](std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  AddUnit("System");
  AddUnit("SysUtils");
  AddUnit("Classes");

  HostClass& object = AddClass("TObject", nullptr);
  HostClass& exception = AddClass("Exception", &object);
  object_ = &object;
  exception_ = &exception;
  AddUnit("Variants");
  RegisterRtlStrings(*this);
  RegisterRtlFormat(*this);
  RegisterRtlMath(*this);
  RegisterRtlDates(*this);
  RegisterRtlVariants(*this);
  RegisterRtlFiles(*this);
  RegisterRtlSystem(*this);
  RegisterRtlStreams(*this);
  // Indexed by ErrorClass in ErrorClassOf; until it is filled, that lookup falls back to
  // exception_.
  errorClasses_ = RegisterRtlExceptions(*this, exception);
  RegisterRtlClasses(*this, object);
}

Environment::~Environment() = default;

void Environment::AddUnit(const std::string& name) { units_[LowerKey(name)] = name; }

bool Environment::HasUnit(const std::string& key) const { return units_.count(key) != 0; }

const Type* Environment::FindType(const std::string& key) const {
  auto it = typeNames_.find(key);
  return it == typeNames_.end() ? nullptr : it->second;
}

// Adds a further name for the same Type object, so both compare equal by pointer; a name used
// before is redirected.
void Environment::AddTypeAlias(const std::string& name, const Type* target) {
  typeNames_[LowerKey(name)] = target;
}

// Only the part of decl from its first parenthesis counts, and it must have one, () for no
// parameters; the words before it are replaced by "procedure" and the event's name. The signature
// is parsed before the type is entered, so an event cannot take its own new type as a parameter.
const Type* Environment::AddEventType(const std::string& name, const std::string& decl) {
  std::string unused;
  bool constructor;
  const std::string named = "procedure " + name + decl.substr(decl.find('('));
  eventSignatures_.push_back(
      std::make_unique<Signature>(ParseSignature(named, unused, constructor, false)));
  Type* t = NewType(Kind::Event, name);
  t->event = eventSignatures_.back().get();
  return t;
}

// A repeated name points to the new Type from then on, while the older one stays alive for those
// who hold it.
Type* Environment::NewType(Kind k, const std::string& name) {
  types_.push_back(std::make_unique<Type>(k, name));
  Type* t = types_.back().get();
  typeNames_[LowerKey(name)] = t;
  return t;
}

const Type* Environment::AddEnum(const std::string& name, const std::vector<std::string>& members) {
  Type* t = NewType(Kind::Enum, name);
  t->members = members;
  for (std::size_t i = 0; i < members.size(); ++i) {
    // Each member also becomes a constant whose value is its position, so a name shared by two
    // enums ends up with the later one's type and value.
    AddConstant(members[i], t, Value::Int(static_cast<std::int64_t>(i)));
  }
  return t;
}

const Type* Environment::AddSet(const std::string& name, const Type* enumType) {
  Type* t = NewType(Kind::Set, name);
  t->elem = enumType;
  return t;
}

HostClass& Environment::AddClass(const std::string& name, const HostClass* parent) {
  Type* t = NewType(Kind::Class, name);
  classes_.push_back(std::make_unique<HostClass>(name, parent, t));
  HostClass* cls = classes_.back().get();
  t->cls = cls;
  classNames_[LowerKey(name)] = cls;
  return *cls;
}

const HostClass* Environment::FindClass(const std::string& key) const {
  auto it = classNames_.find(key);
  return it == classNames_.end() ? nullptr : it->second;
}

Signature Environment::ParseSignature(const std::string& decl, std::string& name, bool& constructor,
                                      bool property) const {
  Lexer lex(decl, nullptr);
  Token t = lex.Next();
  // Always throws, so the code after each check can rely on the token it tested.
  auto fail = [&]() -> Signature { throw std::logic_error("bad host declaration: " + decl); };
  bool function = false;
  constructor = false;
  if (property) {
    if (t.kind != Tok::Property) fail();
  } else if (t.kind == Tok::Constructor) {
    constructor = true;
  } else if (t.kind == Tok::Function) {
    function = true;
  } else if (t.kind != Tok::Procedure) {
    fail();
  }
  t = lex.Next();
  if (t.kind != Tok::Ident) fail();
  name = t.text;
  Signature sig;
  t = lex.Next();
  // The list has to close with the kind of bracket that opened it, as in Items[Index: Integer]:
  // string.
  const Tok close = t.kind == Tok::LBrack ? Tok::RBrack : Tok::RParen;
  if (t.kind == Tok::LParen || t.kind == Tok::LBrack) {
    t = lex.Next();
    while (t.kind != close) {
      ParamMode mode = ParamMode::Value;
      if (t.kind == Tok::Var) mode = ParamMode::Var;
      if (t.kind == Tok::Const) mode = ParamMode::Const;
      // The word out arrives as a plain identifier and is told apart by its key, so it cannot be
      // the first name of a group.
      if (t.kind == Tok::Ident && t.key == "out") mode = ParamMode::Out;
      if (mode != ParamMode::Value) t = lex.Next();
      std::vector<std::string> names;
      // A, B: Integer is one group; its names share type, mode and default and become separate
      // parameters below.
      for (;;) {
        if (t.kind != Tok::Ident) fail();
        names.push_back(t.text);
        t = lex.Next();
        if (t.kind != Tok::Comma) break;
        t = lex.Next();
      }
      if (t.kind != Tok::Colon) fail();
      t = lex.Next();
      const Type* type = nullptr;
      if (t.kind == Tok::Array) {
        if (lex.Next().kind != Tok::Of || lex.Next().kind != Tok::Const) fail();
        type = &Builtins().constArray;
      } else if (t.kind == Tok::Ident) {
        type = FindType(t.key);
      }
      if (!type) fail();
      Param param;
      param.type = type;
      param.mode = mode;
      t = lex.Next();
      if (t.kind == Tok::Eq) {  // a default: a number, a text or a constant of the environment
        t = lex.Next();
        const bool negative = t.kind == Tok::Minus;
        if (negative) t = lex.Next();
        if (t.kind == Tok::IntLit) {
          param.defaultValue = Value::Int(negative ? -t.ival : t.ival);
        } else if (t.kind == Tok::StrLit && !negative) {
          param.defaultValue = Value::Str(t.text);
        } else if (const HostConstant* c = t.kind == Tok::Ident ? FindConstant(t.key) : nullptr) {
          param.defaultValue = c->value;
        } else {
          fail();
        }
        // An integer default of a real parameter is stored as a real, so its tag fits the declared
        // type: X: Double = 1 gives 1.0.
        if (type->kind == Kind::Real && param.defaultValue.tag() == Tag::Int) {
          param.defaultValue = Value::Real(static_cast<double>(param.defaultValue.i));
        }
        param.hasDefault = true;
        t = lex.Next();
      }
      for (auto& n : names) {
        param.name = n;
        sig.params.push_back(param);
      }
      if (t.kind == Tok::Semi) t = lex.Next();
    }
    t = lex.Next();
  }
  if (function || property) {
    if (t.kind != Tok::Colon) fail();
    t = lex.Next();
    sig.result = t.kind == Tok::Ident ? FindType(t.key) : nullptr;
    if (!sig.result) fail();
    t = lex.Next();
  }
  if (t.kind == Tok::Semi) t = lex.Next();
  // Trailing text is refused, so a procedure declared with a result type fails here.
  if (t.kind != Tok::Eof) fail();
  return sig;
}

HostFunction& Environment::AddMethod(HostClass& cls, const std::string& decl, NativeFn fn) {
  HostFunction f;
  f.sig = ParseSignature(decl, f.name, f.constructor, false);
  // The declaration of a constructor names no result; the class's own type is filled in.
  if (f.constructor) f.sig.result = cls.ClassType();
  f.fn = std::move(fn);
  f.owner = &cls;
  HostFunction& slot = cls.methods_[LowerKey(f.name)];
  // Declaring a name again in the same class overwrites the entry in place; there is no
  // overloading.
  slot = std::move(f);
  return slot;
}

void Environment::AddProperty(HostClass& cls, const std::string& decl, NativeFn get, NativeFn set,
                              bool isDefault) {
  HostProperty p;
  bool unused;
  Signature sig = ParseSignature(decl, p.name, unused, true);
  p.type = sig.result;
  p.index = std::move(sig.params);
  p.get = std::move(get);
  p.set = std::move(set);
  p.owner = &cls;
  auto& slot = cls.properties_[LowerKey(p.name)];
  slot = std::move(p);
  // Points into the class's own table, so it is taken from the slot after the move and not from
  // the local p.
  if (isDefault) cls.default_ = &slot;
}

void Environment::AddFunction(const std::string& decl, NativeFn fn) {
  HostFunction f;
  f.sig = ParseSignature(decl, f.name, f.constructor, false);
  f.fn = std::move(fn);
  functions_[LowerKey(f.name)] = std::move(f);
}

const HostFunction* Environment::FindFunction(const std::string& key) const {
  auto it = functions_.find(key);
  return it == functions_.end() ? nullptr : &it->second;
}

void Environment::AddConstant(const std::string& name, const Type* type, Value value) {
  constants_[LowerKey(name)] = HostConstant{type, std::move(value)};
}

const HostConstant* Environment::FindConstant(const std::string& key) const {
  auto it = constants_.find(key);
  return it == constants_.end() ? nullptr : &it->second;
}

// Only appended: unlike in the keyed tables, a repeated name gives a second entry.
void Environment::AddVariable(const std::string& name, const Type* type) {
  variables_.push_back({name, type});
}

// An error class with no registered script class maps to Exception.
const HostClass* Environment::ErrorClassOf(ErrorClass cls) const {
  const auto i = static_cast<std::size_t>(cls);
  return i < errorClasses_.size() && errorClasses_[i] ? errorClasses_[i] : exception_;
}

std::shared_ptr<Object> Environment::MakeException(const std::string& message,
                                                   ErrorClass cls) const {
  return std::make_shared<ExceptionObject>(ErrorClassOf(cls), message);
}

}  // namespace script
