// The backup record: what it writes reads back, and a cut or tampered record is refused.
#include <gtest/gtest.h>

#include "product/BackupPlan.h"

namespace wardmill {
namespace {

TEST(BackupPlan, RoundTripAndRefusals) {
  BackupPlan plan;
  plan.saved = {L"a.exe", L"子目录\\b.dll"};
  plan.added = {L"new\\c.txt", L"x.del"};
  plan.addedFolders = {L"new"};
  const std::string text = plan.Serialize();
  const auto back = BackupPlan::Parse(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->saved, plan.saved);
  EXPECT_EQ(back->added, plan.added);
  EXPECT_EQ(back->addedFolders, plan.addedFolders);

  EXPECT_FALSE(BackupPlan::Parse(text.substr(0, text.size() - 4)));  // cut short
  EXPECT_FALSE(BackupPlan::Parse(""));
  for (const char* path : {"..\\evil", "a\\..\\..\\b", "C:\\x", "\\root", "a\\\\b"}) {
    EXPECT_FALSE(BackupPlan::Parse("wardmill backup 1\nA " + std::string(path) + "\nend\n"))
        << path;
  }
}

}  // namespace
}  // namespace wardmill
