// Self-deployment into the shared program folder: the version file follows the program only,
// and a failed copy leaves the deployed daemon in place.
#include <gtest/gtest.h>

#include "Wardmill/support/DaemonTestSupport.h"
#include "run/SelfDeploy.h"
#include "util/FileTree.h"
#include "util/Ini.h"

namespace wardmill {
namespace {

using namespace wardmill_test;

// A sandbox whose program folder and shared folder can each hold a daemon and a version file. The
// two programs differ in their bytes ("daemon new" and "daemon old"), so reading the shared copy
// tells whether a deployment took place.
struct DeployFixture {
  Sandbox box;
  std::wstring shared = box.folders.SharedProgramFolder();
  // A null version leaves that side out: without local there is only the program and no version
  // file, without deployed the shared folder gets neither program nor version.
  void Versions(const wchar_t* local, const wchar_t* deployed) {
    PutFile(box.folders.programPath, "daemon new");
    if (local) IniWrite(box.folders.ProgramFolder() + L"Version", L"Wardmill", L"Ver", local);
    if (deployed) {
      PutFile(shared + L"Wardmill.exe", "daemon old");
      IniWrite(shared + L"Version", L"Wardmill", L"Ver", deployed);
    }
  }
  std::wstring Deployed() { return IniRead(shared + L"Version", L"Wardmill", L"Ver", L"").value; }
};

TEST(SelfDeploy, DeploysOnlyANewerNormalizableVersion) {
  const struct {
    const wchar_t* local;
    const wchar_t* deployed;
    bool deploys;
  } rows[] = {
      {L"V1.0.2", L"V1.0.1", true},    {L"V1.0.1", L"V1.0.1", false}, {L"V1.0.1", L"V1.0.2", false},
      {L"V1.2.3.45", nullptr, false},  // does not normalize
      {L"V1.0.1", L"V1.2.3.45", true}, {nullptr, nullptr, false},     {L"V1.0.1", nullptr, true},
  };
  for (const auto& row : rows) {
    DeployFixture f;
    f.Versions(row.local, row.deployed);
    FileOps real;
    // The result is true in every row, also when nothing is deployed, so only the bytes of the
    // shared program tell the cases apart.
    EXPECT_TRUE(SelfDeploy(f.box.folders, real));
    EXPECT_EQ(GetFile(f.shared + L"Wardmill.exe") == "daemon new", row.deploys)
        << (row.local ? row.local : L"-") << " " << (row.deployed ? row.deployed : L"-");
    if (row.deploys) {
      EXPECT_EQ(f.Deployed(), row.local);
    }
  }
}

TEST(SelfDeploy, RunningDeployedCopyIsMovedAside) {
  DeployFixture f;
  f.Versions(L"V1.0.2", L"V1.0.1");
  // Has to follow Versions, which writes plain text under this name; the holder needs a real
  // program to start from.
  PlaceFake(L"fake_holder.exe", f.shared + L"Wardmill.exe");
  Holder running(f.shared + L"Wardmill.exe");
  ASSERT_TRUE(running);
  FileOps real;
  EXPECT_TRUE(SelfDeploy(f.box.folders, real));
  EXPECT_EQ(GetFile(f.shared + L"Wardmill.exe"), "daemon new");
  EXPECT_EQ(f.Deployed(), L"V1.0.2");
  std::vector<std::wstring> aside;
  ListFiles(f.shared + L"_DeleteFiles", aside);
  EXPECT_EQ(aside.size(), 1u);
}

TEST(SelfDeploy, FailedProgramCopyKeepsTheOldDaemonAndItsVersion) {
  DeployFixture f;
  f.Versions(L"V1.0.2", L"V1.0.1");
  StepFailingFileOps ops;
  const std::wstring target = f.shared + L"Wardmill.exe";
  // Matching on the path instead of a step number makes a repeated copy fail as well.
  ops.failIf = [&](const std::wstring& what, const std::wstring& path) {
    return what == L"Copy" && path == target;  // both copies of the program
  };
  EXPECT_FALSE(SelfDeploy(f.box.folders, ops));
  EXPECT_EQ(GetFile(f.shared + L"Wardmill.exe"), "daemon old");
  EXPECT_EQ(f.Deployed(), L"V1.0.1");
  EXPECT_TRUE(f.box.Logged(L"CopyToCommonFolder Fail"));
}

TEST(SelfDeploy, RunFromTheSharedFolderCopiesNothing) {
  DeployFixture f;
  // Set before Versions, because that writes the local program to programPath.
  f.box.folders.programPath = f.shared + L"Wardmill.exe";
  f.Versions(L"V1.0.2", nullptr);
  StepFailingFileOps ops;
  EXPECT_TRUE(SelfDeploy(f.box.folders, ops));
  // Each operation is counted before it runs, so zero means that none was even tried.
  EXPECT_EQ(ops.steps, 0);
}

}  // namespace
}  // namespace wardmill
