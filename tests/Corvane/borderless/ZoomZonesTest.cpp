// The resize zones of the border-less resize component and the bounds a drag gives.
#include <gtest/gtest.h>

#include "borderless/ZoomZones.h"

using namespace borderless;

// Each zone is 8 pixels deep: on the 300 wide control the left zone ends at x 7 and the right one
// starts at 292. A corner needs the point inside both strips, so 297,8 is only the right edge. The
// far side is bounded (x 300 is outside), while negative coordinates still count as left or top.
TEST(ZoomZones, ZoneTableOfA300x200Control) {
  struct Case {
    int x, y;
    Zone zone;
  };
  const Case cases[] = {
      {297, 3, kTopRight},
      {3, 3, kTopLeft},
      {296, 196, kBottomRight},
      {3, 196, kBottomLeft},
      {150, 3, kTop},
      {3, 100, kLeft},
      {296, 100, kRight},
      {150, 196, kBottom},
      {150, 100, kNoZone},
      {8, 8, kNoZone},
      {7, 7, kTopLeft},
      {292, 100, kRight},
      {291, 100, kNoZone},
      {-5, -5, kTopLeft},
      {300, 100, kNoZone},
      // Just under the top-right corner is the right edge; the top zone's last row.
      {297, 8, kRight},
      {150, 7, kTop},
      {150, 8, kNoZone},
  };
  for (const Case& c : cases) EXPECT_EQ(ZoneAt(300, 200, c.x, c.y), c.zone) << c.x << "," << c.y;
  // A border below the minimum still gives 8 pixels; a wider one widens the zones.
  EXPECT_EQ(ZoneAt(300, 200, 7, 100, 2), kLeft);
  // With a border of 16, x 15 is the last column of the left zone; at the default width it would
  // lie outside.
  EXPECT_EQ(ZoneAt(300, 200, 15, 100, 16), kLeft);
}

TEST(ZoomZones, DragsKeepTheMinimumSize) {
  // Left, top, width, height: the right edge is at 400 and the bottom edge at 300, and these stay
  // put when the left or top zone is dragged.
  const Bounds form{100, 100, 300, 200};
  struct Case {
    const char* what;
    Bounds from;
    Zone zone;
    // The press point and the current mouse point; the expected bounds follow from their
    // difference. In the first case 500 - 2 = 498 would leave a width of 300 - 498, so the width
    // stops at 100 and the left edge at 400 - 100 = 300.
    int downX, downY, x, y;
    int minWidth, minHeight;
    Bounds to;
  };
  const Case cases[] = {
      {"left to the right stops at the minimum width",
       form,
       kLeft,
       2,
       50,
       500,
       50,
       100,
       100,
       {300, 100, 100, 200}},
      {"left to the left widens freely",
       form,
       kLeft,
       2,
       50,
       -998,
       50,
       100,
       100,
       {-900, 100, 1300, 200}},
      {"right follows the mouse", form, kRight, 298, 50, 348, 50, 100, 100, {100, 100, 350, 200}},
      {"right never below the minimum",
       form,
       kRight,
       298,
       50,
       -500,
       50,
       100,
       100,
       {100, 100, 100, 200}},
      {"bottom never below the minimum",
       form,
       kBottom,
       50,
       198,
       50,
       0,
       100,
       120,
       {100, 100, 300, 120}},
      {"top-left moves both edges, the top stops at the minimum height",
       form,
       kTopLeft,
       3,
       3,
       13,
       503,
       100,
       100,
       {110, 200, 290, 100}},
      {"top-right moves the top edge and the width",
       form,
       kTopRight,
       297,
       3,
       317,
       13,
       100,
       100,
       {100, 110, 320, 190}},
      {"bottom-right", form, kBottomRight, 297, 197, 307, 217, 100, 100, {100, 100, 310, 220}},
      {"a form below the minimum does not shrink from its left or top",
       {0, 0, 50, 50},
       kTopLeft,
       3,
       3,
       20,
       20,
       100,
       100,
       {0, 0, 50, 50}},
  };
  for (const Case& c : cases) {
    const auto to =
        DraggedBounds(c.from, c.zone, c.downX, c.downY, c.x, c.y, c.minWidth, c.minHeight);
    // The result is dereferenced below, so an empty one has to end the test here.
    ASSERT_TRUE(to) << c.what;
    EXPECT_EQ(*to, c.to) << c.what;
  }
  // Outside the zones there is no drag, which shows as an empty result and not as unchanged
  // bounds.
  EXPECT_FALSE(DraggedBounds(form, kNoZone, 0, 0, 10, 10, 100, 100));
}
