#include "native/BodyText.h"

#include <cmath>
#include <cstdio>

#include "Text/Utf.h"
#include "Text/ValueText.h"

namespace native {
namespace {

// Days from 1899-12-30 (the OLE automation epoch) to a civil date, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + std::int64_t(doe) - 719468 + 25569;  // 25569: 1899-12-30 to 1970-01-01
}

void CivilFromDays(std::int64_t days, std::int64_t& y, unsigned& m, unsigned& d) {
  const std::int64_t z = days - 25569 + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = std::int64_t(yoe) + era * 400 + (m <= 2);
}

bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Reads an unsigned decimal number of 1 to `maxDigits` digits at `pos`.
bool Number(std::wstring_view t, std::size_t& pos, unsigned maxDigits, unsigned& value) {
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
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && IsLeap(y))) return 0;
  if (pos < t.size()) {
    if (!Expect(t, pos, L' ') || !Number(t, pos, 2, hh) || !Expect(t, pos, L':') ||
        !Number(t, pos, 2, nn))
      return 0;
    if (pos < t.size() && (!Expect(t, pos, L':') || !Number(t, pos, 2, ss))) return 0;
    if (pos != t.size() || hh > 23 || nn > 59 || ss > 59) return 0;
  }
  const double days = double(DaysFromCivil(y, m, d));
  const double time = (hh * 3600.0 + nn * 60.0 + ss) / 86400.0;
  return days >= 0 ? days + time : days - time;
}

std::wstring FloatText(double value) {
  const std::string s = text::FloatToText(value);
  return std::wstring(s.begin(), s.end());
}

std::wstring DateTimeText(double oleDate) {
  const double whole = std::trunc(oleDate);
  std::int64_t seconds = std::llround(std::fabs(oleDate - whole) * 86400.0);
  std::int64_t days = std::int64_t(whole);
  if (seconds >= 86400) {  // rounding reached the next day
    seconds -= 86400;
    days += oleDate >= 0 ? 1 : -1;
  }
  std::int64_t y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(days, y, m, d);
  wchar_t buf[64];
  std::swprintf(buf, 64, L"%04lld/%02u/%02u %02lld:%02lld:%02lld", static_cast<long long>(y), m, d,
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  return buf;
}

std::wstring FormatText(std::wstring_view format, const std::vector<FormatArg>& args) {
  std::wstring out;
  std::size_t next = 0;  // the argument the next placeholder takes
  auto invalid = [&] {
    return FormatError("Format '" + text::WideToUtf8(format) +
                       "' invalid or incompatible with argument");
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != L'%') {
      out += format[i];
      continue;
    }
    if (++i >= format.size()) throw invalid();
    if (format[i] == L'%') {
      out += L'%';
      continue;
    }
    // [index:][-][width][.precision]type
    auto digits = [&](int& value) {
      const std::size_t start = i;
      value = 0;
      while (i < format.size() && format[i] >= L'0' && format[i] <= L'9' && value < 100000)
        value = value * 10 + (format[i++] - L'0');
      return i > start;
    };
    int number = 0, width = 0, precision = -1;
    const bool hadNumber = digits(number);
    if (hadNumber && i < format.size() && format[i] == L':') {
      next = std::size_t(number);
      ++i;
      digits(width);
    } else {
      width = hadNumber ? number : 0;
    }
    bool left = false;
    if (!hadNumber && i < format.size() && format[i] == L'-') {
      left = true;
      ++i;
      digits(width);
    }
    if (i < format.size() && format[i] == L'.') {
      ++i;
      if (!digits(precision)) throw invalid();
    }
    if (i >= format.size() || next >= args.size()) throw invalid();
    const wchar_t type = wchar_t(text::AsciiLower(format[i]));
    const FormatArg& a = args[next++];
    std::wstring piece;
    wchar_t buf[512];
    using K = FormatArg::Kind;
    switch (type) {
      case L'd':
      case L'u':
        if (a.kind != K::Integer) throw invalid();
        piece =
            type == L'u' ? std::to_wstring(std::uint32_t(a.integer)) : std::to_wstring(a.integer);
        if (precision > 0) {
          const bool minus = !piece.empty() && piece[0] == L'-';
          std::wstring body = minus ? piece.substr(1) : piece;
          if (int(body.size()) < precision)
            body.insert(0, std::size_t(precision) - body.size(), L'0');
          piece = (minus ? L"-" : L"") + body;
        }
        break;
      case L'x':
        if (a.kind != K::Integer) throw invalid();
        std::swprintf(buf, 512, L"%0*llX", precision > 0 ? std::min(precision, 64) : 1,
                      static_cast<unsigned long long>(a.integer));
        piece = buf;
        break;
      case L's':
        if (a.kind != K::Text) throw invalid();
        piece = precision >= 0 ? a.text.substr(0, std::size_t(precision)) : a.text;
        break;
      case L'f':
      case L'e':
      case L'g':
      case L'n':
      case L'm': {
        if (a.kind != K::Float) throw invalid();
        const int p = std::min(precision < 0 ? (type == L'g' ? 15 : 2) : precision, 60);
        const wchar_t* format = type == L'e' ? L"%.*E" : type == L'g' ? L"%.*G" : L"%.*f";
        std::swprintf(buf, 512, format, p, a.number);
        piece = buf;
        break;
      }
      case L'p':
        if (a.kind != K::Pointer) throw invalid();
        std::swprintf(buf, 512, L"%08llX", static_cast<unsigned long long>(a.integer));
        piece = buf;
        break;
      default: throw invalid();
    }
    if (int(piece.size()) < width) {
      const std::wstring pad(std::size_t(width) - piece.size(), L' ');
      piece = left ? piece + pad : pad + piece;
    }
    out += piece;
  }
  return out;
}

}  // namespace native
