/*
 * Covers macro expansion, where each list entry is applied once, in list order, and names match in
 * any case.
 */
#include <gtest/gtest.h>

#include "rules/Macros.h"

TEST(Macros, EveryOccurrenceOfAMacroIsReplaced) {
  rules::TMacroList m;
  m.Reset(L"C:\\App\\");
  EXPECT_EQ(m.Expand(L"$(AppDir)a;$(appdir)b;$(APPDIR)"), L"C:\\App\\a;C:\\App\\b;C:\\App\\");
}

TEST(Macros, MacrosApplyInListOrderAndValuesAreNotSearchedAgain) {
  rules::TMacroList m;
  m.Reset(L"D:\\");
  m.Add(L"Web", L"$(AppDir)web");  // AppDir was applied before Web, so it stays in the result
  m.Add(L"Self", L"$(Self)");
  EXPECT_EQ(m.Expand(L"$(Web)/i.html"), L"$(AppDir)web/i.html");
  // Replaced text is not searched again; otherwise a macro whose value is its own name would never
  // finish.
  EXPECT_EQ(m.Expand(L"$(Self)$(Self)"), L"$(Self)$(Self)");
  EXPECT_EQ(m.Expand(L"no macros $(Unknown)"), L"no macros $(Unknown)");
}

TEST(Macros, SetValueReplacesByNameOrAppends) {
  rules::TMacroList m;
  m.Reset(L"D:\\");
  m.Add(L"areacode", L"old");
  m.SetValue(L"AreaCode", L"4401");
  m.SetValue(L"Other", L"x");
  // AppDir, areacode and Other: setting AreaCode replaced the old entry instead of adding a
  // fourth.
  ASSERT_EQ(m.Items().size(), 3u);
  EXPECT_EQ(m.Expand(L"$(AreaCode)-$(other)"), L"4401-x");
}
