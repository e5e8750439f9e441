/*
 * Trims wide and narrow text through one template, so both follow the same rule.
 */
#include "logic/TextRules.h"

#include <type_traits>

namespace velmont::logic {
namespace {

template <typename Char>
bool IsBlank(Char c) {
  // Where char is signed, bytes from 0x80 up are negative and would count as blanks without this
  // cast.
  return static_cast<std::make_unsigned_t<Char>>(c) <= ' ';
}

template <typename Char>
std::basic_string<Char> TrimText(std::basic_string_view<Char> text) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return std::basic_string<Char>(text.substr(b, e - b));
}

}  // namespace

std::wstring Trim(std::wstring_view text) { return TrimText(text); }
std::string Trim(std::string_view text) { return TrimText(text); }

}  // namespace velmont::logic
