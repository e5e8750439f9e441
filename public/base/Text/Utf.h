#pragma once
// UTF-8 <-> wide text for pure code. wchar_t is UTF-16 on Windows and UTF-32 on Linux;
// both are handled so the same units build and test natively.
#include <string>
#include <string_view>

namespace text {

// Invalid UTF-8 sequences become U+FFFD each; never throws.
std::wstring Utf8ToWide(std::string_view utf8);
// Unpaired surrogates become U+FFFD; never throws.
std::string WideToUtf8(std::wstring_view wide);

// ASCII-only case folding, for protocol names that are ASCII by definition.
inline wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c; }
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// Value of one hexadecimal digit (either case), or -1 for any other character.
template <typename Char>
constexpr int HexDigitValue(Char c) {
  if (c >= '0' && c <= '9') return int(c - '0');
  if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
  return -1;
}

// Case-insensitive comparison of wide text (simple case mapping of the Latin, Greek and
// Cyrillic letters is enough for names; CJK characters have no case).
bool WideEqualsNoCase(std::wstring_view a, std::wstring_view b);
wchar_t WideLower(wchar_t c);

}  // namespace text
