/*
 * Checks that ParamBag keeps each setting as text, converts it on reading, and falls back to the
 * caller's default when the key is missing or the text does not convert.
 */
#include <gtest/gtest.h>

#include "rules/ContextData.h"

TEST(ContextData, ParamBagKeepsTextsAndListsEverySetting) {
  rules::ParamBag bag;
  bag.SetBool("NeedShow", true);
  bag.SetInt("Width", 1000);
  bag.SetInt("Width", 1200);
  bag.SetFloat("Scale", 1.25);
  bag.Set("Title", "T");
  EXPECT_EQ(bag.Get("NeedShow"), "-1");
  EXPECT_TRUE(bag.GetBool("NeedShow", false));
  EXPECT_EQ(bag.GetInt("Width", 0), 1200);
  EXPECT_EQ(bag.Get("width"), "");  // keys are case-sensitive
  EXPECT_EQ(bag.GetInt("width", 7), 7);
  EXPECT_EQ(bag.GetInt("Title", 7), 7);
  EXPECT_EQ(bag.GetFloat("Scale", 0), 1.25);
  EXPECT_FALSE(bag.GetBool("Title", false));
  // AllKeys records every Set call in order, so the overwritten Width appears twice, while
  // KeyCount counts the four distinct keys.
  EXPECT_EQ(bag.AllKeys(), "NeedShow,Width,Width,Scale,Title");
  EXPECT_EQ(bag.KeyCount(), 4);
  // Keys by the bag's own order, not by the order of setting.
  EXPECT_EQ(*bag.KeyAt(0), "NeedShow");
  EXPECT_EQ(*bag.KeyAt(3), "Width");
  EXPECT_EQ(bag.KeyAt(4), nullptr);
  EXPECT_EQ(bag.KeyAt(-1), nullptr);
  bag.Clear();
  EXPECT_EQ(bag.AllKeys(), "");
  EXPECT_EQ(bag.KeyCount(), 0);
}
