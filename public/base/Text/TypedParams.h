#pragma once
// Typed argument lists as JSON: {"paramTypes":[...],"paramValues":[...]} with the type codes
// 0 integer, 1 Boolean, 3 floating point and 4 string, and the caller description of one page
// call. Pure code: builds natively too.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace text {

// One argument: its JSON type code follows from the alternative (int64 0, bool 1, double 3,
// text 4). Page values of other kinds travel as an empty text.
using JsParam = std::variant<std::int64_t, bool, double, std::wstring>;

enum JsParamType : int { kParamInteger = 0, kParamBoolean = 1, kParamFloat = 3, kParamString = 4 };
int JsParamTypeOf(const JsParam& p);

// A value kind that the packers reject: "not support type: %d".
class EPackParams : public std::runtime_error {
 public:
  explicit EPackParams(int kind);
};

// Kinds of tagged values (an array of tagged constants); the numbers appear in error texts.
enum class TaggedKind : int {
  Integer = 0,
  Boolean = 1,
  Char = 2,
  Extended = 3,
  ShortString = 4,
  Pointer = 5,
  PChar = 6,
  Object = 7,
  Class = 8,
  WideChar = 9,
  PWideChar = 10,
  AnsiString = 11,
  Currency = 12,
  Variant = 13,
  Interface = 14,
  WideString = 15,
  Int64 = 16,
  UnicodeString = 17,
};

// Texts are converted to wide text at the boundary; Currency holds the value times 10,000.
struct TaggedValue {
  TaggedKind kind = TaggedKind::Integer;
  std::int64_t integer = 0;
  bool boolean = false;
  double number = 0;
  std::wstring text;
};

// An OLE variant: `vt` in OLE VARTYPE numbering, 256 and 258 for the ANSI and Unicode string
// variants. Integers travel whole in `integer` (8 to 64 bits signed, 8 to 32 bits unsigned);
// the unsigned 64-bit type is refused like every other unlisted type.
struct VariantValue {
  std::uint16_t vt = 0;
  std::int64_t integer = 0;
  bool boolean = false;
  double number = 0;
  std::wstring text;
};

std::wstring PackJsonParams(const std::vector<JsParam>& params);
std::wstring PackJsonParams(const std::vector<TaggedValue>& values);   // throws EPackParams
std::wstring PackJsonParams(const std::vector<VariantValue>& values);  // throws EPackParams

// Reads a typed list; nullopt when a key is missing, either member is not an array, the arrays
// differ in length or a type code is unknown.
std::optional<std::vector<JsParam>> ParseJsonParams(const std::wstring& json);

// The caller description: "FunName", "WebID", "CallerNo", "paramTypes", "paramValues".
struct CallerDescription {
  std::wstring funName;
  std::int64_t webId = 0;
  std::int64_t callerNo = 0;
  std::vector<JsParam> params;
};
std::wstring MakeCallerDescription(const CallerDescription& call);
std::optional<CallerDescription> ParseCallerDescription(const std::wstring& json);

}  // namespace text
