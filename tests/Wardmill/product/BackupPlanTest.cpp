// The backup record: what it writes reads back, and a cut or tampered record is refused.
#include <gtest/gtest.h>

#include <vector>

#include "product/BackupPlan.h"

namespace wardmill {
namespace {

TEST(BackupPlan, RoundTripAndRefusals) {
  BackupPlan plan;
  plan.installation = BackupPlan::InstallationOf(L"1001", L"V2.0.0");
  plan.saved = {L"a.exe", L"子目录\\b.dll"};
  plan.added = {L"new\\c.txt", L"x.del", L"config\\my user.ini"};
  plan.addedFolders = {L"new"};
  plan.addedUserCfg = {{L"config\\my user.ini", "0000000000000010-01DA000000000001"}};
  const std::string text = plan.Serialize();
  const auto back = BackupPlan::Parse(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->installation, plan.installation);
  EXPECT_EQ(back->saved, plan.saved);
  EXPECT_EQ(back->added, plan.added);
  EXPECT_EQ(back->addedFolders, plan.addedFolders);
  EXPECT_EQ(back->addedUserCfg, plan.addedUserCfg);

  EXPECT_FALSE(BackupPlan::Parse(text.substr(0, text.size() - 4)));  // cut short
  EXPECT_FALSE(BackupPlan::Parse(""));
  const std::string head = "wardmill backup 2\nI " + plan.installation + "\n";
  const std::string token64(64, 'F');
  for (const std::string& line :
       std::vector<std::string>{"A ..\\evil", "A a\\..\\..\\b", "A C:\\x", "A \\root", "A a\\\\b",
                                "U 12 ..\\evil", "U  a.ini", "U 12", "U x1 a.ini", "U G1 a.ini",
                                "U " + token64 + "0 a.ini", "I " + plan.installation, "X a"}) {
    EXPECT_FALSE(BackupPlan::Parse(head + line + "\nend\n")) << line;
  }
  // Tokens: the installation and a fingerprint, upper-case hexadecimal digits and "-", at most
  // 64 of them.
  const struct {
    std::string installation;
    bool read;
  } installations[] = {
      {token64, true}, {token64 + "0", false}, {"0-9A", true}, {"12G", false}, {"ab12", false},
      {"", false},     {"1 2", false},
  };
  for (const auto& row : installations) {
    EXPECT_EQ(BackupPlan::Parse("wardmill backup 2\nI " + row.installation + "\nend\n").has_value(),
              row.read)
        << row.installation;
  }
  EXPECT_TRUE(BackupPlan::Parse(head + "U " + token64 + " a.ini\nend\n"));
  // Without the installation it belongs to, a record is not complete (also one of the earlier
  // form).
  EXPECT_FALSE(BackupPlan::Parse("wardmill backup 2\nA a\nend\n"));
  EXPECT_FALSE(BackupPlan::Parse("wardmill backup 1\nA a\nend\n"));
  EXPECT_TRUE(BackupPlan::Parse(head + "A a\nend\n"));
}

TEST(BackupPlan, InstallationNamesPackageAndVersion) {
  const std::string a = BackupPlan::InstallationOf(L"1001", L"V2.0.0");
  EXPECT_EQ(a, BackupPlan::InstallationOf(L"1001", L"V2.0.0"));
  EXPECT_NE(a, BackupPlan::InstallationOf(L"1001", L"V3.0.0"));
  EXPECT_NE(a, BackupPlan::InstallationOf(L"1002", L"V2.0.0"));
  // The two texts do not run into each other.
  EXPECT_NE(BackupPlan::InstallationOf(L"10", L"01"), BackupPlan::InstallationOf(L"100", L"1"));
  // Whatever the manifest's texts hold, the record keeps one line.
  EXPECT_EQ(BackupPlan::InstallationOf(L"a\nb", L"V1").find('\n'), std::string::npos);
}

}  // namespace
}  // namespace wardmill
