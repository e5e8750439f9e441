/*
 * Converts text between narrow code pages and UTF-16, and compares names without regard to case.
 * Narrow-to-narrow conversion and ANSI comparison both pass through wide text, so two helpers hold
 * the converting system calls. A failed conversion comes back as an empty string, just like empty
 * input.
 */
#include "Win/Ansi.h"

#include <windows.h>

namespace win {
namespace {

std::wstring ToWide(UINT cp, std::string_view s) {
  if (s.empty()) return {};
  // The first call only measures; with an explicit length no terminator is counted, so n is the
  // exact result size.
  const int n = ::MultiByteToWideChar(cp, 0, s.data(), int(s.size()), nullptr, 0);
  std::wstring out(size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(cp, 0, s.data(), int(s.size()), out.data(), n);
  return out;
}

std::string FromWide(UINT cp, std::wstring_view w) {
  if (w.empty()) return {};
  const int n = ::WideCharToMultiByte(cp, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n > 0 ? n : 0), '\0');
  if (n > 0) ::WideCharToMultiByte(cp, 0, w.data(), int(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

std::wstring AnsiToWide(std::string_view ansi) { return ToWide(CP_ACP, ansi); }
std::string WideToAnsi(std::wstring_view wide) { return FromWide(CP_ACP, wide); }
std::wstring Utf8ToWide(std::string_view utf8) { return ToWide(CP_UTF8, utf8); }
std::string Utf8ToAnsi(std::string_view utf8) { return WideToAnsi(Utf8ToWide(utf8)); }

bool WideEqualsNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  // A failed call returns 0, which reads as not equal.
  return ::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), int(a.size()), b.data(),
                          int(b.size())) == CSTR_EQUAL;
}

bool AnsiEqualsNoCase(std::string_view a, std::string_view b) {
  if (a == b) return true;
  return WideEqualsNoCase(AnsiToWide(a), AnsiToWide(b));
}

}  // namespace win
