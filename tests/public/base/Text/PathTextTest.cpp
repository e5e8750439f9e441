#include <gtest/gtest.h>

#include "Text/PathText.h"

TEST(PathText, ParentFolderIsTheFolderAboveThePathsFolder) {
  EXPECT_EQ(text::GetParentFolder(L"C:\\A\\B\\x.exe"), L"C:\\A\\");
  EXPECT_EQ(text::GetParentFolder(L"C:\\A\\x.exe"), L"C:\\");
  EXPECT_EQ(text::GetParentFolder(L"x.exe"), L"");
}

TEST(PathText, FormatElapsedPadsToTwoDigits) {
  EXPECT_EQ(text::FormatElapsed(5007), "05.07s");
  EXPECT_EQ(text::FormatElapsed(12345), "12.345s");
  EXPECT_EQ(text::FormatElapsed(0), "00.00s");
  EXPECT_EQ(text::FormatElapsed(125050), "125.50s");
}
