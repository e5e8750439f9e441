#pragma once
// Conversions between the system ANSI code page (936 on Chinese systems) and wide text,
// for the boundaries where the system's exports and files carry ANSI text.
#include <string>
#include <string_view>

namespace win {

std::wstring AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);
// Mingw's narrow literals are UTF-8; these convert source text to the system code page.
std::wstring Utf8ToWide(std::string_view utf8);
std::string Utf8ToAnsi(std::string_view utf8);

// Case-insensitive equality of ANSI names, DBCS-aware (trail bytes of code page 936 overlap
// ASCII capitals, so byte-wise folding would corrupt them).
bool AnsiEqualsNoCase(std::string_view a, std::string_view b);
// Case-insensitive equality of wide text by the system's rules.
bool WideEqualsNoCase(std::wstring_view a, std::wstring_view b);

}  // namespace win
