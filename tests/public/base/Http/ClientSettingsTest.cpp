/*
 * Checks the state an HTTP client carries between requests, and its helpers for temporary names
 * and URLs, without contacting a server. Settings are changed on one client and then read back
 * from a clone or after Clear, which shows what each of the two copies, resets or keeps. Objects
 * come from factories or through Clone's out parameter and are held by ComRef, whose reference
 * counts are checked too. One test clones while a second thread writes, since a client may be
 * shared between threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Http/HttpClientIntf.h"
#include "HttpFixture.h"
#include "support/TestSupport.h"

using http::ComRef;
using http::IHttpClient;
using http::THttpAccessType;

namespace {

// Does nothing: the tests only compare its address, to see whether a client still holds the
// handler.
void __stdcall NoResume(void*, IHttpClient*, std::wstring*, std::wstring*, void**, const wchar_t*,
                        http::IHttpHeader**, uint64_t*, uint64_t*, BYTE*, BYTE*) {}

}  // namespace

TEST(ClientSettings, DefaultsCloneAndClear) {
  auto client = http::NewHttpClient();
  EXPECT_EQ(client->Agent(), L"http_client_tests.exe");
  EXPECT_EQ(client->AccessType(), THttpAccessType::hatUseIEConfig);
  EXPECT_EQ(client->TimeOut(), 60000u);
  EXPECT_EQ(client->ConnectTimeOut(), 5000u);
  EXPECT_EQ(client->MaxDownloadSize(), 2097152000);
  EXPECT_EQ(client->DownloadBufferSize(), 131072u);
  EXPECT_EQ(client->DownloadRequestTimes(), 2u);
  EXPECT_FALSE(client->ResumeBrokenTransfer());

  client->SetProxy(L"HTTP=127.0.0.1:1");
  client->SetProxyUser(L"u");
  // 5368709120 is 5 GiB; cut to 32 bits it would be 1 GiB, so the clone's value also shows that
  // the size is copied at full width.
  client->SetMaxDownloadSize(5368709120)->SetOnResumeBrokenTransfer({&NoResume, client.Get()});
  client->SetResumeBrokenTransfer(true);
  std::wstring ignored;
  client->GetText(L"", nullptr, nullptr, ignored);  // leaves a LastError

  ComRef<IHttpClient> clone;
  client->Clone(&clone);
  EXPECT_EQ(clone->Proxy(), L"HTTP=127.0.0.1:1");
  EXPECT_EQ(clone->ProxyUser(), L"u");
  EXPECT_EQ(clone->MaxDownloadSize(), 5368709120);
  EXPECT_TRUE(clone->ResumeBrokenTransfer());
  EXPECT_EQ(clone->OnResumeBrokenTransfer().Code, &NoResume);
  // A clone takes over the settings but not the outcome of the source's last call.
  EXPECT_EQ(clone->LastError(), L"");

  client->Clear();
  EXPECT_EQ(client->Proxy(), L"");
  EXPECT_EQ(client->MaxDownloadSize(), 2097152000);
  EXPECT_FALSE(client->ResumeBrokenTransfer());
  EXPECT_EQ(client->OnResumeBrokenTransfer().Code, &NoResume);  // kept
  EXPECT_EQ(client->LastError(), L"URL地址为空！");             // kept
}

// The returned pointer holds the only reference: the object ends with it, nothing leaks.
TEST(ClientSettings, FactoriesHandOverTheOnlyReference) {
  const auto client = http::NewHttpClient();
  const auto header = http::NewHttpHeader();
  // Release returns the count that remains. Adding a reference first keeps the object alive during
  // the check: 1 becomes 2, then 1 again, while a reference leaked by the factory would give 2.
  client->AddRef();
  EXPECT_EQ(client->Release(), 1u);
  header->AddRef();
  EXPECT_EQ(header->Release(), 1u);
  ComRef<IHttpClient> clone;
  client->Clone(&clone);
  clone->AddRef();
  EXPECT_EQ(clone->Release(), 1u);
}

// Workers clone the shared client while another thread changes its settings.
TEST(ClientSettings, CloneWhileSettingsChangeOnAnotherThread) {
  auto client = http::NewHttpClient();
  // The lengths differ, so a copy that mixes the two texts, or pairs one's characters with the
  // other's length, equals neither.
  const std::wstring a(300, L'a'), b(500, L'b');
  // Both settings are set before the writer starts; otherwise an early clone could hold a default
  // and count as bad.
  client->SetProxy(a);
  client->SetAgent(a);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; !stop; ++i) {
      client->SetProxy(i % 2 ? a : b);
      client->SetAgent(i % 2 ? b : a);
    }
  });
  int bad = 0;
  for (int i = 0; i < 20000; ++i) {
    ComRef<IHttpClient> clone;
    client->Clone(&clone);
    const std::wstring proxy = clone->Proxy(), agent = clone->Agent();
    // Each setting is checked by itself, as a clone may fall between the two setters: after round
    // 1 left proxy a and agent b, round 2's SetProxy briefly makes both b.
    if ((proxy != a && proxy != b) || (agent != a && agent != b)) ++bad;
  }
  stop = true;
  // The join must come before the end of the scope, because destroying a thread that is still
  // joinable terminates the program.
  writer.join();
  EXPECT_EQ(bad, 0);
}

TEST(ClientSettings, CreateTempFileName) {
  auto client = http::NewHttpClient();
  const std::wstring temp = testing_support::EnvVar(L"TEMP");
  for (const std::wstring ext : {L".tmp", L""}) {
    const std::wstring name = client->CreateTempFileName(ext);
    // The part from '{' to '}' takes 38 characters, and a separator is added only if TEMP does not
    // end in one. For a TEMP of "C:\T" and ".tmp" that is 4 + 1 + 38 + 4 = 47, with '{' at 5 and
    // '}' at 42. The checks below index by these lengths, so a wrong size ends the test here.
    ASSERT_EQ(name.size(), temp.size() + (temp.back() == L'\\' ? 0 : 1) + 38 + ext.size());
    EXPECT_EQ(name.compare(0, temp.size(), temp), 0);
    EXPECT_EQ(name[name.size() - ext.size() - 38], L'{');
    EXPECT_EQ(name.substr(name.size() - ext.size() - 1), L"}" + ext);
  }
  EXPECT_NE(client->CreateTempFileName(L""), client->CreateTempFileName(L""));
}

TEST(ClientSettings, CrackUrlKeepsEscapes) {
  auto client = http::NewHttpClient();
  http::TURLParts parts;
  ASSERT_TRUE(client->CrackUrl(L"https://a:b@host.test:8443/p/a+b%20c.zip?x=%26&y=1#f", parts));
  EXPECT_EQ(parts.nScheme, 2);
  EXPECT_EQ(parts.Scheme, L"https");
  EXPECT_EQ(parts.HostName, L"host.test");
  EXPECT_EQ(parts.Port, 8443);
  EXPECT_EQ(parts.UserName, L"a");
  EXPECT_EQ(parts.Password, L"b");
  EXPECT_EQ(parts.UrlPath, L"/p/a+b%20c.zip");
  // Decoding %26 to '&' would split the value of x into another parameter, so escapes stay as
  // written. The fragment remains attached to the query.
  EXPECT_EQ(parts.ExtraInfo, L"?x=%26&y=1#f");
  EXPECT_FALSE(client->CrackUrl(L"not a url", parts));
  // This URL is well formed, so its length of 2109 characters is what gets it refused.
  EXPECT_FALSE(client->CrackUrl(L"http://h/" + std::wstring(2100, L'p'), parts));
}
