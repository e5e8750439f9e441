/*
 * Checks the text-only path helpers and the elapsed-time format against fixed inputs.
 */
#include <gtest/gtest.h>

#include "Text/PathText.h"

TEST(PathText, ParentFolderIsTheFolderAboveThePathsFolder) {
  EXPECT_EQ(text::GetParentFolder(L"C:\\A\\B\\x.exe"), L"C:\\A\\");
  // Two trailing parts go, the file name and its folder, and the closing backslash stays.
  EXPECT_EQ(text::GetParentFolder(L"C:\\A\\x.exe"), L"C:\\");
  EXPECT_EQ(text::GetParentFolder(L"x.exe"), L"");
}

// The file name follows the last "\", "/" or ":", so a drive-relative path loses its drive too.
TEST(PathText, FileNameIsWhatFollowsTheLastDelimiter) {
  const struct {
    const wchar_t* path;
    const wchar_t* name;
  } cases[] = {
      {L"C:\\x\\a.txt", L"a.txt"}, {L"C:a.txt", L"a.txt"}, {L"x/y/a.txt", L"a.txt"},
      {L"a.txt", L"a.txt"},        {L"C:\\x\\", L""},      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(text::FileNameOf(c.path), c.name) << c.path;
}

// The digits after the dot are the leftover milliseconds as a whole number, not a decimal
// fraction: 125050 is 125 s and 50 ms.
TEST(PathText, FormatElapsedPadsToTwoDigits) {
  EXPECT_EQ(text::FormatElapsed(5007), "05.07s");
  EXPECT_EQ(text::FormatElapsed(12345), "12.345s");
  EXPECT_EQ(text::FormatElapsed(0), "00.00s");
  EXPECT_EQ(text::FormatElapsed(125050), "125.50s");
}
