#pragma once
// The placeholders of a Delphi-style format text: "%" [index ":"] ["-"] [width] ["." precision]
// type, and "%%" for a percent sign. Each placeholder takes the next argument, or the one its
// index names (later ones go on from there); the caller turns the argument into text by the type
// and the precision, this code pads it to the width. Pure code.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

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
// argument for the placeholder, or nullopt when the argument does not fit its type. nullopt
// for a malformed placeholder, one past the arguments, or an argument that does not fit.
template <typename Char, typename Piece>
std::optional<std::basic_string<Char>> FormatPlaceholders(std::basic_string_view<Char> format,
                                                          std::size_t argCount, Piece&& piece) {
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
    bool tooLarge = false;
    auto number = [&](std::size_t& value) {
      const std::size_t start = i;
      value = 0;
      for (; i < format.size() && format[i] >= Char('0') && format[i] <= Char('9'); ++i) {
        value = value * 10 + std::size_t(format[i] - Char('0'));
        if (value > kFormatNumberMax) tooLarge = true;
        if (tooLarge) value = kFormatNumberMax;
      }
      return i > start;
    };
    FormatPlaceholder field;
    const std::size_t mark = i;
    std::size_t n = 0;
    if (number(n) && i < format.size() && format[i] == Char(':')) {
      next = n;
      ++i;
    } else {
      i = mark;
    }
    if (i < format.size() && format[i] == Char('-')) {
      field.left = true;
      ++i;
    }
    number(field.width);
    if (i < format.size() && format[i] == Char('.')) {
      ++i;
      std::size_t precision = 0;
      number(precision);
      field.precision = int(precision);
    }
    if (tooLarge || i >= format.size() || next >= argCount) return std::nullopt;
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

}  // namespace text
