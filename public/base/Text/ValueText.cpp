/*
 * Parses and prints numbers and Booleans, and trims, searches and splits text. The integer,
 * Boolean and trimming code is written once as templates over the character type, with thin narrow
 * and wide functions on top. The parsers answer nullopt for text they do not accept, and the
 * functions with a default build on them by replacing that nullopt. Searching relies on the case
 * folding of the UTF unit, so it matches names the same way as WideEqualsNoCase.
 */
#include "Text/ValueText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "Text/Utf.h"

namespace text {
namespace {

template <typename Char>
bool IsBlank(Char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Every character up to the space, compared unsigned: bytes above 0x7F are text.
template <typename Char>
bool IsControlOrSpace(Char c) {
  return static_cast<std::make_unsigned_t<Char>>(c) <= ' ';
}

// Narrows the range [b, e) from the ends that `ends` allows. The result points into `s`, so the
// public functions copy it into a string of their own.
template <typename Char>
std::basic_string_view<Char> TrimmedView(std::basic_string_view<Char> s, bool (*trimmed)(Char),
                                         TrimEnds ends = TrimEnds::Both) {
  std::size_t b = 0, e = s.size();
  if (ends != TrimEnds::Right) {
    while (b < e && trimmed(s[b])) ++b;
  }
  if (ends != TrimEnds::Left) {
    while (e > b && trimmed(s[e - 1])) --e;
  }
  return s.substr(b, e - b);
}

// Reads blanks, sign, base prefix and digits in this order, so "-$10" is -16 while "$-10" is
// refused.
template <typename Char>
std::optional<std::int32_t> ParseIntT(std::basic_string_view<Char> s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  unsigned base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A sign or prefix without digits, such as "-" or "0x", is no number.
  if (i == s.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < s.size(); ++i) {
    const Char c = s[i];
    const int value16 = HexDigitValue(c);
    // HexDigitValue also knows the letters, so the comparison with `base` is what refuses "A" in a
    // decimal text.
    if (value16 < 0 || unsigned(value16) >= base) return std::nullopt;
    const unsigned digit = unsigned(value16);
    // The limit is tested after each digit, so the 64-bit value cannot overflow however long the
    // text is.
    value = value * base + digit;
    // Hexadecimal texts may spell the full 32-bit pattern ("$FFFFFFFF" is -1).
    if (value > (base == 16 ? 0xFFFFFFFFLL : 0x80000000LL)) return std::nullopt;
  }
  if (base == 16) value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  // The sign applies after the hexadecimal pattern has been read as signed: "-$FFFFFFFF" is -(-1)
  // = 1.
  if (negative) value = -value;
  // The loop lets 2147483648 through because "-2147483648" needs it; without the minus sign it is
  // refused here.
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

template <typename Char>
std::optional<bool> ParseBoolT(std::basic_string_view<Char> s) {
  std::wstring lower;
  for (Char c : s) lower += AsciiLower(wchar_t(c));
  // The words must match in full, blanks included: " true" is refused, while " 1" is true because
  // ParseIntT skips leading blanks.
  if (lower == L"true") return true;
  if (lower == L"false") return false;
  if (auto n = ParseIntT(s)) return *n != 0;
  return std::nullopt;
}

}  // namespace

std::optional<std::int32_t> ParseInt(std::string_view t) { return ParseIntT(t); }
std::optional<std::int32_t> ParseInt(std::wstring_view t) { return ParseIntT(t); }
std::int32_t StrToIntDef(std::string_view t, std::int32_t def) { return ParseInt(t).value_or(def); }
std::int32_t StrToIntDef(std::wstring_view t, std::int32_t def) {
  return ParseInt(t).value_or(def);
}
std::optional<bool> ParseBool(std::string_view t) { return ParseBoolT(t); }
std::optional<bool> ParseBool(std::wstring_view t) { return ParseBoolT(t); }
bool StrToBoolDef(std::string_view t, bool def) { return ParseBool(t).value_or(def); }
bool StrToBoolDef(std::wstring_view t, bool def) { return ParseBool(t).value_or(def); }

std::optional<double> ParseFloat(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  // strtod needs a zero-terminated text, which a view does not promise, hence the copy.
  const std::string s(t.substr(i));
  if (s.empty()) return std::nullopt;
  // Only plain decimal notation: no hexadecimal floats, infinities or NaN.
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E')) {
      return std::nullopt;
    }
  }
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  // The character check lets texts such as "1-2" or "1e" pass; strtod stops early on them and
  // `end` shows it. "1E999" is refused as out of range.
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string FloatToText(double value) {
  char buf[64];
  // Fifteen digits hide binary rounding: 0.1 + 0.2 prints as "0.3". The text may therefore not
  // read back as exactly the same double.
  std::snprintf(buf, sizeof buf, "%.15G", value);
  std::string s = buf;
  // "1E+20" -> "1E20", "1E-05" -> "1E-5".
  const size_t e = s.find('E');
  if (e != std::string::npos) {
    std::string mantissa = s.substr(0, e);
    std::string exp = s.substr(e + 1);
    bool neg = false;
    // The sign is taken off first so that the loop below sees the leading zeros; the loop leaves
    // at least one digit.
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
      neg = exp[0] == '-';
      exp.erase(0, 1);
    }
    while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
    s = mantissa + "E" + (neg ? "-" : "") + exp;
  }
  return s;
}

std::wstring LowerText(std::wstring_view t) {
  std::wstring out(t);
  for (wchar_t& c : out) c = WideLower(c);
  return out;
}

std::wstring Trim(std::wstring_view s) { return std::wstring(TrimmedView(s, IsBlank<wchar_t>)); }
std::string Trim(std::string_view s) { return std::string(TrimmedView(s, IsBlank<char>)); }

std::wstring TrimControl(std::wstring_view s, TrimEnds ends) {
  return std::wstring(TrimmedView(s, IsControlOrSpace<wchar_t>, ends));
}
std::string TrimControl(std::string_view s, TrimEnds ends) {
  return std::string(TrimmedView(s, IsControlOrSpace<char>, ends));
}

std::size_t FindNoCase(std::wstring_view haystack, std::wstring_view needle, std::size_t from) {
  // An empty needle is found at `from` itself, even at the very end of the text.
  if (needle.empty()) return from <= haystack.size() ? from : std::wstring_view::npos;
  // The bound keeps a full needle length inside the text, so a needle longer than the haystack is
  // never compared.
  for (size_t i = from; i + needle.size() <= haystack.size(); ++i) {
    if (WideEqualsNoCase(haystack.substr(i, needle.size()), needle)) return i;
  }
  return std::wstring_view::npos;
}

bool StartsWithNoCase(std::wstring_view s, std::wstring_view prefix) {
  return s.size() >= prefix.size() && WideEqualsNoCase(s.substr(0, prefix.size()), prefix);
}

std::vector<std::wstring_view> SplitOn(std::wstring_view text, wchar_t separator) {
  std::vector<std::wstring_view> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::wstring_view::npos;
       start = at + 1) {
    parts.push_back(text.substr(start, at - start));
  }
  // The rest after the last separator is a part even when it is empty: "a;b;" split on ";" gives
  // "a", "b" and "". `start` may equal the text's size here, which substr accepts.
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace text
