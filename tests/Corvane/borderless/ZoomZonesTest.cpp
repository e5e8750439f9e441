// The resize zones of the border-less resize component and the bounds a drag gives.
#include <gtest/gtest.h>

#include "borderless/ZoomZones.h"

using namespace borderless;

TEST(ZoomZones, ZoneTableOfA300x200Control) {
  struct Case {
    int x, y;
    Zone zone;
  };
  const Case cases[] = {
      {297, 3, kTopRight}, {3, 3, kTopLeft},   {296, 196, kBottomRight}, {3, 196, kBottomLeft},
      {150, 3, kTop},      {3, 100, kLeft},    {296, 100, kRight},       {150, 196, kBottom},
      {150, 100, kNoZone}, {8, 8, kNoZone},    {7, 7, kTopLeft},         {292, 100, kRight},
      {291, 100, kNoZone}, {-5, -5, kTopLeft}, {300, 100, kNoZone},
  };
  for (const Case& c : cases) EXPECT_EQ(ZoneAt(300, 200, c.x, c.y), c.zone) << c.x << "," << c.y;
  // A border below the minimum still gives 8 pixels; a wider one widens the zones.
  EXPECT_EQ(ZoneAt(300, 200, 7, 100, 2), kLeft);
  EXPECT_EQ(ZoneAt(300, 200, 15, 100, 16), kLeft);
}

TEST(ZoomZones, DragsKeepTheMinimumSize) {
  const Bounds form{100, 100, 300, 200};
  // The left edge dragged right stops at the minimum width; dragged left it widens freely.
  EXPECT_EQ(*DraggedBounds(form, kLeft, 2, 50, 500, 50, 100, 100), (Bounds{300, 100, 100, 200}));
  EXPECT_EQ(*DraggedBounds(form, kLeft, 2, 50, -998, 50, 100, 100), (Bounds{-900, 100, 1300, 200}));
  // Right and bottom follow the mouse, never below the minimum.
  EXPECT_EQ(*DraggedBounds(form, kRight, 298, 50, 348, 50, 100, 100), (Bounds{100, 100, 350, 200}));
  EXPECT_EQ(*DraggedBounds(form, kRight, 298, 50, -500, 50, 100, 100),
            (Bounds{100, 100, 100, 200}));
  EXPECT_EQ(*DraggedBounds(form, kBottom, 50, 198, 50, 0, 100, 120), (Bounds{100, 100, 300, 120}));
  // Corners move both edges; the top stops at the minimum height.
  EXPECT_EQ(*DraggedBounds(form, kTopLeft, 3, 3, 13, 503, 100, 100), (Bounds{110, 200, 290, 100}));
  EXPECT_EQ(*DraggedBounds(form, kBottomRight, 297, 197, 307, 217, 100, 100),
            (Bounds{100, 100, 310, 220}));
  // A form already below the minimum does not shrink further from its left or top edge.
  EXPECT_EQ(*DraggedBounds({0, 0, 50, 50}, kTopLeft, 3, 3, 20, 20, 100, 100),
            (Bounds{0, 0, 50, 50}));
  EXPECT_FALSE(DraggedBounds(form, kNoZone, 0, 0, 10, 10, 100, 100));
}
