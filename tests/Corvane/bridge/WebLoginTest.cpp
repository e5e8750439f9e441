// Binding the outside web-login module through its global window class: by one absolute path
// (the program folder, then the library folder), its offline login page from the engine
// start-up, a module another module of the process bound first, and a library that registers
// no class.
#include <gtest/gtest.h>

#include "BridgeFixture.h"
#include "LibraryMain.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "engine/CefStartup.h"
#include "Binders/KQWebLoginIntf.h"
#include "shell/Quillon.h"

using namespace bridge_test;
using testing_support::ExeDir;

namespace {

void MarkRan() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  testing_support::WriteFileBytes(
      ExeDir() + L"ran." +
          win::Utf8ToWide(std::string(info->test_suite_name()) + "." + info->name()),
      "ran");
}

}  // namespace

TEST(WebLogin, BoundFromTheLibraryFolderAndGivenTheOfflinePage) {
  EngineFolder folder(RenderMode::Thread);
  win::CreateFolderTree(folder / L"lib");
  folder.AddFake(L"KQWebLogin.dll", L"lib\\KQWebLogin.dll");
  ASSERT_TRUE(folder.Run("WebLoginChild", "BoundFromTheLibraryFolder"));
  const std::string offline =
      "offline file://" + win::WideToAnsi(folder.path()) + "offLine/weblogin_offline.html";
  std::string expected = offline;
  for (auto& c : expected)
    if (c == '\\') c = '/';
  EXPECT_EQ(folder.Journal(),
            (std::vector<std::string>{"load", "attach", expected, "detach", "unload"}));
}

TEST(WebLoginChild, DISABLED_BoundFromTheLibraryFolder) {
  MarkRan();
  // Nothing beside the program: the library folder's module, by its full path.
  EXPECT_FALSE(binders::WebLoginLoaded());
  EXPECT_TRUE(binders::LoadKQWebLoginBesideProgram(ExeDir(), ExeDir() + L"lib\\"));
  EXPECT_TRUE(binders::WebLoginLoaded());
  EXPECT_TRUE(binders::WebLoginModule());
  // The engine start-up hands it the offline login page (the wiring installs that hook).
  corvane::WireLibrary();
  EXPECT_TRUE(engine::TCefEngine::Instance().InitCefCore(shell::GetQuillon()));
  binders::UnloadKQWebLogin();
  EXPECT_FALSE(binders::WebLoginLoaded());
  EndChild();
}

TEST(WebLogin, AModuleBoundByAnotherModuleIsUsedAndLeftAlone) {
  EngineFolder folder(RenderMode::Thread);
  folder.AddFake(L"KQWebLogin.dll");
  ASSERT_TRUE(folder.Run("WebLoginChild", "BoundByAnotherModule"));
  // Its "unload" comes at the process end: the loader did not detach or free it.
  EXPECT_EQ(folder.Journal(), (std::vector<std::string>{"load", "attach", "unload"}));
}

TEST(WebLoginChild, DISABLED_BoundByAnotherModule) {
  MarkRan();
  win::UniqueModule other(::LoadLibraryW((ExeDir() + L"KQWebLogin.dll").c_str()));
  ASSERT_TRUE(other);
  EXPECT_TRUE(binders::LoadKQWebLogin(ExeDir() + L"nowhere\\KQWebLogin.dll"));
  binders::UnloadKQWebLogin();  // not this loader's library: no detach
  EXPECT_TRUE(::GetModuleHandleW((ExeDir() + L"KQWebLogin.dll").c_str()));
  EndChild();
}

TEST(WebLogin, ALibraryWithoutItsClassIsFreedAgain) {
  EngineFolder folder(RenderMode::Thread);
  folder.AddFake(L"KQWebLogin.dll");
  ASSERT_TRUE(folder.Run("WebLoginChild", "WithoutClass"));
  EXPECT_EQ(folder.Journal(), (std::vector<std::string>{"load", "unload"}));
}

TEST(WebLoginChild, DISABLED_WithoutClass) {
  MarkRan();
  ::SetEnvironmentVariableW(L"CORVANE_FAKE_WEBLOGIN_NOCLASS", L"1");
  EXPECT_FALSE(binders::LoadKQWebLogin(ExeDir() + L"KQWebLogin.dll"));
  EXPECT_FALSE(binders::WebLoginLoaded());
  EXPECT_FALSE(::GetModuleHandleW((ExeDir() + L"KQWebLogin.dll").c_str()));
  EXPECT_FALSE(binders::LoadKQWebLogin(ExeDir() + L"missing\\KQWebLogin.dll"));
  EndChild();
}
