// The library as a host program runs it: the engine start-up registers the `native` scheme and
// installs its hooks, and a framework window's browser frame hands the page's
// "https://native//" request to the scheme, which loads the plug-in beside the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Corvane/bridge/BridgeFixture.h"
#include "engine/CefStandinControl.h"
#include "engine/CefStartup.h"

using namespace bridge_test;

TEST(NativeWiring, FrameRoutesNativeRequestsToThePlugin) {
  EngineFolder folder(RenderMode::Thread);
  const std::wstring exe = testing_support::ExeDir();
  ASSERT_TRUE(CopyFileW((exe + L"native_test_plugin.dll").c_str(),
                        (folder / L"native_test_plugin.dll").c_str(), FALSE));
  // With the plug-in's client script and the two modules beside it, every page gets the
  // extensions "nimbrel" and "kqapp".
  ASSERT_TRUE(CreateDirectoryW((folder / L"public").c_str(), nullptr));
  ASSERT_TRUE(
      CopyFileW((exe + L"public\\ajax.js").c_str(), (folder / L"public\\ajax.js").c_str(), FALSE));
  ASSERT_TRUE(CopyFileW((exe + L"Nimbrel.dll").c_str(), (folder / L"Nimbrel.dll").c_str(), FALSE));
  folder.AddFake(L"KQWebLogin.dll");
  EXPECT_TRUE(folder.Run("NativeWiringChild", "PageCallsThePlugin"));
}

TEST(NativeWiringChild, DISABLED_PageCallsThePlugin) {
  Host host;
  ASSERT_TRUE(host.started());
  engine::TCefEngine::Instance().RegisterNativeScheme(L"");
  engine::TCefEngine::Instance().InstallNativeSchemeHooks();
  host.Serve({{"n.html", R"(<title>n</title><script>
var x = new XMLHttpRequest();
x.open('Threads', 'https://native://public://native_test_plugin.dll/methods', false);
x.send();
var main = x.responseText.split(' ');
document.title = 'native:' + x.status + ':' + (main[0].substring(5) === main[2].substring(8));
</script>)"}});
  ASSERT_TRUE(host.Open("page://site/n.html"));
  // Loaded and handed off on this (the main) thread while the I/O thread waited.
  EXPECT_TRUE(host.WaitTitle("native:200:true"));

  // What the engine was given: the scheme's factory for every domain, the frame's web plug-in
  // folder and the page extensions.
  CefStandinControl* control = FindStandinControl();
  ASSERT_TRUE(control);
  std::vector<CefString> factories, dirs, extensions;
  control->GetSchemeFactories(factories);
  control->GetPluginDirectories(dirs);
  control->GetExtensions(extensions);
  EXPECT_NE(std::find(factories.begin(), factories.end(), CefString(L"native|")), factories.end());
  EXPECT_NE(std::find(dirs.begin(), dirs.end(), CefString(testing_support::ExeDir() + L"plugins")),
            dirs.end());
  EXPECT_EQ(extensions, (std::vector<CefString>{L"nimbrel", L"kqapp"}));
}
