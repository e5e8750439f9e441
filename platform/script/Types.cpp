/*
 * Gives each script type its run-time behaviour: how it is evaluated, what a fresh cell of it
 * holds, how it is assigned, and how its ordinals wrap and where they end. A record or static
 * array lives in a Cells block whose slot i belongs to field or element i, so InitValue builds
 * that block and AssignValue later copies into it slot by slot. Both recurse through the type tree
 * for nested aggregates. Builtins hands out one shared set of types, which is meant to be used by
 * address.
 */
#include "script/Types.h"

#include <limits>
#include <utility>

namespace script {

Nat Type::nat() const {
  if (IsOrdinal()) return Nat::Int;
  switch (kind) {
    case Kind::Real: return Nat::Real;
    case Kind::String:
    case Kind::ByteSet: return Nat::Str;
    default: return Nat::Cell;
  }
}

// Compares with the stored lower-case key, so a mixed-case argument finds nothing. The result is
// also the field's slot in the record's block, as InitValue lays it out.
int Type::FieldIndex(const std::string& key) const {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].key == key) return static_cast<int>(i);
  }
  return -1;
}

void InitValue(const Type* t, Value& cell) {
  switch (t->kind) {
    // Boolean needs its own case because its cell carries Tag::Bool; the other ordinals get
    // Tag::Int from the default branch.
    case Kind::Boolean: cell.SetBool(false); return;
    case Kind::Real: cell.SetReal(0); return;
    case Kind::String: cell.SetStr(std::string()); return;
    case Kind::ByteSet: cell.SetStr(std::string(kByteSetBytes, '\0')); return;
    case Kind::Variant: cell.Clear(); return;
    case Kind::Class:
    case Kind::Event:
    case Kind::Nil: cell.SetObj(nullptr); return;
    case Kind::DynArray:
    case Kind::ConstArray: cell.SetArr(nullptr); return;
    case Kind::Record: {
      auto block = std::make_shared<Cells>();
      block->v.resize(t->fields.size());
      for (std::size_t i = 0; i < t->fields.size(); ++i) InitValue(t->fields[i].type, block->v[i]);
      cell.SetAgg(std::move(block));
      return;
    }
    case Kind::StaticArray: {
      auto block = std::make_shared<Cells>();
      // Bounds 1..3 give Count() = 3 - 1 + 1 = 3 cells, so script index 1 is slot 0.
      block->v.resize(static_cast<std::size_t>(t->Count()));
      for (auto& v : block->v) InitValue(t->elem, v);
      cell.SetAgg(std::move(block));
      return;
    }
    default: cell.SetInt(0); return;
  }
}

void AssignValue(const Type* t, Value& dst, const Value& src) {
  if (!t->IsAggregate()) {
    dst = src;
    return;
  }
  Cells* to = dst.Block();
  const Cells* from = src.Block();
  // Copying a block onto itself is skipped, and a cell without a block leaves the target
  // unchanged.
  if (!to || !from || to == from) return;
  if (t->kind == Kind::Record) {
    for (std::size_t i = 0; i < t->fields.size() && i < to->v.size(); ++i) {
      AssignValue(t->fields[i].type, to->v[i], from->v[i]);
    }
  } else {
    for (std::size_t i = 0; i < to->v.size() && i < from->v.size(); ++i) {
      AssignValue(t->elem, to->v[i], from->v[i]);
    }
  }
}

// Keeps the low bits of the kind's width and reads them back signed or unsigned: 300 as Byte is
// 44, 200 as ShortInt is -56, -1 as Cardinal is 4294967295. Int64, Enum and Set pass through
// unchanged.
std::int64_t Normalize(Kind k, std::int64_t v) {
  const auto u = static_cast<std::uint64_t>(v);
  switch (k) {
    case Kind::Integer: return static_cast<std::int32_t>(static_cast<std::uint32_t>(u));
    case Kind::Cardinal: return static_cast<std::uint32_t>(u);
    case Kind::Byte:
    case Kind::Char: return static_cast<std::uint8_t>(u);
    case Kind::Word: return static_cast<std::uint16_t>(u);
    case Kind::ShortInt: return static_cast<std::int8_t>(static_cast<std::uint8_t>(u));
    case Kind::SmallInt: return static_cast<std::int16_t>(static_cast<std::uint16_t>(u));
    // Tests for non-zero instead of truncating, so 256 is True; its low byte alone would give 0.
    case Kind::Boolean: return v != 0;
    default: return v;
  }
}

std::int64_t OrdinalLow(const Type* t) {
  switch (t->kind) {
    case Kind::Integer: return std::numeric_limits<std::int32_t>::min();
    case Kind::Int64: return std::numeric_limits<std::int64_t>::min();
    case Kind::ShortInt: return -128;
    case Kind::SmallInt: return -32768;
    default: return 0;
  }
}

std::int64_t OrdinalHigh(const Type* t) {
  switch (t->kind) {
    case Kind::Integer: return std::numeric_limits<std::int32_t>::max();
    case Kind::Cardinal: return std::numeric_limits<std::uint32_t>::max();
    case Kind::Int64: return std::numeric_limits<std::int64_t>::max();
    case Kind::Byte:
    case Kind::Char: return 255;
    case Kind::Word: return 65535;
    case Kind::ShortInt: return 127;
    case Kind::SmallInt: return 32767;
    case Kind::Boolean: return 1;
    // Three names give 2; an enumeration without names gives -1, which is below its low bound of
    // 0.
    case Kind::Enum: return static_cast<std::int64_t>(t->members.size()) - 1;
    case Kind::Set: return (std::int64_t{1} << (t->elem ? t->elem->members.size() : 0)) - 1;
    default: return 0;
  }
}

// Widths are set only where a value has a fixed size in memory; string, variant and the others
// keep 0. The four Boolean types share one Kind and differ only in this width.
BuiltinTypes::BuiltinTypes() {
  for (auto [t, n] : {std::pair{&integer, 4},
                      {&cardinal, 4},
                      {&int64, 8},
                      {&byte, 1},
                      {&word, 2},
                      {&shortint, 1},
                      {&smallint, 2},
                      {&boolean, 1},
                      {&longBool, 4},
                      {&wordBool, 2},
                      {&byteBool, 1},
                      {&chr, 1},
                      {&real, 8},
                      {&single, 4},
                      {&currency, 8},
                      {&extended, 10}}) {
    t->bytes = n;
  }
  // These point at members of this same object, so a copy of the struct would still refer to the
  // original's chr and byte.
  charSet.elem = &chr;
  byteSet.elem = &byte;
}

const BuiltinTypes& Builtins() {
  static const BuiltinTypes types;
  return types;
}

}  // namespace script
