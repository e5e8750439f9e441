// The library as a host program runs it: the engine start-up registers the `native` scheme and
// installs its hooks, and a framework window's browser frame hands the page's
// "https://native//" request to the scheme, which loads the plug-in beside the library.
#include <gtest/gtest.h>

#include "Corvane/bridge/BridgeFixture.h"
#include "engine/CefStartup.h"

using namespace bridge_test;

TEST(NativeWiring, FrameRoutesNativeRequestsToThePlugin) {
  EngineFolder folder(RenderMode::Thread);
  ASSERT_TRUE(CopyFileW((testing_support::ExeDir() + L"native_test_plugin.dll").c_str(),
                        (folder / L"native_test_plugin.dll").c_str(), FALSE));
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
}
