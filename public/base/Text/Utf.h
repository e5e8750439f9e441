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

// Case-insensitive comparison of wide text (simple case mapping of the Latin, Greek and
// Cyrillic letters is enough for names; CJK characters have no case).
bool WideEqualsNoCase(std::wstring_view a, std::wstring_view b);
wchar_t WideLower(wchar_t c);

}  // namespace text
