// The run-time library's Variant routines (the Variants unit): Null and Unassigned, tests,
// conversion to text and the type codes.
#include "script/Convert.h"
#include "script/Environment.h"

namespace script {
namespace {

// The library's type codes of VarType.
constexpr std::int64_t kVarEmpty = 0, kVarNull = 1, kVarInteger = 3, kVarDouble = 5,
                       kVarDispatch = 9, kVarBoolean = 11, kVarInt64 = 20, kVarString = 0x100;

// Maps a value's tag to the code scripts see. Each tag not listed ends up as varDispatch, so a new
// kind of value needs its own case here if it is to be told apart from an object.
std::int64_t VarTypeOf(const Value& v) {
  switch (v.tag()) {
    case Tag::Empty: return kVarEmpty;
    case Tag::Null: return kVarNull;
    case Tag::Bool: return kVarBoolean;
    // Integers share one tag, so the code follows from the value: 2147483647 is varInteger,
    // 2147483648 is varInt64.
    case Tag::Int: return v.i >= INT32_MIN && v.i <= INT32_MAX ? kVarInteger : kVarInt64;
    case Tag::Real: return kVarDouble;
    case Tag::Str: return kVarString;
    default: return kVarDispatch;
  }
}

}  // namespace

void RegisterRtlVariants(Environment& env) {
  const BuiltinTypes& b = Builtins();
  env.AddConstant("Null", &b.variant, Value::Null());
  env.AddConstant("Unassigned", &b.variant, Value());
  // The complete set of names a script may mention. VarTypeOf returns only the codes that have a
  // kVar constant; the others, such as varByte or varDate, exist for comparisons and are not
  // answered by VarType.
  const std::pair<const char*, std::int64_t> codes[] = {
      {"varEmpty", kVarEmpty}, {"varNull", kVarNull},
      {"varSmallint", 2},      {"varInteger", kVarInteger},
      {"varSingle", 4},        {"varDouble", kVarDouble},
      {"varCurrency", 6},      {"varDate", 7},
      {"varOleStr", 8},        {"varDispatch", kVarDispatch},
      {"varError", 10},        {"varBoolean", kVarBoolean},
      {"varVariant", 12},      {"varUnknown", 13},
      {"varShortInt", 16},     {"varByte", 17},
      {"varWord", 18},         {"varLongWord", 19},
      {"varInt64", kVarInt64}, {"varString", kVarString},
      {"varTypeMask", 0xFFF},  {"varArray", 0x2000},
      {"varByRef", 0x4000},
  };
  for (const auto& [name, code] : codes) env.AddConstant(name, &b.word, Value::Int(code));

  env.AddFunction("function VarType(V: Variant): Word",
                  [](NativeArgs& a) { a.Result().SetInt(VarTypeOf(a.Cell(0))); });
  env.AddFunction("function VarIsNull(V: Variant): Boolean",
                  [](NativeArgs& a) { a.Result().SetBool(a.Cell(0).tag() == Tag::Null); });
  env.AddFunction("function VarIsEmpty(V: Variant): Boolean",
                  [](NativeArgs& a) { a.Result().SetBool(a.Cell(0).tag() == Tag::Empty); });
  // The same test as VarIsEmpty: Null is a value of its own and does not count as clear.
  env.AddFunction("function VarIsClear(V: Variant): Boolean",
                  [](NativeArgs& a) { a.Result().SetBool(a.Cell(0).tag() == Tag::Empty); });
  // Null and Unassigned read as ''; an object has no text.
  env.AddFunction("function VarToStr(V: Variant): string", [](NativeArgs& a) {
    const Value& v = a.Cell(0);
    // Null is caught here and does not reach the conversion; the remaining tags are left to
    // VariantToStr.
    a.Result().SetStr(v.tag() == Tag::Null ? std::string() : VariantToStr(v));
  });
  env.AddFunction("function VarToStrDef(V: Variant; ADefault: string): string", [](NativeArgs& a) {
    const Value& v = a.Cell(0);
    // The default replaces Null and Unassigned only. An empty string is a value and stays ''.
    const bool missing = v.tag() == Tag::Null || v.tag() == Tag::Empty;
    a.Result().SetStr(missing ? a.Str(1) : VariantToStr(v));
  });
}

}  // namespace script
