#pragma once
// The script's types as the compiler and the evaluator see them. Every expression has one; the
// compiler picks typed nodes from them, so the evaluator never checks a type at run time (only
// Variant values carry their own tag).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/Value.h"

namespace script {

enum class Kind : std::uint8_t {
  // Ordinals, held as 64-bit integers normalised to their range.
  Integer,
  Cardinal,
  Int64,
  Byte,
  Word,
  ShortInt,
  SmallInt,
  Boolean,
  Char,
  Enum,
  Set,  // a set of an enumeration of at most 64 members, as a bit mask
  Real,
  ByteSet,  // a set of Char, Byte or a larger enumeration (at most 256 members): 32 bytes of bits
  String,
  Variant,
  Record,
  StaticArray,
  DynArray,
  Class,
  Event,       // a method pointer (`procedure(Sender: TObject) of object`): a script routine
  Nil,         // the type of `nil`
  ConstArray,  // `array of const` parameters of host functions (Format)
  Void         // what a procedure call gives
};

// How an expression of the type is evaluated: as an integer, a Double, a string or a cell.
enum class Nat : std::uint8_t { Int, Real, Str, Cell };

class HostClass;
struct Signature;

struct Field {
  std::string name;
  std::string key;  // lower-case name
  const class Type* type;
};

class Type {
 public:
  Type(Kind k, std::string n) : kind(k), name(std::move(n)) {}
  Kind kind;
  std::string name;
  std::vector<std::string> members;  // enumeration: the names in order
  const Type* elem = nullptr;        // set: the enumeration; arrays: the element type
  std::int64_t low = 0, high = -1;   // static array bounds
  std::vector<Field> fields;         // record
  const HostClass* cls = nullptr;    // class
  std::size_t cells = 1;             // cells a value occupies (records and static arrays)
  const Signature* event = nullptr;  // event: the routines it may hold
  int bytes = 0;  // ordinals and reals: the width in memory (outside-library calls)
  // A dynamic array that is an open-array parameter (`A: array of T`): it takes any array of T,
  // is indexed from 0 and can be neither resized nor assigned.
  bool open = false;

  Nat nat() const;
  bool IsOrdinal() const { return kind <= Kind::Set; }
  bool IsInteger() const { return kind <= Kind::SmallInt; }
  bool IsAggregate() const { return kind == Kind::Record || kind == Kind::StaticArray; }
  bool IsSet() const { return kind == Kind::Set || kind == Kind::ByteSet; }
  std::int64_t Count() const { return high - low + 1; }
  int FieldIndex(const std::string& key) const;
};

// Puts the type's initial value into a cell: 0, '', empty Variant, nil, or a fresh record or
// static array with every element initialised.
void InitValue(const Type* t, Value& cell);
// Assignment with the type's semantics: records and static arrays are copied element by element
// into the target's own block (references into the target stay valid); everything else is a
// plain cell copy.
void AssignValue(const Type* t, Value& dst, const Value& src);

// Ordinal values normalised to the type's range (wrap-around, as 32-bit code does).
std::int64_t Normalize(Kind k, std::int64_t v);
// The smallest and largest value of an ordinal type.
std::int64_t OrdinalLow(const Type* t);
std::int64_t OrdinalHigh(const Type* t);

// A set of 256 members as its cells hold it: bit n is bit n % 8 of byte n / 8.
constexpr std::size_t kByteSetBytes = 32;

// The built-in types, shared by every program.
struct BuiltinTypes {
  BuiltinTypes();
  Type integer{Kind::Integer, "Integer"}, cardinal{Kind::Cardinal, "Cardinal"},
      int64{Kind::Int64, "Int64"}, byte{Kind::Byte, "Byte"}, word{Kind::Word, "Word"},
      shortint{Kind::ShortInt, "ShortInt"}, smallint{Kind::SmallInt, "SmallInt"},
      boolean{Kind::Boolean, "Boolean"}, longBool{Kind::Boolean, "LongBool"},
      wordBool{Kind::Boolean, "WordBool"}, byteBool{Kind::Boolean, "ByteBool"},
      chr{Kind::Char, "Char"}, real{Kind::Real, "Double"}, string{Kind::String, "string"},
      // Held as Doubles like every real; their own width matters only to outside routines.
      single{Kind::Real, "Single"}, currency{Kind::Real, "Currency"},
      extended{Kind::Real, "Extended"}, variant{Kind::Variant, "Variant"}, nil{Kind::Nil, "nil"},
      constArray{Kind::ConstArray, "array of const"}, none{Kind::Void, "procedure"},
      charSet{Kind::ByteSet, "set of Char"}, byteSet{Kind::ByteSet, "set of Byte"},
      // A set constructor ([a, b..c]) before the set type it builds is known.
      setLiteral{Kind::Set, "set constructor"};
};
const BuiltinTypes& Builtins();

}  // namespace script
