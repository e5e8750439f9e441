#pragma once
// The placeholders of a Delphi-style format text: "%" [index ":"] ["-"] [width] ["." precision]
// type, and "%%" for a percent sign. Each placeholder takes the next argument, or the one its
// index names (later ones go on from there); the caller turns the argument into text by the type
// and the precision, this code pads it to the width. Where the caller reads integer arguments, a
// "*" in place of the index, width or precision takes the next argument as that number. Pure
// code.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace text {

// Widths, precisions and indexes above this are malformed (a format cannot ask for a
// gigantic padding).
inline constexpr std::size_t kFormatNumberMax = 100000;

struct FormatPlaceholder {
  bool left = false;      // "-": pad on the right
  std::size_t width = 0;  // the least length of the piece
  int precision = -1;     // -1: none given ("." alone gives 0)
  char type = 0;          // the type letter, lower case
};

// Formats `format` with `argCount` arguments: `piece(field, argIndex)` answers the text of the
// argument for the placeholder, or nullopt when the argument does not fit its type;
// `number(argIndex)` answers the integer argument a "*" takes, or nullopt when it is no integer (a
// negative width or precision counts as none given). nullopt for a malformed placeholder, one
// past the arguments, or an argument that does not fit.
template <typename Char, typename Piece, typename Number>
std::optional<std::basic_string<Char>> FormatPlaceholders(std::basic_string_view<Char> format,
                                                          std::size_t argCount, Piece&& piece,
                                                          Number&& number) {
  constexpr long long kTooLarge = static_cast<long long>(kFormatNumberMax) + 1;
  std::basic_string<Char> out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != Char('%')) {
      out += format[i];
      continue;
    }
    if (++i >= format.size()) return std::nullopt;
    if (format[i] == Char('%')) {
      out += Char('%');
      continue;
    }
    bool bad = false;
    // Digits, or "*" and the next argument; -1 when neither is there (or "*" took a negative).
    auto read = [&]() -> long long {
      if (i < format.size() && format[i] == Char('*')) {
        ++i;
        const std::optional<long long> n =
            next < argCount ? number(next++) : std::optional<long long>();
        if (!n) bad = true;
        return !n || *n < 0 ? -1 : std::min(*n, kTooLarge);
      }
      long long value = -1;
      for (; i < format.size() && format[i] >= Char('0') && format[i] <= Char('9'); ++i) {
        value = std::min((value < 0 ? 0 : value) * 10 + (format[i] - Char('0')), kTooLarge);
      }
      return value;
    };
    FormatPlaceholder field;
    const std::size_t mark = i, markNext = next;
    const long long index = read();
    if (i > mark && i < format.size() && format[i] == Char(':')) {
      if (index < 0 || index >= kTooLarge) bad = true;
      next = std::size_t(index < 0 ? 0 : index);
      ++i;
    } else {  // no index: what was read is the width
      i = mark;
      next = markNext;
      bad = false;
    }
    if (i < format.size() && format[i] == Char('-')) {
      field.left = true;
      ++i;
    }
    const long long width = read();
    if (width >= kTooLarge) bad = true;
    field.width = std::size_t(width < 0 ? 0 : width);
    if (i < format.size() && format[i] == Char('.')) {
      ++i;
      const bool star = i < format.size() && format[i] == Char('*');
      const long long precision = read();
      if (precision >= kTooLarge) bad = true;
      field.precision = precision >= 0 ? int(precision) : star ? -1 : 0;  // "." alone gives 0
    }
    if (bad || i >= format.size() || next >= argCount) return std::nullopt;
    const auto code = static_cast<std::make_unsigned_t<Char>>(format[i]);
    if (code < 0x80) field.type = char(code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code);
    std::optional<std::basic_string<Char>> text = piece(field, next++);
    if (!text) return std::nullopt;
    if (text->size() < field.width) {
      const std::basic_string<Char> pad(field.width - text->size(), Char(' '));
      *text = field.left ? *text + pad : pad + *text;
    }
    out += *text;
  }
  return out;
}

// The same without "*": a format that has one is malformed.
template <typename Char, typename Piece>
std::optional<std::basic_string<Char>> FormatPlaceholders(std::basic_string_view<Char> format,
                                                          std::size_t argCount, Piece&& piece) {
  return FormatPlaceholders(format, argCount, std::forward<Piece>(piece),
                            [](std::size_t) { return std::optional<long long>(); });
}

}  // namespace text
