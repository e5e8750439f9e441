// The render side in a real sub-process (the program named by the settings) over a pipe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PageDriver.h"
#include "TestScheme.h"
#include "support/TestSupport.h"

using namespace engine_test;

// Runs pages in a separate render executable and checks from the browser side that scripts and
// messages work across the process boundary. Both tests follow the same order: start the driver,
// register the page scheme, open a browser, wait for loading to end, then send pings. Replies come
// in through the client's onMessage hook into captured locals, which are checked after PumpUntil
// has seen them arrive.
TEST(EngineSubProcess, PagesRunAndMessagesRoundTripInTheRenderSubProcess) {
  CefSettings settings;
  settings.browser_subprocess_path = testing_support::ExeDir() + L"engine_render_subprocess.exe";
  PageDriver driver(nullptr, settings);
  ASSERT_TRUE(driver.started());
  CefRegisterSchemeHandlerFactory(
      "page", "", new TestSchemeFactory([](const std::string& url, auto&, auto&) {
        if (url.find("api") != std::string::npos) return Answer{200, "text/plain", "from handler"};
        return Answer{200, "text/html",
                      "<title>sub</title><script>var x = new XMLHttpRequest(); x.open('GET', "
                      "'api', false); x.send();"
                      "document.title = 'sub ' + x.responseText + ' ' + (sub.pid() > 0);</script>"};
      }));
  CefRefPtr<TestClient> client = new TestClient;
  CefRefPtr<CefProcessMessage> got;
  client->onMessage = [&](CefRefPtr<CefProcessMessage> m) { got = m; };
  auto browser = driver.Open(client, L"page://site/index.html");
  ASSERT_TRUE(browser);
  ASSERT_TRUE(driver.PumpUntil([&] { return client->Has("loading 0"); }));
  // The title joins the body of the synchronous request with the result of sub.pid() > 0, so it
  // matches only if the request was answered and the native function ran.
  EXPECT_TRUE(client->Has("title sub from handler true"));

  auto ping = CefProcessMessage::Create("ping");
  ping->GetArgumentList()->SetString(0, "hello");
  ASSERT_TRUE(browser->SendProcessMessage(PID_RENDERER, ping));
  ASSERT_TRUE(driver.PumpUntil([&] { return got != nullptr; }));
  auto args = got->GetArgumentList();
  EXPECT_EQ(args->GetString(0).ToString(), "hello!");
  EXPECT_NE(args->GetInt(1), int(GetCurrentProcessId()));  // answered by another process
  EXPECT_EQ(args->GetString(2).ToString(), "sub from handler true");
  // The page's own sub.pid() must equal the id in the reply, which shows that page script and
  // message handler ran in the same process.
  EXPECT_EQ(driver.Eval(browser, L"sub.pid() == " + std::to_wstring(args->GetInt(1))), "true");
}

// Messages longer than one read of the pipe, and several sent at once (so that one read may take
// more than one), each arrive whole and in order, in both directions.
TEST(EngineSubProcess, LongAndBackToBackMessagesArriveWholeAndInOrder) {
  CefSettings settings;
  settings.browser_subprocess_path = testing_support::ExeDir() + L"engine_render_subprocess.exe";
  PageDriver driver(nullptr, settings);
  ASSERT_TRUE(driver.started());
  CefRegisterSchemeHandlerFactory("page", "",
                                  new TestSchemeFactory([](const std::string&, auto&, auto&) {
                                    return Answer{200, "text/html", "<title>sub</title>"};
                                  }));
  CefRefPtr<TestClient> client = new TestClient;
  std::vector<std::string> answers;
  client->onMessage = [&](CefRefPtr<CefProcessMessage> m) {
    answers.push_back(m->GetArgumentList()->GetString(0).ToString());
  };
  auto browser = driver.Open(client, L"page://site/index.html");
  ASSERT_TRUE(browser);
  ASSERT_TRUE(driver.PumpUntil([&] { return client->Has("loading 0"); }));

  // Long and one-letter texts alternate, each with its own letter, so a cut, merged or swapped
  // message shows up in the comparison.
  const std::vector<std::string> texts = {std::string(300000, 'a'), "b", std::string(40000, 'c'),
                                          "d"};
  for (const std::string& text : texts) {
    auto ping = CefProcessMessage::Create("ping");
    ping->GetArgumentList()->SetString(0, text);
    ASSERT_TRUE(browser->SendProcessMessage(PID_RENDERER, ping));
  }
  ASSERT_TRUE(driver.PumpUntil([&] { return answers.size() == texts.size(); }));
  for (size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(answers[i], texts[i] + "!") << "message " << i;
}
