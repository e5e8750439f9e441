/*
 * Checks that a value written as a "name=value;" item is found again by its exact name, and that
 * the caller's default comes back when no item has that name.
 */
#include <gtest/gtest.h>

#include "Text/KvPair.h"

namespace {

struct Lookup {
  const char* text;
  const char* name;
  const char* defaultValue;
  const char* expected;
};

// A name matches only as a whole item name (at the start or after ";"), with regard to case.
TEST(KvPair, GetKvPairValueMatchesWholeItemNamesOnly) {
  // "Id" fails on "ProcessId=1234" because the match would start in mid-name. An item that is
  // present but empty, as in "a=;b=2", is a hit and gives "", not the default "d".
  const Lookup cases[] = {
      {"ProcessId=1234;Per=50;", "Per", "-1", "50"},
      {"ProcessId=1234;Per=50;", "per", "-1", "-1"},
      {"ProcessId=1234;Per=50;", "ProcessId", "", "1234"},
      {"ProcessId=1234;Per=50;", "Id", "none", "none"},
      {"ProcessId=1234;Id=7;", "Id", "none", "7"},
      {"step=complete;Per=5;", "p", "none", "none"},
      {"xa=1;a=2", "a", "", "2"},
      {"a=x&eq%y", "a", "", "x=y"},
      {"a=x&lim%y;b=2", "a", "", "x;y"},
      {"a=1;a=2;", "a", "", "1"},
      {"a=;b=2", "a", "d", ""},
      {"", "a", "d", "d"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::GetKvPairValue(c.text, c.name, c.defaultValue), c.expected)
        << c.text << " / " << c.name;
  }
}

TEST(KvPair, MakeKvPairEscapesTheValueAndRoundTrips) {
  // MakeKvPair ends its item with ";", so pairs can be joined by plain concatenation.
  const std::string text = text::MakeKvPair("ProcessId", "12") + text::MakeKvPair("msg", "a=b;c");
  EXPECT_EQ(text, "ProcessId=12;msg=a&eq%b&lim%c;");
  EXPECT_EQ(text::GetKvPairValue(text, "msg", ""), "a=b;c");
}

}  // namespace
