/*
 * Builds the script text that page calls and argument conversion put into a page. Texts go through
 * JsEscape, numbers get a form that does not depend on the locale, and PageCallText wraps an
 * argument list, already turned into script, in a guarded call. The functions share no state and
 * work from their arguments alone.
 */
#include "native/ScriptText.h"

#include <charconv>

namespace native {

std::wstring JsEscape(std::wstring_view text) {
  static const wchar_t kHex[] = L"0123456789abcdef";
  std::wstring out;
  out.reserve(text.size() + 8);
  for (wchar_t c : text) {
    switch (c) {
      case L'\\': out += L"\\\\"; break;
      case L'\'': out += L"\\'"; break;
      case L'"': out += L"\\\""; break;
      case L'\r': out += L"\\r"; break;
      case L'\n': out += L"\\n"; break;
      case L'\t': out += L"\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029) {
          out += L"\\u";
          for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unsigned(c) >> shift) & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::wstring JsQuote(std::wstring_view text) { return L"'" + JsEscape(text) + L"'"; }

std::wstring ShortestNumberText(double value) {
  char buf[64];
  // The shortest form of a double needs at most 24 characters, so the buffer cannot run out and
  // the error code is not looked at. The text is ASCII, which lets each char widen directly.
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::wstring(buf, result.ptr);
}

std::wstring CurrencyText(std::int64_t scaled) {
  const bool negative = scaled < 0;
  // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose magnitude does
  // not fit the signed type.
  const std::uint64_t magnitude = negative ? 0 - std::uint64_t(scaled) : std::uint64_t(scaled);
  std::wstring out = (negative ? L"-" : L"") + std::to_wstring(magnitude / 10000);
  // Adding 10000 keeps leading zeros: 10050 leaves a remainder of 50, becomes 10050, then "0050"
  // without its first digit and "005" once trailing zeros go, so the result is "1.005".
  std::wstring fraction = std::to_wstring(10000 + magnitude % 10000).substr(1);
  while (!fraction.empty() && fraction.back() == L'0') fraction.pop_back();
  if (!fraction.empty()) out += L"." + fraction;
  return out;
}

std::wstring PageCallText(std::wstring_view method, std::wstring_view arguments) {
  const std::wstring m(method);
  // The arguments are inserted as they stand and must already be script text, joined by commas.
  return L"if (window[\"" + JsEscape(m) + L"\"]) " + m + L"(" + std::wstring(arguments) + L");";
}

}  // namespace native
