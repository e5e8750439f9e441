#include "script/FloatFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace script {
namespace {

constexpr int kMaxDigits = 18;        // the most significant digits the library writes
constexpr double kFixedLimit = 1e18;  // FormatFloat writes larger values in the general form
constexpr char kCurrency[] = "$";

// A number as decimal digits: |value| = 0.digits * 10^exponent.
struct Decimal {
  bool negative = false;
  std::string digits;  // no leading or trailing zeros; empty for zero
  int exponent = 0;
};

// `value` (finite) rounded half away from zero to `precision` significant digits and, when
// `decimals` >= 0, to at most that many digits after the point.
Decimal ToDecimal(double value, int precision, int decimals) {
  Decimal d;
  d.negative = std::signbit(value) && value != 0;
  if (value == 0) return d;
  char buf[64];
  // 26 significant digits: enough to round the double's exact value at the 18th.
  std::snprintf(buf, sizeof buf, "%.25e", std::fabs(value));
  std::string all;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p) {
    if (*p != '.') all += *p;
  }
  d.exponent = std::atoi(p + 1) + 1;
  int keep = std::clamp(precision, 1, kMaxDigits);
  if (decimals >= 0) keep = std::min(keep, d.exponent + decimals);
  if (keep < 0) return Decimal{};
  bool up = all[static_cast<std::size_t>(keep)] >= '5';
  all.resize(static_cast<std::size_t>(keep));
  for (int i = keep - 1; up && i >= 0; --i) {
    up = all[static_cast<std::size_t>(i)] == '9';
    all[static_cast<std::size_t>(i)] =
        up ? '0' : static_cast<char>(all[static_cast<std::size_t>(i)] + 1);
  }
  if (up) {  // 999 -> 1000
    all.insert(all.begin(), '1');
    ++d.exponent;
  }
  while (!all.empty() && all.back() == '0') all.pop_back();
  if (all.empty()) return Decimal{};
  d.digits = std::move(all);
  return d;
}

char DigitAt(const Decimal& d, int i) {  // the i-th significant digit, '0' past the last
  return i >= 0 && i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(i)]
                                                         : '0';
}

std::string NonFinite(double v) { return std::isnan(v) ? "NAN" : v < 0 ? "-INF" : "INF"; }

// "E" and the exponent with at least `minDigits` digits; the sign always or only when negative.
std::string ExponentText(int exponent, int minDigits, bool alwaysSign, char e = 'E') {
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (static_cast<int>(digits.size()) < minDigits) {
    digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
  }
  std::string sign = exponent < 0 ? "-" : alwaysSign ? "+" : "";
  return std::string(1, e) + sign + digits;
}

// The integer part's digits (at least "0") and `decimals` digits after the point, with thousands
// separators when asked for.
std::string FixedText(const Decimal& d, int decimals, bool thousands) {
  std::string integer;
  for (int i = 0; i < d.exponent; ++i) integer += DigitAt(d, i);
  if (integer.empty()) integer = "0";
  if (thousands) {
    for (int at = static_cast<int>(integer.size()) - 3; at > 0; at -= 3) {
      integer.insert(static_cast<std::size_t>(at), 1, ',');
    }
  }
  std::string out = integer;
  if (decimals > 0) {
    out += '.';
    for (int i = 0; i < decimals; ++i) out += DigitAt(d, d.exponent + i);
  }
  return out;
}

std::string GeneralText(double value, int precision, int digits) {
  const Decimal d = ToDecimal(value, precision, -1);
  if (d.digits.empty()) return "0";
  std::string out = d.negative ? "-" : "";
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent > std::clamp(precision, 1, kMaxDigits) || d.exponent < -3) {
    out += d.digits[0];
    if (n > 1) out += "." + d.digits.substr(1);
    return out + ExponentText(d.exponent - 1, std::clamp(digits, 0, 4), false);
  }
  if (d.exponent <= 0) {
    return out + "0." + std::string(static_cast<std::size_t>(-d.exponent), '0') + d.digits;
  }
  for (int i = 0; i < d.exponent; ++i) out += DigitAt(d, i);
  if (n > d.exponent) out += "." + d.digits.substr(static_cast<std::size_t>(d.exponent));
  return out;
}

