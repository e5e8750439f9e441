// Version texts of the hand-over.
#include <gtest/gtest.h>

#include "logic/VersionRules.h"

namespace {

using velmont::logic::ParseVersionTriplet;
using velmont::logic::VersionAtLeast;
using velmont::logic::VersionTriplet;

TEST(VersionRules, ParseVersionTripletNeedsTheLetterAndThreeParts) {
  const struct {
    const wchar_t* text;
    bool ok;
    VersionTriplet v;
  } cases[] = {
      {L"V6.1.3", true, {6, 1, 3}}, {L"v2.1.1", true, {2, 1, 1}}, {L"V1.2.3.4", true, {1, 2, 3}},
      {L"Vx.2.3", true, {0, 2, 3}},  // not a number: 0
      {L"6.1.3", false, {}},        {L"V6.1", false, {}},         {L"", false, {}},
  };
  for (const auto& c : cases) {
    const auto v = ParseVersionTriplet(c.text);
    ASSERT_EQ(v.has_value(), c.ok) << testing::PrintToString(std::wstring(c.text));
    if (c.ok) {
      EXPECT_EQ(*v, c.v);
    }
  }
}

// Minimum versions compare the triplet as a whole, not part by part: 10.0.5 is newer than 2.1.1
// and 7.0.9 newer than 6.1.3.
TEST(VersionRules, MinimumVersionComparesTheWholeTriplet) {
  const struct {
    VersionTriplet v, minimum;
    bool atLeast;
  } cases[] = {
      {{2, 1, 1}, {2, 1, 1}, true},  {{10, 0, 5}, {2, 1, 1}, true}, {{7, 0, 9}, {6, 1, 3}, true},
      {{6, 1, 3}, {6, 1, 3}, true},  {{6, 1, 2}, {6, 1, 3}, false}, {{2, 0, 9}, {2, 1, 1}, false},
      {{1, 9, 9}, {2, 1, 1}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VersionAtLeast(c.v, c.minimum), c.atLeast)
        << c.v.major << "." << c.v.minor << "." << c.v.patch;
  }
}

}  // namespace
