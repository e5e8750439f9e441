/*
 * Reads numbers out of text in two manners and turns Variants into typed values on top of the
 * first. The lenient readers trim the text and answer nullopt when it does not fit; the Val
 * readers accept blanks in front only and report where they stopped. The Variant conversions
 * switch on the value's tag, try the lenient readers for strings, and end in one throwing helper
 * when no case has returned. Nothing is kept between calls.
 */
#include "script/Convert.h"

#include <charconv>
#include <cmath>

#include "Text/Utf.h"
#include "Text/ValueText.h"
#include "script/Errors.h"

namespace script {
namespace {

// "$" or "0x" at the front of `s`: hexadecimal (the prefix is taken off); otherwise decimal.
int TakeBase(std::string_view& s) {
  if (!s.empty() && s.front() == '$') {
    s.remove_prefix(1);
    return 16;
  }
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    return 16;
  }
  return 10;
}

[[noreturn]] void CannotConvert(const Value& v, const char* to) {
  throw Error(std::string("Could not convert variant of type (") + VariantTypeName(v) +
                  ") into type (" + to + ")",
              ErrorClass::EVariantTypeCastError);
}

}  // namespace

std::optional<std::int64_t> ParseInteger(std::string_view text) {
  const std::string trimmed = text::TrimControl(text);
  std::string_view s = trimmed;
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  const int base = TakeBase(s);
  if (s.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  // from_chars takes no sign for an unsigned type, so a second sign as in --5 fails here; the
  // check of the end pointer refuses 12x.
  const auto r = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  if (negative) {
    // The negative side reaches one further: 9223372036854775808 is accepted after a minus only.
    // Subtracting from 0 in unsigned arithmetic yields Int64's lowest value without a signed
    // overflow.
    if (magnitude > std::uint64_t(INT64_MAX) + 1) return std::nullopt;
    return static_cast<std::int64_t>(0 - magnitude);
  }
  if (magnitude > std::uint64_t(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

std::optional<double> ParseReal(std::string_view text) {
  const std::string trimmed = text::TrimControl(text);
  std::string_view s = trimmed;
  // from_chars does not accept a leading plus.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars also reads inf and nan, which the finite test turns away.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

namespace {

// Where Val stops: blanks and a sign read, `at` on what follows.
struct ValStart {
  std::size_t at = 0;
  bool negative = false;
};
ValStart SkipBlanksAndSign(std::string_view s) {
  ValStart v;
  while (v.at < s.size() && s[v.at] == ' ') ++v.at;
  if (v.at < s.size() && (s[v.at] == '-' || s[v.at] == '+')) v.negative = s[v.at++] == '-';
  return v;
}

template <typename T>
ValResult<T> Stopped(std::size_t at) {
  return ValResult<T>{0, static_cast<std::int64_t>(at) + 1};
}

}  // namespace

ValResult<std::int64_t> ValInteger(std::string_view s, int bits) {
  const auto [start, negative] = SkipBlanksAndSign(s);
  std::string_view digits = s.substr(start);
  const int base = TakeBase(digits);
  // Counts from the start of s, so blanks, sign and prefix are part of the reported position: a
  // lone $ ends with code 2.
  std::size_t i = s.size() - digits.size();
  // Decimal: the type's positive range (one more when negative); hex: every bit pattern.
  const std::uint64_t top = bits == 64 ? std::uint64_t{INT64_MAX} : std::uint64_t{INT32_MAX};
  const std::uint64_t limit =
      base == 16 ? (bits == 64 ? UINT64_MAX : std::uint64_t{UINT32_MAX}) : top + (negative ? 1 : 0);
  if (i >= s.size()) return Stopped<std::int64_t>(i);
  std::uint64_t magnitude = 0;
  for (; i < s.size(); ++i) {
    const int d = text::HexDigitValue(s[i]);
    if (d < 0 || d >= base) return Stopped<std::int64_t>(i);
    const auto digit = static_cast<unsigned>(d);
    // Tested before multiplying, so magnitude cannot pass limit. With 32 bits and 214748364 read
    // so far, a digit 7 gives (2147483647 - 7) / 10 = 214748364 and goes on, while 8 gives
    // 214748363 and stops with code 10.
    if (magnitude > (limit - digit) / unsigned(base)) return Stopped<std::int64_t>(i);
    magnitude = magnitude * unsigned(base) + digit;
  }
  std::int64_t value = static_cast<std::int64_t>(magnitude);
  if (base == 16 && bits == 32) {  // hex keeps its bits: $FFFFFFFF is the 32-bit -1
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
  }
  // Unsigned subtraction keeps the lowest Int64 intact, where negating it as a signed number would
  // overflow.
  if (negative) value = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(value));
  return ValResult<std::int64_t>{value, 0};
}

ValResult<double> ValReal(std::string_view s) {
  const auto [start, negative] = SkipBlanksAndSign(s);
  std::size_t i = start;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - from;
  };
  // Digits on both sides of the point count together: 5. and .5 pass, a lone point stops with code
  // 2.
  std::size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return Stopped<double>(i);
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (digits() == 0) return Stopped<double>(i);
  }
  if (i < s.size()) return Stopped<double>(i);
  double v = 0;
  // The scan above has already checked the form, so only the range is left to fail: 1e999 gives
  // code 6, one past its end. Reading starts after the sign, which is applied at the end, because
  // from_chars refuses a plus.
  const auto r = std::from_chars(s.data() + start, s.data() + s.size(), v);
  if (r.ec != std::errc() || !std::isfinite(v)) return Stopped<double>(s.size());
  return ValResult<double>{negative ? -v : v, 0};
}

std::string RealToText(double v) {
  // Every NaN reads "NAN" (the C library would write a negative one as "-NAN").
  if (std::isnan(v)) return "NAN";
  return text::FloatToText(v);
}

const char* VariantTypeName(const Value& v) {
  switch (v.tag()) {
    case Tag::Empty: return "Unassigned";
    case Tag::Null: return "Null";
    case Tag::Bool: return "Boolean";
    case Tag::Int: return "Int64";
    case Tag::Real: return "Double";
    case Tag::Str: return "String";
    case Tag::Obj: return "Dispatch";
    default: return "Unknown";
  }
}

std::int64_t RoundReal(double v) {
  // Written as a negated less-than so that NaN fails too. The bound lies just under 2^63 (about
  // 9.223e18), which keeps the cast below defined.
  if (!(std::fabs(v) < 9.2e18)) {
    throw Error("Invalid floating point operation", ErrorClass::EInvalidOp);
  }
  return static_cast<std::int64_t>(std::nearbyint(v));  // round half to even
}

std::int64_t TruncReal(double v) {
  if (!(std::fabs(v) < 9.2e18)) {
    throw Error("Invalid floating point operation", ErrorClass::EInvalidOp);
  }
  return static_cast<std::int64_t>(std::trunc(v));
}

std::int64_t VariantToInt(const Value& v, const Type* target) {
  switch (v.tag()) {
    case Tag::Empty: return 0;
    case Tag::Bool:
    case Tag::Int: return Normalize(target->kind, v.i);
    case Tag::Real: return Normalize(target->kind, RoundReal(v.d));
    case Tag::Str:
      // A one-character string for a Char target gives its character code before any number is
      // tried: "7" becomes 55, not 7.
      if (target->kind == Kind::Char && v.s.size() == 1) {
        return static_cast<unsigned char>(v.s[0]);
      }
      // Integers go first because a detour through Double would lose digits above 2^53; "2.5"
      // fails here and is rounded to 2 by the next line.
      if (auto n = ParseInteger(v.s)) return Normalize(target->kind, *n);
      if (auto r = ParseReal(v.s)) return Normalize(target->kind, RoundReal(*r));
      break;
    default: break;
  }
  CannotConvert(v, target->name.c_str());
}

double VariantToReal(const Value& v) {
  switch (v.tag()) {
    case Tag::Empty: return 0;
    case Tag::Bool:
    case Tag::Int: return static_cast<double>(v.i);
    case Tag::Real: return v.d;
    case Tag::Str:
      // Reals go first here; "$10" fails as a real and is then read as the integer 16.
      if (auto r = ParseReal(v.s)) return *r;
      if (auto n = ParseInteger(v.s)) return static_cast<double>(*n);
      break;
    default: break;
  }
  CannotConvert(v, "Double");
}

std::string VariantToStr(const Value& v) {
  switch (v.tag()) {
    case Tag::Empty: return std::string();
    case Tag::Bool: return v.i ? "True" : "False";
    case Tag::Int: return std::to_string(v.i);
    case Tag::Real: return RealToText(v.d);
    case Tag::Str: return v.s;
    default: break;
  }
  CannotConvert(v, "String");
}

bool VariantToBool(const Value& v) {
  switch (v.tag()) {
    case Tag::Empty: return false;
    case Tag::Bool:
    case Tag::Int: return v.i != 0;
    case Tag::Real: return v.d != 0;
    case Tag::Str: {
      std::string key;
      for (char ch : v.s) key += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
      if (key == "true") return true;
      if (key == "false") return false;
      // Only integer text is tried: "2" is true, "0.5" throws.
      if (auto n = ParseInteger(v.s)) return *n != 0;
      break;
    }
    default: break;
  }
  CannotConvert(v, "Boolean");
}

}  // namespace script