// ---- FormatFloat

// One section of a format, read once: where its placeholders are and what they ask for.
struct Section {
  std::string text;
  int integerPlaces = 0;   // 0 and # before the point
  int decimalPlaces = 0;   // 0 and # after the point
  int forcedDecimals = 0;  // up to the last 0 after the point
  bool thousands = false;
  bool scientific = false;
  std::size_t exponentAt = std::string::npos;  // where "E+" or "E-" starts
  int exponentDigits = 0;
  int firstInteger = -1;  // the index of the first integer placeholder
};

// Splits at ';' outside quoted text.
std::vector<std::string> Sections(const std::string& format) {
  std::vector<std::string> out(1);
  char quote = 0;
  for (char c : format) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

Section Read(const std::string& text) {
  Section s;
  s.text = text;
  bool afterPoint = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
      const std::size_t end = text.find(c, i + 1);
      i = end == std::string::npos ? text.size() : end;
      continue;
    }
    if (c == '0' || c == '#') {
      if (afterPoint) {
        ++s.decimalPlaces;
        if (c == '0') s.forcedDecimals = s.decimalPlaces;
      } else {
        if (s.firstInteger < 0) s.firstInteger = static_cast<int>(i);
        ++s.integerPlaces;
      }
    } else if (c == '.' && !afterPoint) {
      afterPoint = true;
    } else if (c == ',' && !afterPoint) {
      s.thousands = true;
    } else if ((c == 'E' || c == 'e') && i + 1 < text.size() &&
               (text[i + 1] == '+' || text[i + 1] == '-')) {
      s.scientific = true;
      s.exponentAt = i;
      for (std::size_t j = i + 2; j < text.size() && text[j] == '0'; ++j) ++s.exponentDigits;
      break;
    }
  }
  s.exponentDigits = std::min(s.exponentDigits, 4);
  return s;
}

// The number written into a section: `integer` the digits before the point (no leading zeros),
// `fraction` after it (trimmed after the last forced place).
std::string Fill(const Section& s, const std::string& integer, std::string fraction, int exponent,
                 bool negative) {
  while (static_cast<int>(fraction.size()) > s.forcedDecimals && !fraction.empty() &&
         fraction.back() == '0') {
    fraction.pop_back();
  }
  std::string out = negative ? "-" : "";
  const int intLen = static_cast<int>(integer.size());
  int place = 0;  // integer placeholders passed
  int decimal = 0;
  bool afterPoint = false;
  auto digit = [&](int position) {  // position from the right, 1-based
    out += integer[static_cast<std::size_t>(intLen - position)];
    if (s.thousands && position > 1 && (position - 1) % 3 == 0) out += ',';
  };
  const std::size_t end = s.scientific ? s.exponentAt : s.text.size();
  for (std::size_t i = 0; i < end; ++i) {
    const char c = s.text[i];
    if (c == '\'' || c == '"') {
      const std::size_t close = s.text.find(c, i + 1);
      const std::size_t stop = close == std::string::npos ? s.text.size() : close;
      out += s.text.substr(i + 1, stop - i - 1);
      i = stop;
      continue;
    }
    if (c == '0' || c == '#') {
      if (afterPoint) {
        if (decimal < static_cast<int>(fraction.size())) {
          out += fraction[static_cast<std::size_t>(decimal)];
        } else if (c == '0') {
          out += '0';
        }
        ++decimal;
        continue;
      }
      const int position = s.integerPlaces - place;  // of this placeholder, from the right
      if (place == 0) {
        for (int p = intLen; p > position; --p) digit(p);  // digits beyond the placeholders
      }
      if (position <= intLen) {
        digit(position);
      } else if (c == '0') {
        out += '0';
        if (s.thousands && position > 1 && (position - 1) % 3 == 0) out += ',';
      }
      ++place;
    } else if (c == '.' && !afterPoint) {
      afterPoint = true;
      if (s.integerPlaces == 0) out += integer;  // ".00": the integer digits go before the point
      if (!fraction.empty()) out += '.';
    } else if (c == ',' && !afterPoint) {
      // the separators follow the digits
    } else {
      out += c;
    }
  }
  if (s.scientific) {
    const char e = s.text[s.exponentAt];
    out += ExponentText(exponent, s.exponentDigits, s.text[s.exponentAt + 1] == '+', e);
    std::size_t rest = s.exponentAt + 2;
    while (rest < s.text.size() && s.text[rest] == '0') ++rest;
    out += s.text.substr(rest);
  }
  return out;
}

