/*
 * Converts between plain text and percent-escaped UTF-8. Encoding works on whole runs of
 * characters, while decoding gathers bytes until something that is not a byte forces them to be
 * read. The two are not exact inverses, because encoding leaves an existing "%" as it is and
 * decoding then takes it for an escape.
 */
#include "native/UrlCoding.h"

#include "Text/Utf.h"

namespace native {

std::wstring URLEncode(std::wstring_view text) {
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] <= 0x80) {
      out += text[i++];
      continue;
    }
    // The run is converted as a whole because a character outside the basic plane is two UTF-16
    // units, which make valid UTF-8 only together.
    std::size_t end = i;
    while (end < text.size() && text[end] > 0x80) ++end;
    for (unsigned char byte : text::WideToUtf8(text.substr(i, end - i))) {
      out += L'%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
    i = end;
  }
  return out;
}

std::wstring URLDecode(std::wstring_view text) {
  std::wstring out;
  std::string bytes;  // escaped bytes waiting to be read as UTF-8
  // Must run before anything is appended to the output directly, otherwise waiting bytes would
  // land behind later characters.
  auto flush = [&] {
    if (!bytes.empty()) out += text::Utf8ToWide(bytes);
    bytes.clear();
  };
  auto hex = [&](std::size_t at, std::size_t count, unsigned& value) {
    value = 0;
    for (std::size_t k = at; k < at + count; ++k) {
      const int digit = text::HexDigitValue(text[k]);
      if (digit < 0) return false;
      value = value * 16 + unsigned(digit);
    }
    return true;
  };
  for (std::size_t i = 0; i < text.size();) {
    const wchar_t c = text[i];
    if (c != L'%') {
      if (c < 0x80) {
        // Plain ASCII joins the waiting bytes, since it reads the same in UTF-8 and keeps its
        // place among the escapes.
        bytes += char(c);
      } else {
        flush();
        out += c;
      }
      ++i;
      continue;
    }
    unsigned value = 0;
    // A "%u" with fewer than four characters after it falls through to the two-digit case: "%u4E"
    // skips "%u4" and yields "E".
    if (i + 1 < text.size() && (text[i + 1] == L'u' || text[i + 1] == L'U') &&
        i + 6 <= text.size()) {
      if (hex(i + 2, 4, value)) {
        flush();
        out += wchar_t(value);
      }
      i += 6;
      continue;
    }
    if (i + 3 > text.size()) break;
    // A single byte may be only part of a character, so it waits: "%E4%B8%AD" gathers three bytes
    // before they become one character.
    if (hex(i + 1, 2, value)) bytes += char(value);
    i += 3;
  }
  flush();
  return out;
}

}  // namespace native
