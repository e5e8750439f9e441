// Proxy modes. Targets use the name "origin.test", which does not resolve: only a proxy can
// reach it (the fixture's proxy serves every host name from the local origin server).
#include <gtest/gtest.h>

#include "Http/HttpClientIntf.h"
#include "HttpFixture.h"
#include "Text/Utf.h"

using namespace http_test;
using http::THttpAccessType;

namespace {

std::wstring OriginUrl(const wchar_t* scheme, int port, const std::wstring& path) {
  return std::wstring(scheme) + L"://origin.test:" + std::to_wstring(port) + path;
}

std::wstring ProxyName(int port) { return L"127.0.0.1:" + std::to_wstring(port); }

}  // namespace

TEST(Proxy, NamedProxyCarriesHttpAndHttps) {
  auto client = http::NewHttpClient();
  client->SetAccessType(THttpAccessType::hatUseProxy);
  client->SetProxy(L"HTTP=" + ProxyName(Ports().proxy));  // the prefix is dropped
  std::wstring body;
  ASSERT_TRUE(client->GetText(OriginUrl(L"http", Ports().http, L"/echo/p?a=%26"), nullptr, nullptr, body))
      << client->LastError();
  const auto echo = nlohmann::json::parse(text::WideToUtf8(body));
  EXPECT_TRUE(echo.value("via_proxy", false));
  EXPECT_EQ(echo.value("target", ""), "/echo/p?a=%26");

  ASSERT_TRUE(client->GetText(OriginUrl(L"https", Ports().https, L"/text/"), nullptr, nullptr, body))
      << client->LastError();
  EXPECT_EQ(body, L"hello 世界");
}

TEST(Proxy, DirectModeUsesNoProxy) {
  auto client = DirectClient();
  client->SetProxy(ProxyName(Ports().proxy));  // ignored in this mode
  std::wstring body;
  EXPECT_FALSE(client->GetText(OriginUrl(L"http", Ports().http, L"/text/"), nullptr, nullptr, body));
  EXPECT_EQ(client->LastError().rfind(L"发送请求失败:[", 0), 0u);
}

// The proxy wants Basic credentials; the client answers proxy challenges only with stronger
// schemes, so the request fails with the proxy's own answer as the error.
TEST(Proxy, ProxyChallengeIsReported) {
  auto client = http::NewHttpClient();
  client->SetAccessType(THttpAccessType::hatUseProxy);
  client->SetProxy(ProxyName(Ports().authproxy));
  std::wstring body;
  EXPECT_FALSE(client->GetText(OriginUrl(L"http", Ports().http, L"/text/"), nullptr, nullptr, body));
  EXPECT_EQ(client->LastError(), L"发送请求失败:[407]Proxy Authentication Required");
}
