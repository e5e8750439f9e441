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

TEST(FormatPlaceholder, MalformedPlaceholdersAndMissingArgumentsFail) {
  for (const char* bad : {"50%", "%", "%5", "%3:s", "%s%s%s%s", "%100001d", "%.100001s", "%q"}) {
    EXPECT_EQ(Format(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(Format("%100000s", 1)->size(), 100000u) << "the largest width";
}
