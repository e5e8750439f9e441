/*
 * Runs ParseWorkbenchParams over a table of argument lists and compares the fields of the result:
 * the first WBParams argument counts, whatever its letter case, and parts that are missing or
 * unreadable become 0 or OMShow.
 */
#include <gtest/gtest.h>

#include "windows/WorkbenchParams.h"

TEST(WorkbenchParamsTest, ParsesTheFirstWorkbenchArgument) {
  struct Case {
    std::vector<std::wstring> args;
    std::uint32_t parent;
    windows::TOpenMode mode;
    std::int32_t mgn;
    std::uint32_t main;
  } cases[] = {
      {{L"x", L"WBParams=123;TAB;7;456"}, 123, windows::OMInTab, 7, 456},
      {{L"WBParams=123;TAB;7;456;"}, 123, windows::OMInTab, 7, 456},
      {{L"wbparams=1;showmodal;2;3"}, 1, windows::showmodal, 2, 3},
      {{L"WBParams=1;xyz;2;3"}, 1, windows::OMShow, 2, 3},
      {{L"WBParams=abc;tab;;"}, 0, windows::OMInTab, 0, 0},
      {{L"WBParams=5"}, 5, windows::OMShow, 0, 0},
      {{L"WBParams=9;tab;1;2", L"WBParams=8;show;1;2"}, 9, windows::OMInTab, 1, 2},
      {{L"other"}, 0, windows::OMShow, 0, 0},
  };
  // In the case with two workbench arguments the one with 9 comes first, so nothing of the later 8
  // and "show" may appear.
  for (const auto& c : cases) {
    const windows::TWorkbenchParams p = windows::ParseWorkbenchParams(c.args);
    EXPECT_EQ(p.ParentHD, c.parent);
    EXPECT_EQ(p.OpenMode, c.mode);
    EXPECT_EQ(p.MgnAddr, c.mgn);
    EXPECT_EQ(p.WorkbenchMainHD, c.main);
  }
}
