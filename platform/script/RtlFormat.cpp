// The run-time library's Format, FormatFloat, FloatToStrF and FormatDateTime's text.
#include <cmath>
#include <cstdio>

#include "script/Convert.h"
#include "script/DateTime.h"
#include "script/Environment.h"
#include "script/FloatFormat.h"
#include "script/Runtime.h"

namespace script {
namespace {

// Format(fmt, [args]): "%" [index ":"] ["-"] [width] ["." precision] type, types d u x s f,
// and "%%". A specifier that does not fit its argument is an error, as it always was.
std::string FormatText(const std::string& fmt, const Cells* args) {
  const std::size_t count = args ? args->v.size() : 0;
  std::string out;
  std::size_t next = 0;
  auto invalid = [&]() -> std::string {
    throw Error("Format '" + fmt + "' invalid or incompatible with argument",
                ErrorClass::EConvertError);
  };
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%') {
      out += fmt[i];
      continue;
    }
    if (++i >= fmt.size()) return invalid();
    if (fmt[i] == '%') {
      out += '%';
      continue;
    }
    auto number = [&](long& v) {
      bool any = false;
      v = 0;
      while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
        if (v > 100000) invalid();
        v = v * 10 + (fmt[i++] - '0');
        any = true;
      }
      return any;
    };
    long n = 0;
    const std::size_t mark = i;
    if (number(n) && i < fmt.size() && fmt[i] == ':') {
      next = static_cast<std::size_t>(n);
      ++i;
    } else {
      i = mark;
    }
    const bool left = i < fmt.size() && fmt[i] == '-';
    if (left) ++i;
    long width = 0, precision = -1;
    number(width);
    if (i < fmt.size() && fmt[i] == '.') {
      ++i;
      if (!number(precision)) precision = 0;
    }
    if (i >= fmt.size() || next >= count) return invalid();
    const Value& v = args->v[next++];
    const char type = static_cast<char>(fmt[i] | 0x20);
    std::string text;
    switch (type) {
      case 'd':
      case 'u':
      case 'x': {
        if (v.tag() != Tag::Int) return invalid();
        std::uint64_t bits = static_cast<std::uint64_t>(v.i);
        if (v.i >= INT32_MIN && v.i <= std::int64_t{UINT32_MAX}) bits &= 0xFFFFFFFFu;  // 32-bit
        const std::uint64_t magnitude = type != 'd' ? bits
                                                    : (v.i < 0 ? 0 - static_cast<std::uint64_t>(v.i)
                                                               : static_cast<std::uint64_t>(v.i));
        char buf[32];
        std::snprintf(buf, sizeof buf, type == 'x' ? "%llX" : "%llu",
                      static_cast<unsigned long long>(magnitude));
        text = buf;
        if (precision > 0 && text.size() < static_cast<std::size_t>(precision)) {
          text.insert(0, static_cast<std::size_t>(precision) - text.size(), '0');
        }
        if (type == 'd' && v.i < 0) text.insert(0, 1, '-');
        break;
      }
      case 's':
        if (v.tag() != Tag::Str) return invalid();
        text = v.s;
        if (precision >= 0 && text.size() > static_cast<std::size_t>(precision)) {
          text.resize(static_cast<std::size_t>(precision));
        }
        break;
      case 'f': {
        if (v.tag() != Tag::Real) return invalid();
        if (!std::isfinite(v.d)) {
          text = RealToText(v.d);
          break;
        }
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f",
                      static_cast<int>(precision < 0 ? 2 : std::min(precision, 18L)), v.d);
        text = buf;
        break;
      }
      default: return invalid();
    }
    if (text.size() < static_cast<std::size_t>(width)) {
      const std::string pad(static_cast<std::size_t>(width) - text.size(), ' ');
      text = left ? text + pad : pad + text;
    }
    out += text;
  }
  return out;
}

const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                             "Thursday", "Friday", "Saturday"};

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
  bool afterHour = false;
  for (std::size_t i = 0; i < fmt.size();) {
    const char c = fmt[i];
    if (c == '\'' || c == '"') {
      const std::size_t end = fmt.find(c, i + 1);
      out += fmt.substr(i + 1, (end == std::string::npos ? fmt.size() : end) - i - 1);
      i = end == std::string::npos ? fmt.size() : end + 1;
      continue;
    }
    const char k = static_cast<char>(c | 0x20);
    std::size_t run = 1;
    while (i + run < fmt.size() && (fmt[i + run] | 0x20) == k) ++run;
    switch (k) {
      case 'y': out += run <= 2 ? Pad(d.year % 100, 2) : Pad(d.year, 4); break;
      case 'm':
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
      case 'z': out += Pad(d.ms, run >= 3 ? 3 : 1); break;
      default: out.append(run, c); break;
    }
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
        a.Result().SetStr(FloatToStrFText(a.Real(0), static_cast<FloatFormat>(a.Int(1)),
                                          static_cast<int>(a.Int(2)), static_cast<int>(a.Int(3))));
      });
  env.AddFunction(
      "function FormatDateTime(Fmt: string; DateTime: TDateTime): string",
      [](NativeArgs& a) { a.Result().SetStr(FormatDateTimeText(a.Str(0), a.Real(1))); });
}

}  // namespace script
