// The open command other programs send with WM_COPYDATA: pieces at blanks, only the declared
// bytes up to the first zero byte.
#include <gtest/gtest.h>

#include <string>

#include "windows/OpenCommand.h"

using windows::ParseOpenCommand;

TEST(OpenCommand, ThePiecesOfTheDeclaredText) {
  using namespace std::string_literals;
  const struct {
    std::string declared;
    const char* url;  // nullptr: no command
    const char* options;
  } cases[] = {
      {"CEF page%20one.html Title=T;X", "page one.html", "Title=T;X"},
      {"  CEF   a.html   Title=T  more pieces", "a.html", "Title=T"},
      {"CEF %20%20x%2%2020 o", "  x%2 20", "o"},
      {"CEF\ta.html b c", "b", "c"},  // only blanks separate
      {"CEF page.html", nullptr, nullptr},
      {"CEF a.html\0 Title=T"s, nullptr, nullptr},  // the text ends at its zero byte
      {"CEF a.html T\0garbage"s, "a.html", "T"},
      {"", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const auto command = ParseOpenCommand(c.declared);
    ASSERT_EQ(command.has_value(), c.url != nullptr) << c.declared;
    if (!command) continue;
    EXPECT_EQ(command->url, c.url) << c.declared;
    EXPECT_EQ(command->options, c.options) << c.declared;
  }
}
