// The run-time library's Format, FormatFloat, FloatToStrF and FormatDateTime's text.
#include <algorithm>
#include <cstdio>

#include "Text/FormatPlaceholder.h"
#include "script/DateTime.h"
#include "script/Environment.h"
#include "script/FloatFormat.h"
#include "script/Runtime.h"

namespace script {
namespace {

// Format(fmt, [args]): the placeholders of Text/FormatPlaceholder.h ("*" takes an Integer
// argument) with the types d, u, x, s and the floating-point ones: e (precision: significant
// digits, 15 unless given), f, n, m (precision: digits after the point, 2 unless given) and g
// (significant digits, 15 unless given), rounded half away from zero as FloatToStrF rounds them.
// A placeholder that does not fit its argument is an error, as it always was.
std::string FormatText(const std::string& fmt, const Cells* args) {
  // Turns one argument into text, without the field's width. An empty optional means that type and
  // argument do not fit. The index is used unchecked, so it must stay below the count handed to
  // FormatPlaceholders.
  auto piece = [&](const text::FormatPlaceholder& field,
                   std::size_t index) -> std::optional<std::string> {
    const Value& v = args->v[index];
    const long precision = field.precision;
    std::string text;
    switch (field.type) {
      case 'd':
      case 'u':
      case 'x': {
        // Tags must match exactly and nothing is converted: an Integer given to %f is refused, and
        // so is a Real given to %d.
        if (v.tag() != Tag::Int) return std::nullopt;
        std::uint64_t bits = static_cast<std::uint64_t>(v.i);
        // Values that fit 32 bits print as 32-bit ones: -1 with %x gives FFFFFFFF, not sixteen
        // digits. A value below INT32_MIN keeps all 64 bits.
        if (v.i >= INT32_MIN && v.i <= std::int64_t{UINT32_MAX}) bits &= 0xFFFFFFFFu;  // 32-bit
        // The negation is done in unsigned arithmetic, because negating the smallest Int64 as a
        // signed number would overflow.
        const std::uint64_t magnitude =
            field.type != 'd'
                ? bits
                : (v.i < 0 ? 0 - static_cast<std::uint64_t>(v.i) : static_cast<std::uint64_t>(v.i));
        char buf[32];
        std::snprintf(buf, sizeof buf, field.type == 'x' ? "%llX" : "%llu",
                      static_cast<unsigned long long>(magnitude));
        text = buf;
        // For whole numbers the precision is a minimum count of digits. The sign is added
        // afterwards and does not count: %.5d of -42 gives "-00042".
        if (precision > 0 && text.size() < static_cast<std::size_t>(precision)) {
          text.insert(0, static_cast<std::size_t>(precision) - text.size(), '0');
        }
        if (field.type == 'd' && v.i < 0) text.insert(0, 1, '-');
        return text;
      }
      case 's':
        if (v.tag() != Tag::Str) return std::nullopt;
        text = v.s;
        // For strings the precision is a maximum length: %.3s of 'abcdef' gives 'abc'. A negative
        // precision means none was given.
        if (precision >= 0 && text.size() > static_cast<std::size_t>(precision)) {
          text.resize(static_cast<std::size_t>(precision));
        }
        return text;
      case 'e':
      case 'g': {
        if (v.tag() != Tag::Real) return std::nullopt;
        // Capped at 18 before the cast, so a huge precision cannot overflow the int.
        const int digits = precision < 0 ? 15 : static_cast<int>(std::min(precision, 18L));
        return field.type == 'e' ? FloatToStrFText(v.d, FloatFormat::Exponent, digits, 3)
                                 : FloatToStrFText(v.d, FloatFormat::General, digits, 0);
      }
      case 'f':
      case 'n':
      case 'm': {
        if (v.tag() != Tag::Real) return std::nullopt;
        const FloatFormat form = field.type == 'f'   ? FloatFormat::Fixed
                                 : field.type == 'n' ? FloatFormat::Number
                                                     : FloatFormat::Currency;
        // Here the precision sets the digits after the point, while the significant digits are
        // fixed at 18.
        return FloatToStrFText(v.d, form, 18, precision < 0 ? 2 : static_cast<int>(precision));
      }
      default: return std::nullopt;
    }
  };
  auto number = [&](std::size_t index) -> std::optional<long long> {
    const Value& v = args->v[index];
    if (v.tag() != Tag::Int) return std::nullopt;
    return v.i;
  };
  // An open array without elements arrives as a null block (NewArray stores nil for it), so it
  // counts as 0 arguments and a format without placeholders still works.
  std::optional<std::string> out =
      text::FormatPlaceholders(std::string_view(fmt), args ? args->v.size() : 0, piece, number);
  if (!out) {
    throw Error("Format '" + fmt + "' invalid or incompatible with argument",
                ErrorClass::EConvertError);
  }
  return *std::move(out);
}

// Indexed by month - 1; the short names are the first three letters of these.
const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
// Indexed by DateParts' weekday directly, so 0 has to mean Sunday.
const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                             "Thursday", "Friday", "Saturday"};

// Pads but never cuts: 7 with 2 digits gives "07", 2024 with 2 digits stays "2024". Meant for
// values that are not negative, as the zeros go in front of a minus sign.
std::string Pad(std::int64_t v, std::size_t digits) {
  std::string s = std::to_string(v);
  if (s.size() < digits) s.insert(0, digits - s.size(), '0');
  return s;
}

}  // namespace

