#include <gtest/gtest.h>

#include "Http/HttpClientIntf.h"
#include "HttpFixture.h"
#include "Text/Utf.h"

using http::ComRef;
using namespace http_test;

namespace {

nlohmann::json Echo(http::IHttpClient* client, const std::wstring& url) {
  std::wstring body;
  EXPECT_TRUE(client->GetText(url, nullptr, nullptr, body)) << client->LastError();
  return nlohmann::json::parse(text::WideToUtf8(body), nullptr, false);
}

}  // namespace

TEST(Request, GetTextWithResponseHeaders) {
  auto client = DirectClient();
  auto res = http::NewHttpHeader();
  std::wstring body;
  ASSERT_TRUE(client->GetText(HttpUrl(L"/text/"), nullptr, res.Get(), body)) << client->LastError();
  EXPECT_EQ(body, L"hello 世界");
  EXPECT_EQ(res->Names(0), L"");  // status line
  EXPECT_EQ(res->ValueFromIndex(0), L"");
  EXPECT_EQ(res->Values(L"x-fixture"), L"padded");
  EXPECT_EQ(res->ContentType(), L"text/plain; charset=utf-8");
  EXPECT_EQ(res->Values(L"X-Name"), L"下载 文件.zip");  // UTF-8 header bytes
}

// The request target reaches the server as the caller wrote it: escapes are not decoded, "+"
// stays a plus, and only characters that cannot travel raw are escaped.
TEST(Request, UrlIsSentAsGiven) {
  struct Case {
    const wchar_t* path;
    const char* target;
  } cases[] = {
      {L"/echo/a+b.zip", "/echo/a+b.zip"},
      {L"/echo/q?name=a%26b&x=1", "/echo/q?name=a%26b&x=1"},
      {L"/echo/%E4%B8%AD%20x.txt", "/echo/%E4%B8%AD%20x.txt"},
      {L"/echo/100%25", "/echo/100%25"},
      {L"/echo/a b/中.txt?q=中 文", "/echo/a%20b/%E4%B8%AD.txt?q=%E4%B8%AD%20%E6%96%87"},
  };
  auto client = DirectClient();
  for (const Case& c : cases) {
    const auto echo = Echo(client.Get(), HttpUrl(c.path));
    EXPECT_EQ(echo.value("target", ""), c.target);
  }
}

TEST(Request, SendsFixedAndCallerHeaders) {
  auto client = DirectClient();
  auto req = http::NewHttpHeader();
  req->SetValues(L"X-Caller", L"v1");
  req->SetValues(L"Content-Type", L"text/plain");  // replaces the fixed one
  std::wstring body;
  ASSERT_TRUE(client->PostText(HttpUrl(L"/echo/post"), req.Get(), nullptr, L"正文 body", body));
  const auto echo = nlohmann::json::parse(text::WideToUtf8(body));
  EXPECT_EQ(echo["method"], "POST");
  EXPECT_EQ(echo["body"], "正文 body");
  EXPECT_EQ(echo["headers"].value("X-Caller", ""), "v1");
  EXPECT_EQ(echo["headers"].value("Content-Type", ""), "text/plain");
  EXPECT_EQ(echo["headers"].value("User-Agent", "").rfind("Mozilla/5.0 (compatible; MSIE 9.0;", 0),
            0u);
}

TEST(Request, StreamBodyAndStreamResponse) {
  auto client = DirectClient();
  ComRef<IStream> request, response;
  ASSERT_EQ(::CreateStreamOnHGlobal(nullptr, TRUE, &request), S_OK);
  ASSERT_EQ(::CreateStreamOnHGlobal(nullptr, TRUE, &response), S_OK);
  const char bytes[] = "skip|payload";
  request->Write(bytes, sizeof(bytes) - 1, nullptr);
  LARGE_INTEGER pos{};
  pos.QuadPart = 5;  // the body is read from the stream's current position
  request->Seek(pos, STREAM_SEEK_SET, nullptr);
  response->Write("old content that must go", 24, nullptr);
  ASSERT_TRUE(
      client->PostStream(HttpUrl(L"/echo/s"), nullptr, nullptr, request.Get(), response.Get()));
  STATSTG stat{};
  response->Stat(&stat, STATFLAG_NONAME);
  std::string out(size_t(stat.cbSize.QuadPart), '\0');
  response->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  response->Read(out.data(), ULONG(out.size()), nullptr);
  EXPECT_EQ(nlohmann::json::parse(out)["body"], "payload");
}

