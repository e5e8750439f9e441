// A page from the local HTTP server (started by the ctest fixture "engine_http") through WinHTTP.
#include <gtest/gtest.h>

#include "PageDriver.h"
#include "support/TestSupport.h"

using namespace engine_test;

TEST(EngineHttp, PageFromLocalServerLoadsWithEventsInOrder) {
  // "port pid", written by http_server.py beside the test programs.
  std::string state =
      testing_support::ReadFileBytes(testing_support::ExeDir() + L"engine_http_server.txt");
  ASSERT_FALSE(state.empty()) << "the engine_http fixture did not start the server";
  std::string port = state.substr(0, state.find(' '));
  PageDriver driver;
  ASSERT_TRUE(driver.started());
  CefRefPtr<TestClient> client = new TestClient;
  std::string url = "http://127.0.0.1:" + port + "/index.html";
  auto browser = driver.Open(client, CefString(url).ToWString());
  ASSERT_TRUE(browser);
  ASSERT_TRUE(driver.PumpUntil([&] { return client->Has("loading 0"); }));
  EXPECT_EQ(client->Events(),
            (std::vector<std::string>{"created", "loading 1", "address " + url, "start",
                                      "title Served page", "title Served page js 200 data",
                                      "end 200", "loading 0"}));
  browser->GetMainFrame()->LoadURL("http://127.0.0.1:" + port + "/missing.html");
  ASSERT_TRUE(
      driver.PumpUntil([&] { return client->Has("end 404"); }));  // an HTTP error page still loads
}
