#include <gtest/gtest.h>

#include <windows.h>

#include "Text/PathText.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/MachineId.h"
#include "Win/ModulePath.h"
#include "support/TestSupport.h"

using namespace testing_support;

TEST(MachineId, FormatsHardwareAddressesAsHexPairs) {
  const unsigned char mac[] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  EXPECT_EQ(win::FormatHardwareAddress(mac, 6), L"00-1A-2B-3C-4D-5E");
  EXPECT_EQ(win::FormatHardwareAddress(mac, 0), L"");  // an adapter answering 0 bytes is skipped
}

TEST(MachineId, DISABLED_ChildReportsMachineId) {
  const std::wstring id = win::GetStoredMachineGuid();
  EXPECT_EQ(win::GetMachineId(), win::GetMachineId()) << "kept for the process";
  ASSERT_TRUE(WriteFileBytes(EnvVar(L"MACHINE_ID_OUT"), text::WideToUtf8(id)));
}

// Without answering adapters the identity is a GUID kept in an INI file whose folder may not
// exist yet; it must be created, so every later process gets the same identity.
TEST(MachineId, StoredGuidStaysTheSameAcrossProcessesWhenTheIniFolderWasMissing) {
  const std::wstring ini = win::MachineIdIniPath();
  ::DeleteFileW(ini.c_str());
  ::RemoveDirectoryW(text::FolderOf(ini).c_str());  // only when empty: others may use it
  ScratchDir dir;
  ChildOptions child;
  child.env = {{L"MACHINE_ID_OUT", dir / L"id1"}};
  ASSERT_EQ(RunTestInChild("MachineId.DISABLED_ChildReportsMachineId", child), 0u);
  child.env = {{L"MACHINE_ID_OUT", dir / L"id2"}};
  ASSERT_EQ(RunTestInChild("MachineId.DISABLED_ChildReportsMachineId", child), 0u);

  const std::string first = ReadFileBytes(dir / L"id1");
  EXPECT_EQ(first.size(), 36u);
  EXPECT_EQ(first.find_first_of("{}"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(dir / L"id2"), first);
  wchar_t stored[64] = {};
  ::GetPrivateProfileStringW(L"Computer", L"COMPGUID", L"", stored, 64, ini.c_str());
  EXPECT_EQ(text::WideToUtf8(stored), first);
}
