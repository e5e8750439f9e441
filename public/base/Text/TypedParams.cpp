/*
 * Turns typed argument lists into JSON text and back, with JsParam as the common form in between.
 * Tagged values and variants are first converted to JsParam, then ParamsObject writes two parallel
 * arrays, type codes and values, matched by index. Reading goes the other way: the text is parsed
 * without exceptions, the arrays are checked against each other, and each value must suit its type
 * code. The caller description puts the same two arrays beside its own fields, so both formats
 * share one writer and one reader.
 */
#include "Text/TypedParams.h"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "Text/Utf.h"

namespace text {

namespace {

using nlohmann::ordered_json;

// Pushes one entry to each array, so that a type code and its value keep the same index.
void Append(ordered_json& types, ordered_json& values, const JsParam& p) {
  types.push_back(JsParamTypeOf(p));
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // JSON strings are held as UTF-8, so wide text is converted first; the other alternatives
        // go in as native JSON numbers or Booleans.
        if constexpr (std::is_same_v<T, std::wstring>) {
          values.push_back(WideToUtf8(v));
        } else {
          values.push_back(v);
        }
      },
      p);
}

ordered_json ParamsObject(const std::vector<JsParam>& params) {
  ordered_json types = ordered_json::array();
  ordered_json values = ordered_json::array();
  for (const auto& p : params) Append(types, values, p);
  ordered_json o;
  o["paramTypes"] = std::move(types);
  o["paramValues"] = std::move(values);
  return o;
}

// The texts inside come from WideToUtf8, which emits valid UTF-8 only; dump() would throw on
// anything else.
std::wstring Dump(const ordered_json& o) { return Utf8ToWide(o.dump()); }

JsParam FromTagged(const TaggedValue& v) {
  switch (v.kind) {
    case TaggedKind::Integer:
    case TaggedKind::Int64: return v.integer;
    case TaggedKind::Boolean: return v.boolean;
    case TaggedKind::Extended: return v.number;
    // The integer is scaled by 10,000: 12345 becomes 1.2345 and travels as a floating-point value.
    case TaggedKind::Currency: return double(v.integer) / 10000.0;
    // A pointer has no JSON form; an empty text keeps its place so that later arguments do not
    // shift.
    case TaggedKind::Pointer: return std::wstring();
    case TaggedKind::Char:
    // Keeps one character at most; substr(0, 1) of an empty text is empty and does not throw.
    case TaggedKind::WideChar: return v.text.substr(0, 1);
    case TaggedKind::ShortString:
    case TaggedKind::PChar:
    case TaggedKind::PWideChar:
    case TaggedKind::AnsiString:
    case TaggedKind::WideString:
    case TaggedKind::UnicodeString: return v.text;
    default: throw EPackParams(static_cast<int>(v.kind));
  }
}

JsParam FromVariant(const VariantValue& v) {
  switch (v.vt) {
    case 0:
    case 1:
    case 10:
    case 13:  // empty, null, error, IUnknown
      return std::wstring();
    // Integers up to 64 bits travel whole. The unsigned 64-bit type (21) is not among them: its
    // values above INT64_MAX have no place in a signed JSON integer, so it is refused below.
    case 2:
    case 3:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20: return v.integer;
    case 11: return v.boolean;
    case 4:
    case 5:
    case 6:
    case 7:  // single, double, currency, date
      // Currency is taken from `number` as it stands, without the division that FromTagged makes
      // on its scaled integer.
      return v.number;
    case 8:
    case 256:
    case 258: return v.text;
    default: throw EPackParams(v.vt);
  }
}

// A JSON integer that fits 64 signed bits; larger unsigned ones would wrap to negatives.
std::optional<std::int64_t> AsInt64(const ordered_json& v) {
  if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
    return std::nullopt;
  // The library counts unsigned numbers as integers too, which is why the range check has to come
  // first.
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return std::nullopt;
}

std::optional<JsParam> ParamFromJson(std::int64_t type, const ordered_json& v) {
  switch (type) {
    case kParamInteger:
      if (const auto i = AsInt64(v)) return *i;
      if (v.is_number_float()) {
        // A page may send an integral number as a float; one outside 64 bits is no integer.
        const double d = v.get<double>();
        // The lower bound -2^63 is included and the upper bound 2^63 is not, because it no longer
        // fits. Casting a value outside this range would be undefined behaviour. The cast cuts off
        // a fraction, so 2.7 becomes 2.
        if (d >= -9.2233720368547758e18 && d < 9.2233720368547758e18) {
          return static_cast<std::int64_t>(d);
        }
      }
      return std::nullopt;
    case kParamBoolean:
      if (v.is_boolean()) return v.get<bool>();
      return std::nullopt;
    case kParamFloat:
      // An integer is accepted as well, so a page may send 2 for 2.0.
      if (v.is_number()) return v.get<double>();
      return std::nullopt;
    case kParamString:
      if (v.is_string()) return Utf8ToWide(v.get<std::string>());
      return std::nullopt;
    default: return std::nullopt;
  }
}

