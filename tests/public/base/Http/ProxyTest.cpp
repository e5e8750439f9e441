// Proxy modes. Targets use the name "origin.test", which does not resolve: only a proxy can
// reach it (the fixture's proxy serves every host name from the local origin server).
#include <windows.h>
#include <winhttp.h>

#include <gtest/gtest.h>

#include "Http/HttpClientIntf.h"
#include "HttpFixture.h"
#include "Text/Utf.h"
#include "Win/Handle.h"

#include <vector>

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
  ASSERT_TRUE(
      client->GetText(OriginUrl(L"http", Ports().http, L"/echo/p?a=%26"), nullptr, nullptr, body))
      << client->LastError();
  const auto echo = nlohmann::json::parse(text::WideToUtf8(body));
  EXPECT_TRUE(echo.value("via_proxy", false));
  EXPECT_EQ(echo.value("target", ""), "/echo/p?a=%26");

  ASSERT_TRUE(
      client->GetText(OriginUrl(L"https", Ports().https, L"/text/"), nullptr, nullptr, body))
      << client->LastError();
  EXPECT_EQ(body, L"hello 世界");
}

TEST(Proxy, DirectModeUsesNoProxy) {
  auto client = DirectClient();
  client->SetProxy(ProxyName(Ports().proxy));  // ignored in this mode
  std::wstring body;
  EXPECT_FALSE(
      client->GetText(OriginUrl(L"http", Ports().http, L"/text/"), nullptr, nullptr, body));
  EXPECT_EQ(client->LastError().rfind(L"发送请求失败:[", 0), 0u);
}

// The proxy wants Basic credentials; the client answers proxy challenges only with stronger
// schemes, so the request fails with the proxy's own answer as the error.
TEST(Proxy, ProxyChallengeIsReported) {
  auto client = http::NewHttpClient();
  client->SetAccessType(THttpAccessType::hatUseProxy);
  client->SetProxy(ProxyName(Ports().authproxy));
  std::wstring body;
  EXPECT_FALSE(
      client->GetText(OriginUrl(L"http", Ports().http, L"/text/"), nullptr, nullptr, body));
  EXPECT_EQ(client->LastError(), L"发送请求失败:[407]Proxy Authentication Required");
}

// The WinHTTP default proxy configuration (machine-wide; restored at the end).
TEST(Proxy, WinHttpDefaultConfiguration) {
  WINHTTP_PROXY_INFO saved{};
  ASSERT_TRUE(::WinHttpGetDefaultProxyConfiguration(&saved));
  std::wstring proxy = ProxyName(Ports().proxy), bypass = L"<local>;127.0.0.1";
  WINHTTP_PROXY_INFO info{WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy.data(), bypass.data()};
  ASSERT_TRUE(::WinHttpSetDefaultProxyConfiguration(&info));

  auto client = http::NewHttpClient();
  client->SetAccessType(THttpAccessType::hatUseWinHttpConfig);
  std::wstring body;
  const bool ok =
      client->GetText(OriginUrl(L"http", Ports().http, L"/echo/w"), nullptr, nullptr, body);
  ::WinHttpSetDefaultProxyConfiguration(&saved);
  if (saved.lpszProxy) ::GlobalFree(saved.lpszProxy);
  if (saved.lpszProxyBypass) ::GlobalFree(saved.lpszProxyBypass);
  ASSERT_TRUE(ok) << client->LastError();
  EXPECT_TRUE(nlohmann::json::parse(text::WideToUtf8(body)).value("via_proxy", false));
}

namespace {

// The current user's Internet settings as the connection blob of the registry holds them;
// the previous value is put back when the object goes.
class UserProxySettings {
 public:
  UserProxySettings() {
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key_.put(),
                      nullptr);
    DWORD size = 0, type = 0;
    if (::RegQueryValueExW(key_.get(), kValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
      saved_.resize(size);
      ::RegQueryValueExW(key_.get(), kValue, nullptr, &type, saved_.data(), &size);
      hadValue_ = true;
    }
  }
  ~UserProxySettings() {
    if (hadValue_)
      ::RegSetValueExW(key_.get(), kValue, 0, REG_BINARY, saved_.data(), DWORD(saved_.size()));
    else
      ::RegDeleteValueW(key_.get(), kValue);
  }
  // flags: 2 a static proxy, 4 an automatic configuration script (1 direct is always added).
  void Set(DWORD flags, const std::string& proxy, const std::string& bypass,
           const std::string& script) {
    std::vector<BYTE> blob;
    auto dword = [&](DWORD v) {
      blob.insert(blob.end(), reinterpret_cast<BYTE*>(&v), reinterpret_cast<BYTE*>(&v) + 4);
    };
    auto text = [&](const std::string& s) {
      dword(DWORD(s.size()));
      blob.insert(blob.end(), s.begin(), s.end());
    };
    dword(0x46);
    dword(++counter_);
    dword(flags | 1);
    text(proxy);
    text(bypass);
    text(script);
    blob.resize(blob.size() + 32);
    ::RegSetValueExW(key_.get(), kValue, 0, REG_BINARY, blob.data(), DWORD(blob.size()));
  }

 private:
  static constexpr const wchar_t* kKey =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
  static constexpr const wchar_t* kValue = L"DefaultConnectionSettings";
  win::UniqueRegKey key_;
  std::vector<BYTE> saved_;
  bool hadValue_ = false;
  DWORD counter_ = 100;
};

}  // namespace

// The current user's settings: a static proxy, then an automatic configuration script that
// sends only hosts under ".pac.test" through the proxy.
TEST(Proxy, UserSettingsStaticAndScript) {
  UserProxySettings settings;
  auto client = http::NewHttpClient();  // hatUseIEConfig is the default
  std::wstring body;

  settings.Set(2, text::WideToUtf8(ProxyName(Ports().proxy)), "<local>;127.0.0.1", "");
  ASSERT_TRUE(client->GetText(OriginUrl(L"http", Ports().http, L"/echo/s"), nullptr, nullptr, body))
      << client->LastError();
  EXPECT_TRUE(nlohmann::json::parse(text::WideToUtf8(body)).value("via_proxy", false));
  ASSERT_TRUE(client->GetText(HttpUrl(L"/echo/bypassed"), nullptr, nullptr, body))
      << client->LastError();
  EXPECT_FALSE(nlohmann::json::parse(text::WideToUtf8(body)).value("via_proxy", true));

  settings.Set(4, "", "", text::WideToUtf8(HttpUrl(L"/proxy.pac")));
  const std::wstring pacTarget =
      L"http://origin.pac.test:" + std::to_wstring(Ports().http) + L"/echo/pac";
  ASSERT_TRUE(client->GetText(pacTarget, nullptr, nullptr, body)) << client->LastError();
  EXPECT_TRUE(nlohmann::json::parse(text::WideToUtf8(body)).value("via_proxy", false));
  ASSERT_TRUE(client->GetText(HttpUrl(L"/echo/direct"), nullptr, nullptr, body))
      << client->LastError();
  EXPECT_FALSE(nlohmann::json::parse(text::WideToUtf8(body)).value("via_proxy", true));
}

TEST(Proxy, DefaultModeReachesLocalServer) {
  auto client = http::NewHttpClient();
  std::wstring body;
  ASSERT_TRUE(client->GetText(HttpUrl(L"/text/"), nullptr, nullptr, body)) << client->LastError();
  EXPECT_EQ(body, L"hello 世界");
  EXPECT_EQ(http::SharedHttpClient(), http::SharedHttpClient());
}
