#include <gtest/gtest.h>

#include <string>

#include "Text/JsonMembers.h"

using namespace std::string_literals;

TEST(JsonMembers, StrictJsonIsJudgedToTheEndOfTheText) {
  const struct {
    std::wstring text;
    bool strict;
  } rows[] = {
      {L"{\"a\":[1,true,null]}", true},
      {L" 42 ", true},
      {L"{a:1}", false},
      {L"{\"a\":1} /* c */", false},
      {L"{\"a\":1}\0"s, false},
      // A zero character ends the strict parser's input: what follows must not pass unseen.
      {L"{\"step\":\"complete\"}\0,{step:'x'}"s, false},
      {L"[\"a\0b\"]"s, false},
      {L"", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(text::IsStrictJson(row.text), row.strict) << row.text.size();
  }
}
