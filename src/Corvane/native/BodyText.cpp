/*
 * Converts between wide text and typed values, and builds status texts from a format. The readers
 * never report failure: text they can't use becomes false, 0 or the zero date-time, so a caller
 * can't tell it from a real zero. Dates are parsed strictly, left to right, by two helpers sharing
 * one position. FormatText works differently: it renders one argument at a time through a
 * callback, and a mismatch ends in a FormatError.
 */
#include "native/BodyText.h"

#include <cmath>
#include <cstdio>

#include "Text/CivilDate.h"
#include "Text/FormatPlaceholder.h"
#include "Text/Utf.h"
#include "Text/ValueText.h"

namespace native {
namespace {

// Reads an unsigned decimal number of 1 to `maxDigits` digits at `pos`.
bool Number(std::wstring_view t, std::size_t& pos, unsigned maxDigits, unsigned& value) {
  // Digits beyond `maxDigits` stay unread, so the caller's next check fails on them: "20245/1/1"
  // gives 2024, then Expect finds "5" where "/" must be. The limit also keeps `value` from
  // overflowing.
  std::size_t start = pos;
  value = 0;
  while (pos < t.size() && t[pos] >= L'0' && t[pos] <= L'9' && pos - start < maxDigits)
    value = value * 10 + unsigned(t[pos++] - L'0');
  return pos > start;
}

bool Expect(std::wstring_view t, std::size_t& pos, wchar_t c) {
  if (pos >= t.size() || t[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

bool ReadBoolText(std::wstring_view text) { return text::ParseBool(text).value_or(false); }
double ReadFloatText(std::wstring_view text) {
  return text::ParseFloat(text::WideToUtf8(text)).value_or(0.0);
}
std::int32_t ReadIntText(std::wstring_view text) { return text::ParseInt(text).value_or(0); }

double ReadDateTimeText(std::wstring_view t) {
  while (!t.empty() && t.front() == L' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == L' ') t.remove_suffix(1);
  std::size_t pos = 0;
  unsigned y = 0, m = 0, d = 0, hh = 0, nn = 0, ss = 0;
  if (!Number(t, pos, 4, y) || !Expect(t, pos, L'/') || !Number(t, pos, 2, m) ||
      !Expect(t, pos, L'/') || !Number(t, pos, 2, d))
    return 0;
  if (y < 1 || d < 1 || d > text::DaysInMonth(y, m)) return 0;
  // A date alone is midnight. Once anything follows the day, hour and minute are required and only
  // the seconds may be missing.
  if (pos < t.size()) {
    if (!Expect(t, pos, L' ') || !Number(t, pos, 2, hh) || !Expect(t, pos, L':') ||
        !Number(t, pos, 2, nn))
      return 0;
    if (pos < t.size() && (!Expect(t, pos, L':') || !Number(t, pos, 2, ss))) return 0;
    // The position test rejects trailing text, such as a third digit in the seconds.
    if (pos != t.size() || hh > 23 || nn > 59 || ss > 59) return 0;
  }
  const double days = double(text::DaysFromCivil(y, m, d) + text::kOleDateEpochDays);
  const double time = (hh * 3600.0 + nn * 60.0 + ss) / 86400.0;
  // In an OLE date the fraction is the time of day by magnitude, even before day 0. 1899/12/29
  // 06:00 is day -1 with time 0.25, so the result is -1.25, not -0.75.
  return days >= 0 ? days + time : days - time;
}

std::wstring FloatText(double value) {
  const std::string s = text::FloatToText(value);
  return std::wstring(s.begin(), s.end());
}

std::wstring DateTimeText(double oleDate) {
  const double whole = std::trunc(oleDate);
  // The absolute value undoes the sign rule of ReadDateTimeText: -1.25 leaves 0.25, which is 21600
  // seconds or 06:00:00.
  std::int64_t seconds = std::llround(std::fabs(oleDate - whole) * 86400.0);
  std::int64_t days = std::int64_t(whole);
  if (seconds >= 86400) {  // rounding reached the next day
    seconds -= 86400;
    days += oleDate >= 0 ? 1 : -1;
  }
  const text::CivilDate date = text::CivilFromDays(days - text::kOleDateEpochDays);
  wchar_t buf[64];
  std::swprintf(buf, 64, L"%04lld/%02u/%02u %02lld:%02lld:%02lld",
                static_cast<long long>(date.year), date.month, date.day,
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  return buf;
}

std::wstring FormatText(std::wstring_view format, const std::vector<FormatArg>& args) {
  using K = FormatArg::Kind;
  // Renders one placeholder, or answers nullopt when the argument's kind doesn't suit the type
  // letter. Width and alignment are not applied here.
  auto piece = [&](const text::FormatPlaceholder& field,
                   std::size_t index) -> std::optional<std::wstring> {
    const FormatArg& a = args[index];
    const int precision = field.precision;
    wchar_t buf[512];
    switch (field.type) {
      case 'd':
      case 'u': {
        if (a.kind != K::Integer) return std::nullopt;
        // "u" keeps only the low 32 bits, so -1 prints as 4294967295; "d" prints all 64 bits with
        // the sign.
        std::wstring piece = field.type == 'u' ? std::to_wstring(std::uint32_t(a.integer))
                                               : std::to_wstring(a.integer);
        // Precision is a minimum digit count. The sign is set aside so that zeros go behind it:
        // -42 with precision 5 becomes "-00042".
        if (precision > 0) {
          const bool minus = !piece.empty() && piece[0] == L'-';
          std::wstring body = minus ? piece.substr(1) : piece;
          if (int(body.size()) < precision)
            body.insert(0, std::size_t(precision) - body.size(), L'0');
          piece = (minus ? L"-" : L"") + body;
        }
        return piece;
      }
      case 'x':
        if (a.kind != K::Integer) return std::nullopt;
        // Precision serves as a zero-padded width: 255 with precision 4 gives "00FF". The cap of
        // 64 keeps the text within `buf`.
        std::swprintf(buf, 512, L"%0*llX", precision > 0 ? std::min(precision, 64) : 1,
                      static_cast<unsigned long long>(a.integer));
        return buf;
      case 's':
        if (a.kind != K::Text) return std::nullopt;
        return precision >= 0 ? a.text.substr(0, std::size_t(precision)) : a.text;
      case 'f':
      case 'e':
      case 'g':
      case 'n':
      case 'm': {
        if (a.kind != K::Float) return std::nullopt;
        // The cap of 60 keeps the longest fixed form within `buf`: a double has up to 309 digits
        // before the point, so sign, point and decimals bring it to 371 characters.
        const int p = std::min(precision < 0 ? (field.type == 'g' ? 15 : 2) : precision, 60);
        const wchar_t* form = field.type == 'e' ? L"%.*E" : field.type == 'g' ? L"%.*G" : L"%.*f";
        std::swprintf(buf, 512, form, p, a.number);
        return buf;
      }
      case 'p':
        if (a.kind != K::Pointer) return std::nullopt;
        // Eight digits are a minimum, so a longer 64-bit address is printed whole.
        std::swprintf(buf, 512, L"%08llX", static_cast<unsigned long long>(a.integer));
        return buf;
      default: return std::nullopt;
    }
  };
  std::optional<std::wstring> out = text::FormatPlaceholders(format, args.size(), piece);
  if (!out) {
    throw FormatError("Format '" + text::WideToUtf8(format) +
                      "' invalid or incompatible with argument");
  }
  return *std::move(out);
}

}  // namespace native