// y, m, d, h, n, s, z tokens (repeated letters choose the width; "m" right after an hour token
// means minutes), day and month names, and quoted literal text.
std::string FormatDateTimeText(const std::string& fmt, double dt) {
  const DateParts d = SplitDateTime(dt);
  std::string out;
  // Tells whether "m" means minutes at this point; it is true from an hour token until the next
  // token of another letter.
  bool afterHour = false;
  for (std::size_t i = 0; i < fmt.size();) {
    const char c = fmt[i];
    if (c == '\'' || c == '"') {
      const std::size_t end = fmt.find(c, i + 1);
      // A quote that is never closed takes the rest of the format as literal text.
      out += fmt.substr(i + 1, (end == std::string::npos ? fmt.size() : end) - i - 1);
      i = end == std::string::npos ? fmt.size() : end + 1;
      continue;
    }
    // Setting bit 0x20 turns a capital letter into a small one, so "HH" and "hh" are the same
    // token.
    const char k = static_cast<char>(c | 0x20);
    std::size_t run = 1;
    while (i + run < fmt.size() && (fmt[i + run] | 0x20) == k) ++run;
    switch (k) {
      // One or two letters give the year within its century (2024 gives "24"), three or more give
      // four digits.
      case 'y': out += run <= 2 ? Pad(d.year % 100, 2) : Pad(d.year, 4); break;
      case 'm':
        // Three or more letters name the month even after an hour.
        if (afterHour && run <= 2) {
          out += Pad(d.minute, run);
        } else if (run >= 4) {
          out += kMonths[d.month - 1];
        } else if (run == 3) {
          out += std::string(kMonths[d.month - 1]).substr(0, 3);
        } else {
          out += Pad(d.month, run);
        }
        break;
      case 'd':
        if (run >= 4) {
          out += kDays[d.weekday];
        } else if (run == 3) {
          out += std::string(kDays[d.weekday]).substr(0, 3);
        } else {
          out += Pad(d.day, run);
        }
        break;
      case 'h': out += Pad(d.hour, std::min<std::size_t>(run, 2)); break;
      case 'n': out += Pad(d.minute, std::min<std::size_t>(run, 2)); break;
      case 's': out += Pad(d.second, std::min<std::size_t>(run, 2)); break;
      // Fewer than three letters print the milliseconds unpadded: 7 gives "7" with "z" and "007"
      // with "zzz".
      case 'z': out += Pad(d.ms, run >= 3 ? 3 : 1); break;
      default: out.append(run, c); break;
    }
    // Separators and quoted text leave the flag alone, which is how the "mm" in "hh:mm" becomes
    // minutes. That token then clears it, so in "hh:mm mm" the second one is the month.
    if (k == 'h') {
      afterHour = true;
    } else if (k >= 'a' && k <= 'z') {
      afterHour = false;
    }
    i += run;
  }
  return out;
}

void RegisterRtlFormat(Environment& env) {
  env.AddFunction("function Format(Fmt: string; Args: array of const): string", [](NativeArgs& a) {
    std::string out = FormatText(a.Str(0), a.Cell(1).Block());
    // Checks the finished text against the run's string limit before the script receives it.
    a.ctx.CheckStringLength(out.size(), Pos{});
    a.Result().SetStr(std::move(out));
  });
  env.AddFunction("function FormatFloat(Format: string; Value: Double): string",
                  [](NativeArgs& a) { a.Result().SetStr(FormatFloatText(a.Str(0), a.Real(1))); });
  env.AddEnum("TFloatFormat", {"ffGeneral", "ffExponent", "ffFixed", "ffNumber", "ffCurrency"});
  env.AddFunction(
      "function FloatToStrF(Value: Double; Format: TFloatFormat; Precision, Digits: Integer): "
      "string",
      [](NativeArgs& a) {
        // The script's ordinal is cast straight to FloatFormat, so the names in TFloatFormat must
        // keep the order of that enumeration.
        a.Result().SetStr(FloatToStrFText(a.Real(0), static_cast<FloatFormat>(a.Int(1)),
                                          static_cast<int>(a.Int(2)), static_cast<int>(a.Int(3))));
      });
  env.AddFunction(
      "function FormatDateTime(Fmt: string; DateTime: TDateTime): string",
      [](NativeArgs& a) { a.Result().SetStr(FormatDateTimeText(a.Str(0), a.Real(1))); });
}

}  // namespace script
