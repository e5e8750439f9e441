// The sibling product's search rules: its version order, the library files tried in order, and
// the local-mirror keys looked for in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Binders/KwbSearchRules.h"

namespace {

using namespace binders::kwb;

TEST(KwbSearchRules, VersionsCompareByNumberAndInvalidOnesComeFirst) {
  EXPECT_LT(CompareKwbVersion(L"6.0.9", L"6.1.0"), 0);
  EXPECT_EQ(CompareKwbVersion(L"V6.1.0", L"6.1.0"), 0);
  EXPECT_EQ(CompareKwbVersion(L"v6.1.0", L"6.1.0"), 0);
  EXPECT_GT(CompareKwbVersion(L"6.10.0", L"6.1.0"), 0);
  EXPECT_GT(CompareKwbVersion(L"6.10.0", L"6.9.0"), 0);    // minor 10 after 9, not before
  EXPECT_LT(CompareKwbVersion(L"6.1000.0", L"6.1.0"), 0);  // a part above 999: invalid
  EXPECT_LT(CompareKwbVersion(L"6.1", L"0.0.0"), 0);
  EXPECT_LT(CompareKwbVersion(L"", L"0.0.0"), 0);
}

// The candidates after the installed library, for each thing the product disk can say.
TEST(KwbSearchRules, LibraryCandidatesInTheirOrder) {
  const std::wstring program = L"C:\\P\\Q\\";
  const std::wstring current = L"D:\\work\\";
  const std::vector<std::wstring> programTail = {
      L"C:\\P\\Q\\Carryledger\\KWBAppSafeguard.dll", L"C:\\P\\Q\\KWBAppSafeguard.dll",
      L"C:\\P\\Carryledger\\KWBAppSafeguard.dll",    L"C:\\P\\KWBAppSafeguard.dll",
      L"C:\\Carryledger\\KWBAppSafeguard.dll",       L"C:\\KWBAppSafeguard.dll"};
  const struct {
    const char* what;
    ProductDiskFacts disk;
    const wchar_t* first;  // the disk's candidate before the program's folders; nullptr: none
  } cases[] = {
      {"no product disk", {false, L"", L"", false}, nullptr},
      {"mirror on a fixed drive",
       {true, L"mir", L"E:\\", false},
       L"E:\\mir\\Carryledger\\KWBAppSafeguard.dll"},
      {"mirror on no fixed drive",
       {true, L"mir", L"", false},
       L"D:\\work\\Carryledger\\KWBAppSafeguard.dll"},
      {"no mirror, no product CD",
       {true, L"", L"", false},
       L"D:\\work\\Carryledger\\KWBAppSafeguard.dll"},
      {"no mirror, a product CD", {true, L"", L"", true}, nullptr},
  };
  for (const auto& c : cases) {
    std::vector<std::wstring> expected;
    if (c.first) expected.push_back(c.first);
    expected.insert(expected.end(), programTail.begin(), programTail.end());
    EXPECT_EQ(DiskAndProgramCandidates(c.disk, program, current), expected) << c.what;
  }
  EXPECT_EQ(LocalMirrorCandidates(L"F:\\M\\"),
            (std::vector<std::wstring>{L"F:\\M\\Carryledger\\KWBAppSafeguard.dll",
                                       L"F:\\M\\KWBAppSafeguard.dll"}));
  EXPECT_TRUE(LocalMirrorCandidates(L"").empty());
}

TEST(KwbSearchRules, TheProgramsFoldersEndAtTenLevelsAbove) {
  std::wstring deep = L"C:\\";
  for (int i = 0; i < 12; ++i) deep += L"d" + std::to_wstring(i) + L"\\";
  const auto candidates = DiskAndProgramCandidates({}, deep, L"");
  ASSERT_EQ(candidates.size(), 22u);  // the program's folder and ten above it, two files each
  EXPECT_EQ(candidates.back(), L"C:\\d0\\d1\\KWBAppSafeguard.dll");
}

// Each case: the keys looked for until one is found, in order, and the folder answered.
TEST(KwbSearchRules, MirrorKeysInTheirOrderUntilOneIsFound) {
  const std::wstring portal = kDevicePortalCode;
  const MirrorKey own{L"A", L"1301", L"M", L""};
  const MirrorKey hebeiZone{portal, L"1301", L"M", L"Apps\\ZQPORTAL1.2_USB\\"};
  const MirrorKey hebei{portal, L"130013", L"M", L"Apps\\ZQPORTAL1.2_USB\\"};
  const MirrorKey old{portal, L"OZ", L"OM", L"Apps\\ZQPORTAL3.0_USB\\"};
  const struct {
    const char* what;
    MirrorFacts facts;
    int foundAt;  // index of the lookup that finds a folder; -1: none does
    std::vector<MirrorKey> keys;
    const wchar_t* mirror;
  } cases[] = {
      {"own mirror", {L"A", L"1301", L"M", true}, 0, {own}, L"X:\\m0\\"},
      {"Hebei zone",
       {L"A", L"1301", L"M", true},
       1,
       {own, hebeiZone},
       L"X:\\m1\\Apps\\ZQPORTAL1.2_USB\\"},
      {"nothing, then own again",
       {L"A", L"1301", L"M", true},
       4,
       {own, hebeiZone, hebei, old, own},
       L"X:\\m4\\"},
      {"no device", {L"A", L"1301", L"M", false}, -1, {own, own}, L""},
      {"Guangdong",
       {L"A", L"4401", L"M", true},
       1,
       {{L"A", L"4401", L"M", L""}, {portal, L"OZ", L"OM", L"Apps\\ZQPORTALGD_USB\\"}},
       L"X:\\m1\\Apps\\ZQPORTALGD_USB\\"},
      {"Shenzhen",
       {L"A", L"4403", L"M", true},
       1,
       {{L"A", L"4403", L"M", L""}, {portal, L"OZ", L"OM", L"Apps\\ZQPORTAL3.0_USB\\"}},
       L"X:\\m1\\Apps\\ZQPORTAL3.0_USB\\"},
  };
  for (const auto& c : cases) {
    std::vector<MirrorKey> asked;
    const std::wstring mirror = ChooseLocalMirror(
        c.facts,
        [&](const MirrorKey& key) {
          asked.push_back(key);
          const int n = int(asked.size()) - 1;
          return n == c.foundAt ? L"X:\\m" + std::to_wstring(n) + L"\\" : std::wstring();
        },
        [] {
          return OldDeviceValues{L"OZ", L"OM"};
        });
    EXPECT_EQ(asked, c.keys) << c.what;
    EXPECT_EQ(mirror, c.mirror) << c.what;
  }
}

}  // namespace