// The value written into one section; `zero` tells whether it rounded to zero there.
std::string FormatSection(const Section& s, double magnitude, bool negative, bool& zero) {
  if (s.scientific) {
    const int significant = std::max(1, s.integerPlaces + s.decimalPlaces);
    const Decimal d = ToDecimal(magnitude, significant, -1);
    zero = d.digits.empty();
    const int shift = zero ? 0 : d.exponent - s.integerPlaces;
    std::string integer, fraction;
    for (int i = 0; i < s.integerPlaces; ++i) integer += DigitAt(d, i);
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    for (int i = 0; i < s.decimalPlaces; ++i) fraction += DigitAt(d, s.integerPlaces + i);
    return Fill(s, integer, fraction, shift, negative && !zero);
  }
  const Decimal d = ToDecimal(magnitude, kMaxDigits, s.decimalPlaces);
  zero = d.digits.empty();
  std::string integer, fraction;
  for (int i = 0; i < d.exponent; ++i) integer += DigitAt(d, i);
  for (int i = 0; i < s.decimalPlaces; ++i) fraction += DigitAt(d, d.exponent + i);
  return Fill(s, integer, fraction, 0, negative && !zero);
}

}  // namespace

std::string FormatFloatText(const std::string& format, double value) {
  if (!std::isfinite(value)) return NonFinite(value);
  const std::vector<std::string> sections = Sections(format);
  if (format.empty() || std::fabs(value) >= kFixedLimit) return GeneralText(value, 15, 0);
  const bool negative = value < 0;
  const double magnitude = std::fabs(value);
  // A negative value takes the second section (without its own '-') when there is one.
  const bool own = negative && sections.size() > 1 && !sections[1].empty();
  const Section s = Read(sections[own ? 1 : 0]);
  bool zero = false;
  std::string out = FormatSection(s, magnitude, negative && !own, zero);
  if (zero && sections.size() > 2 && !sections[2].empty()) {
    out = FormatSection(Read(sections[2]), 0, false, zero);
  }
  return out;
}

std::string FloatToStrFText(double value, FloatFormat format, int precision, int digits) {
  if (!std::isfinite(value)) return NonFinite(value);
  precision = std::clamp(precision, 1, kMaxDigits);
  switch (format) {
    case FloatFormat::General: return GeneralText(value, precision, digits);
    case FloatFormat::Exponent: {
      const Decimal d = ToDecimal(value, precision, -1);
      std::string out = d.negative ? "-" : "";
      out += DigitAt(d, 0);
      if (precision > 1) {
        out += '.';
        for (int i = 1; i < precision; ++i) out += DigitAt(d, i);
      }
      return out +
             ExponentText(d.digits.empty() ? 0 : d.exponent - 1, std::clamp(digits, 0, 4), true);
    }
    default: break;
  }
  digits = std::clamp(digits, 0, kMaxDigits);
  const Decimal d = ToDecimal(value, precision, digits);
  if (d.exponent > precision) return GeneralText(value, precision, 0);
  const bool negative = d.negative && !d.digits.empty();
  const std::string number = FixedText(d, digits, format != FloatFormat::Fixed);
  if (format == FloatFormat::Currency) {
    return (negative ? "-" : "") + std::string(kCurrency) + number;
  }
  return (negative ? "-" : "") + number;
}

}  // namespace script