std::optional<std::vector<JsParam>> ParamsFromObject(const ordered_json& o) {
  if (!o.is_object()) return std::nullopt;
  const auto t = o.find("paramTypes");
  const auto v = o.find("paramValues");
  // The sizes must agree before the loop below, which reads both arrays with one index.
  if (t == o.end() || v == o.end() || !t->is_array() || !v->is_array() || t->size() != v->size()) {
    return std::nullopt;
  }
  std::vector<JsParam> out;
  out.reserve(t->size());
  for (size_t i = 0; i < t->size(); ++i) {
    const auto type = AsInt64((*t)[i]);
    if (!type) return std::nullopt;
    auto p = ParamFromJson(*type, (*v)[i]);
    // One unsuitable value rejects the whole list, so a caller never gets arguments with a gap.
    if (!p) return std::nullopt;
    out.push_back(std::move(*p));
  }
  return out;
}

ordered_json ParseOrDiscard(const std::wstring& json) {
  // With exceptions turned off, malformed text gives a discarded value. It is not an object, so
  // the is_object() checks of the callers turn it into nullopt.
  return ordered_json::parse(WideToUtf8(json), nullptr, false);
}

}  // namespace

int JsParamTypeOf(const JsParam& p) {
  // Indexed by the position of the alternative in JsParam, so both orders must change together. A
  // double has index 2 and gets code 3.
  static constexpr int kTypes[] = {kParamInteger, kParamBoolean, kParamFloat, kParamString};
  return kTypes[p.index()];
}

EPackParams::EPackParams(int kind)
    : std::runtime_error("not support type: " + std::to_string(kind)) {}

std::wstring PackJsonParams(const std::vector<JsParam>& params) {
  return Dump(ParamsObject(params));
}

std::wstring PackJsonParams(const std::vector<TaggedValue>& values) {
  std::vector<JsParam> params;
  params.reserve(values.size());
  // An unsupported kind throws here, before any JSON is built.
  for (const auto& v : values) params.push_back(FromTagged(v));
  return PackJsonParams(params);
}

std::wstring PackJsonParams(const std::vector<VariantValue>& values) {
  std::vector<JsParam> params;
  params.reserve(values.size());
  for (const auto& v : values) params.push_back(FromVariant(v));
  return PackJsonParams(params);
}

std::optional<std::vector<JsParam>> ParseJsonParams(const std::wstring& json) {
  return ParamsFromObject(ParseOrDiscard(json));
}

std::wstring MakeCallerDescription(const CallerDescription& call) {
  ordered_json o;
  o["FunName"] = WideToUtf8(call.funName);
  o["WebID"] = call.webId;
  o["CallerNo"] = call.callerNo;
  // The arrays are moved over one by one because ordered_json keeps insertion order: they end up
  // after the three caller fields, at the same level.
  ordered_json params = ParamsObject(call.params);
  o["paramTypes"] = std::move(params["paramTypes"]);
  o["paramValues"] = std::move(params["paramValues"]);
  return Dump(o);
}

std::optional<CallerDescription> ParseCallerDescription(const std::wstring& json) {
  const ordered_json o = ParseOrDiscard(json);
  if (!o.is_object()) return std::nullopt;
  auto params = ParamsFromObject(o);
  // The argument arrays are required, while the three fields below are optional.
  if (!params) return std::nullopt;
  CallerDescription call;
  call.params = std::move(*params);
  if (auto f = o.find("FunName"); f != o.end() && f->is_string()) {
    call.funName = Utf8ToWide(f->get<std::string>());
  }
  // A number that is no 64-bit integer leaves the default 0 in place instead of failing the call.
  if (auto w = o.find("WebID"); w != o.end()) call.webId = AsInt64(*w).value_or(call.webId);
  if (auto c = o.find("CallerNo"); c != o.end())
    call.callerNo = AsInt64(*c).value_or(call.callerNo);
  return call;
}

}  // namespace text
