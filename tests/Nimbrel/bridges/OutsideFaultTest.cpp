// Faults inside the outside modules behind the bridges (a write to address 0, which no C++ catch
// sees): each is stopped at the call into the module and logged; the call answers as the bridge
// answers that call's failure (tracking ignores it, the others give the page the call's error)
// and the module and the host go on.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <vector>

#include "BridgePage.h"
#include "Text/Utf.h"
#include "Win/Handle.h"

using nlohmann::json;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

namespace {

using bridges_test::ExpectFaultRefusal;
using bridges_test::Violation;

// A call of the page and the call into the module that faults under it.
struct FaultCase {
  const wchar_t* method;
  pluginhost::Args args;
  const char* where;  // "<module>.<call>"
};

class OutsideFaults : public bridges_test::BridgePage {
 protected:
  // The page objects let their modules go while the modules are still loaded.
  void TearDown() override { FreeBridges(); }
  // Makes the double in `folder` fault in each case's call: the page call is refused and the
  // fault logged. Afterwards the double works again.
  void ExpectRefusedForFaults(const std::wstring& folder, const std::wstring& name,
                              const std::vector<FaultCase>& cases) {
    std::string names;
    for (const FaultCase& c : cases) names += std::string(c.where).substr(name.size() + 1) + "\r\n";
    Faults(folder, name, names);
    for (const FaultCase& c : cases) ExpectFaultRefusal(page, c.method, c.where, c.args);
    for (const FaultCase& c : cases) EXPECT_THAT(BoundaryLines(), Contains(Violation(c.where)));
    Faults(folder, name, "");
  }
  win::UniqueModule module;
};

TEST_F(OutsideFaults, TrackingIgnoresTheModulesFaults) {
  const std::wstring folder = Folder(L"EnvUpdate");
  Install(L"ZQEnvUpdateSDK.dll", folder, L"ZQEnvUpdateSDK.dll");
  Faults(folder, L"ZQEnvUpdateSDK", "InitializeZQEnvUpdate\r\nTrackCustomData\r\n");
  EXPECT_TRUE(page.Bool(L"HotGatherEnable"));
  EXPECT_TRUE(page.Bool(L"HotGatherTrack", {{L"uid", L"u"}, {L"pid", L"p"}, {L"theme", L"t"}}));
  EXPECT_THAT(BoundaryLines(), ElementsAre(Violation("ZQEnvUpdateSDK.InitializeZQEnvUpdate"),
                                           Violation("ZQEnvUpdateSDK.TrackCustomData")));
  Faults(folder, L"ZQEnvUpdateSDK", "");
  EXPECT_TRUE(page.Bool(L"HotGatherTrack", {{L"uid", L"u"}, {L"pid", L"p"}, {L"theme", L"t2"}}));
  EXPECT_THAT(Journal(folder, L"ZQEnvUpdateSDK"),
              ElementsAre("TrackCustomData|u|p|t2|gatherData=;"));
}

TEST_F(OutsideFaults, RepositoryFaultsAreTheCallsError) {
  const std::wstring folder = Folder(L"ZQEnvUpdate");
  Install(L"KQAppRepo.dll", folder, L"KQAppRepo.dll");
  ExpectRefusedForFaults(folder, L"KQAppRepo",
                         {{L"AppRepoQuery", {{L"pid", L"p1"}}, "KQAppRepo.QueryAppRepo"},
                          {L"AppRepoPIDList", {}, "KQAppRepo.GetAppRepoPIDList"}});
  EXPECT_EQ(page.Text(L"AppRepoPIDList"), L"[]");
}

TEST_F(OutsideFaults, AccountFaultsAreTheCallsError) {
  module = LoadFake(L"KQAccount.dll");
  ASSERT_TRUE(module);
  ExpectRefusedForFaults(dir.path(), L"KQAccount",
                         {{L"KQAccountLogined", {}, "KQAccount.SignedIn"},
                          {L"KQAccountSetLoginedUser",
                           {{L"data", LR"({"loginInfo":{"accountId":"9"}})"}},
                           "KQAccount.UserFromJson"}});
  EXPECT_FALSE(page.Bool(L"KQAccountLogined"));
}

// A module that fails while the page object registers with it keeps no registration of the
// object that never came to be; a form that fails gives the page the call's error, a modal one
// ends without a result.
TEST_F(OutsideFaults, WebLoginFaultsAreTheCallsError) {
  module = LoadFake(L"KQWebLogin.dll");
  ASSERT_TRUE(module);
  Faults(dir.path(), L"KQWebLogin", "SetMessageEvent\r\n");
  ExpectFaultRefusal(page, L"WebFormEnable", "KQWebLogin.SetMessageEvent");
  EXPECT_THAT(Journal(dir.path(), L"KQWebLogin"),
              IsSupersetOf({"provider set", "provider cleared", "event addcompany cleared",
                            "event userinfo cleared"}));

  Faults(dir.path(), L"KQWebLogin", "ShowModalFormText\r\n");
  EXPECT_TRUE(page.Bool(L"WebFormEnable"));
  ASSERT_TRUE(page.Bool(
      L"WebFormShowModal",
      {{L"url", L"m.html?answer=7"}, {L"width", L"2"}, {L"height", L"3"}, {L"onDone", L"done"}}));
  EXPECT_EQ(page.Await(L"done"), json({{"url", "m.html?answer=7"}, {"width", 2}, {"height", 3}}));
  EXPECT_THAT(BoundaryLines(), Contains(Violation("KQWebLogin.ShowModalFormText")));
  ExpectRefusedForFaults(dir.path(), L"KQWebLogin",
                         {{L"WebFormShow",
                           {{L"url", L"f.html"}, {L"width", L"2"}, {L"height", L"3"}},
                           "KQWebLogin.ShowForm"}});
}

}  // namespace
