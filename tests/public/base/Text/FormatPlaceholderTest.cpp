// The placeholders of Delphi-style formats: indexes, alignment, width, precision, the percent
// sign and what makes a format malformed. The pieces here show the parsed placeholder.
#include <gtest/gtest.h>

#include "Text/FormatPlaceholder.h"

namespace {

// Each argument's piece: "<index><type>.<precision>".
std::optional<std::string> Format(std::string_view format, std::size_t args = 3) {
  return text::FormatPlaceholders(
      format, args,
      [](const text::FormatPlaceholder& field, std::size_t index) -> std::optional<std::string> {
        if (field.type == 'q') return std::nullopt;  // an argument that does not fit
        return std::to_string(index) + field.type + "." + std::to_string(field.precision);
      });
}

}  // namespace

TEST(FormatPlaceholder, PlaceholdersTakeTheirArgumentsAndArePadded) {
  const struct {
    const char *format, *text;
  } rows[] = {
      {"a%sb%%c", "a0s.-1b%c"},
      {"%S|%d", "0s.-1|1d.-1"},
      {"%2:x %0:s %s", "2x.-1 0s.-1 1s.-1"},  // the next placeholder goes on after an index
      {"[%7s][%-7s]", "[  0s.-1][1s.-1  ]"},
      {"%1:-6.2f|", "1f.2  |"},
      {"%.s %.3d", "0s.0 1d.3"},
  };
  for (const auto& row : rows) EXPECT_EQ(Format(row.format), row.text) << row.format;
}

// "*" takes the next argument as the index, width or precision. Of the seven arguments here,
// 1, 3 and 5 are the numbers 8, 1 and -3; the others are no numbers.
TEST(FormatPlaceholder, StarsTakeTheirNumbersFromTheArguments) {
  auto format = [](std::string_view text) {
    return text::FormatPlaceholders(
        text, std::size_t{7},
        [](const text::FormatPlaceholder& field, std::size_t index) -> std::optional<std::string> {
          return std::to_string(index) + field.type + "." + std::to_string(field.precision);
        },
        [](std::size_t index) -> std::optional<long long> {
          const long long numbers[] = {0, 8, 0, 1, 0, -3, 0};
          if (index % 2 == 0) return std::nullopt;
          return numbers[index];
        });
  };
  const struct {
    const char* format;
    std::optional<std::string> text;
  } rows[] = {
      {"[%1:*d]", "[   2d.-1]"},    {"[%1:-*s]", "[2s.-1   ]"},
      {"[%3:.*f]", "[4f.1]"},       {"[%5:*d]", "[6d.-1]"},  // a negative width is none
      {"%2:d %*:x", "2d.-1 1x.-1"},                          // the index from argument 3
      {"[%*d]", std::nullopt},                               // argument 0 is no number
      {"%6:d%*d", std::nullopt},                             // no argument left for the width
  };
  for (const auto& row : rows) EXPECT_EQ(format(row.format), row.text) << row.format;
}

TEST(FormatPlaceholder, MalformedPlaceholdersAndMissingArgumentsFail) {
  for (const char* bad : {"50%", "%", "%5", "%3:s", "%s%s%s%s", "%100001d", "%.100001s", "%q"}) {
    EXPECT_EQ(Format(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(Format("%100000s", 1)->size(), 100000u) << "the largest width";
}
