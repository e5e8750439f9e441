// ExcuteJavaScript reaching a page's script in the stand-in engine: the script's ANSI text (code
// page 936) becomes the page's JavaScript and comes back unchanged.
#include <gtest/gtest.h>

#include "Win/Ansi.h"
#include "platform/engine/PageDriver.h"
#include "platform/engine/TestScheme.h"
#include "scripthost/PSScriptMgnt.h"

using namespace engine_test;

TEST(ScriptPage, ExcuteJavaScriptRunsInThePageAndChineseTextRoundTrips) {
  PageDriver driver;
  ASSERT_TRUE(driver.started());
  CefRegisterSchemeHandlerFactory(
      "page", "",
      new TestSchemeFactory([](const std::string&, const std::string&, const std::string&) {
        return Answer{200, "text/html",
                      "<script>function greet(t) { document.title = 'got ' + t; }</script>"};
      }));
  CefRefPtr<TestClient> client = new TestClient;
  auto browser = driver.Open(client, L"page://site/p.html");
  ASSERT_TRUE(browser);
  ASSERT_TRUE(driver.PumpUntil([&] { return client->Has("loading 0"); }));

  scripthost::TPSScriptMgnt manager(nullptr);
  manager.SetOnExcuteJavaScript([&](const std::string& ansi) {
    browser->GetMainFrame()->ExecuteJavaScript(win::AnsiToWide(ansi), L"page://site/p.html", 0);
  });
  manager.SetScript({win::WideToAnsi(L"begin ExcuteJavaScript('greet(''中文'')'); end.")});
  ASSERT_TRUE(manager.Compile()) << manager.sMessage();
  ASSERT_TRUE(manager.Execute()) << manager.sMessage();
  EXPECT_TRUE(driver.PumpUntil([&] { return client->Has("title got 中文"); }));
  EXPECT_EQ(win::Utf8ToAnsi(driver.Eval(browser, L"document.title")), win::WideToAnsi(L"got 中文"));
}