TEST(Request, HttpsWithSelfSignedCertificate) {
  auto client = DirectClient();
  std::wstring body;
  ASSERT_TRUE(client->GetText(HttpsUrl(L"/text/"), nullptr, nullptr, body)) << client->LastError();
  EXPECT_EQ(body, L"hello 世界");
}

TEST(Request, RedirectsAreFollowed) {
  auto client = DirectClient();
  for (int code : {301, 302, 307}) {
    std::wstring body;
    EXPECT_TRUE(client->GetText(HttpUrl(L"/redirect/" + std::to_wstring(code) + L"?to=/text/r"),
                                nullptr, nullptr, body))
        << code << " " << client->LastError();
    EXPECT_EQ(body, L"hello 世界") << code;
  }
}

TEST(Request, BasicAuthenticationFromUrlOrClientCredentials) {
  const std::wstring port = std::to_wstring(Ports().http);
  auto withUrl = DirectClient();
  const auto echo = Echo(withUrl.Get(), L"http://u:p@127.0.0.1:" + port + L"/auth/basic/x");
  EXPECT_EQ(echo.value("method", ""), "GET");

  auto withSettings = DirectClient();
  withSettings->SetProxyUser(L"u");
  withSettings->SetProxyPassword(L"p");
  EXPECT_EQ(Echo(withSettings.Get(), HttpUrl(L"/auth/basic/y")).value("method", ""), "GET");
}

// Every failure leaves its own text; nothing of an earlier request lingers, and a success does
// not clear it.
TEST(Request, EveryFailureSetsItsOwnLastError) {
  auto client = DirectClient();
  struct Step {
    std::wstring url;
    bool head;
    std::wstring error;
  } steps[] = {
      {HttpUrl(L"/status/404"), true, L"发送请求失败:[404]Not Found"},
      {HttpUrl(L"/text/"), false, L"发送请求失败:[404]Not Found"},  // success keeps the text
      {HttpUrl(L"/status/204"), false, L"发送请求失败:[204]No Content"},
      {HttpUrl(L"/auth/basic/z"), false, L"发送请求失败:[401]Unauthorized"},
      {HttpUrl(L"/auth/digest/z"), false, L"发送请求失败:[401]Unauthorized"},
      {L"", false, L"URL地址为空！"},
      {L"ftp://127.0.0.1/x", false, L"解析URL失败！"},  // the cracker knows only HTTP and HTTPS
      {L"::", false, L"解析URL失败！"},
  };
  for (const Step& s : steps) {
    std::wstring body;
    if (s.head)
      EXPECT_FALSE(client->TestConnection(s.url, nullptr));
    else
      client->GetText(s.url, nullptr, nullptr, body);
    EXPECT_EQ(client->LastError(), s.error) << text::WideToUtf8(s.url);
  }
  EXPECT_TRUE(client->TestConnection(HttpUrl(L"/text/"), nullptr));
}

// A body that stalls longer than the receive time-out ends the request with a read error.
TEST(Request, StalledBodyRunsIntoTimeOut) {
  auto client = DirectClient();
  client->SetTimeOut(300);
  std::wstring body;
  EXPECT_FALSE(client->GetText(HttpUrl(L"/file/300000/" + UniqueName(L"slow") + L"?pause=1000"),
                               nullptr, nullptr, body));
  EXPECT_EQ(client->LastError().rfind(L"读取响应报文失败：", 0), 0u)
      << text::WideToUtf8(client->LastError());
}

// A body cut short is a failure, not a shorter answer.
TEST(Request, BodyCutShortFails) {
  auto client = DirectClient();
  std::wstring body;
  EXPECT_FALSE(client->GetText(HttpUrl(L"/file/100000/" + UniqueName(L"cut") + L"?cutall=1000"),
                               nullptr, nullptr, body));
  EXPECT_EQ(client->LastError().rfind(L"读取响应报文失败：", 0), 0u)
      << text::WideToUtf8(client->LastError());
  // Without an announced length, whatever arrives is the body.
  EXPECT_TRUE(client->GetText(HttpUrl(L"/file/100000/" + UniqueName(L"whole") + L"?chunked=1"),
                              nullptr, nullptr, body));
  EXPECT_FALSE(body.empty());
}

TEST(Request, ConnectionRefusedIsReported) {
  auto client = DirectClient();
  std::wstring body;
  // A port of the fixture's proxy that was just closed is not predictable; port 1 is refused.
  EXPECT_FALSE(client->GetText(L"http://127.0.0.1:1/x", nullptr, nullptr, body));
  EXPECT_EQ(client->LastError().rfind(L"发送请求失败:[12029]", 0), 0u)
      << text::WideToUtf8(client->LastError());
}
