// The cache's work across threads: a page script's content reaches the frame only once the
// handler has decided its answer (a late failure answered from the stored copy never shows the
// frame a content that changes afterwards), and a request thread still running when the host
// unloads the library keeps the library's code in place until it ends.
#include <gtest/gtest.h>

#include "../bridge/BridgeFixture.h"
#include "HttpFixture.h"
#include "Win/Ansi.h"
#include "Win/FileText.h"
#include "Win/Handle.h"
#include "cache/IndexFile.h"
#include "cache/ResManage.h"
#include "cache/ResourceHandle.h"
#include "shell/Quillon.h"

using namespace bridge_test;

namespace {

class SignalOnContinue final : public CefCallback {
 public:
  explicit SignalOnContinue(HANDLE event) : event_(event) {}
  void Continue() override { ::SetEvent(event_); }
  void Cancel() override {}

 private:
  HANDLE event_;
  IMPLEMENT_REFCOUNTING(SignalOnContinue)
};

}  // namespace

TEST(CacheThreads, PageScriptReachesTheFrameOnlyOnceItsAnswerIsDecided) {
  EngineFolder folder(RenderMode::Thread);
  EXPECT_TRUE(folder.Run("CacheThreadsChild", "HandsOverTheDecidedScript"));
}

// The script's request fails at once; its stored copy answers it when the engine asks for the
// headers. Between the two the request is complete, and the frame must not see it as loaded.
TEST(CacheThreadsChild, DISABLED_HandsOverTheDecidedScript) {
  Host host;
  ASSERT_TRUE(host.started());
  const std::wstring site = http_test::UniqueName(L"handover");
  const std::wstring hostPrefix =
      L"127.0.0.1:" + std::to_wstring(http_test::Ports().http) + L"/site/" + site;
  const std::wstring url = L"http://" + hostPrefix + L"/x.pas?drop=1";
  const std::wstring root = shell::TQuillon::LibraryFolder() + L"DataBuffer\\";
  cache::IndexEntry entry;
  entry.sIndexKey = "/x.pas?drop=1";
  entry.sStoreFileName = "{00000000-0000-0000-0000-0000000000A1}";
  entry.MimeType = "text/plain";
  ASSERT_TRUE(::CreateDirectoryW(root.c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW((root + L"site").c_str(), nullptr));
  testing_support::WriteFileBytes(root + L"site\\" + win::AnsiToWide(entry.sStoreFileName),
                                  "stored script");
  testing_support::WriteFileBytes(root + L"site\\" + cache::kIndexFileName,
                                  cache::EncodeIndex({{&entry, 0}}));
  cache::GetResManage()->LoadIndex({root, L"", {{L"site", hostPrefix}}, 3000});

  auto record = std::make_shared<cache::TKqResoureData>();
  record->sUrl = win::WideToAnsi(url);
  record->bIsPsScript = true;
  record->sBufferDir = "site";
  record->sBufferHost = win::WideToAnsi(hostPrefix);
  record->sStoreRoot = win::WideToAnsi(root + L"site\\");
  record->script.SetUrl(record->sUrl);
  CefRefPtr<CefResourceHandler> handler = cache::NewResourceHandle(record, false);
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->Set(url, L"GET", nullptr, {});
  win::UniqueHandle complete(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(handler->ProcessRequest(request, new SignalOnContinue(complete.get())));
  ASSERT_TRUE(host.Pump([&] { return ::WaitForSingleObject(complete.get(), 0) == WAIT_OBJECT_0; }));
  ASSERT_TRUE(record->bFinished);

  const std::optional<std::string> beforeHeaders = record->script.Content();
  CefRefPtr<CefResponse> response = CefResponse::Create();
  int64 length = -1;
  CefString redirect;
  handler->GetResponseHeaders(response, length, redirect);
  EXPECT_EQ(response->GetStatus(), 200);
  const std::optional<std::string> decided = record->script.Content();
  ASSERT_TRUE(decided);
  EXPECT_EQ(*decided, "stored script");
  EXPECT_FALSE(beforeHeaders) << "the frame could read \"" << *beforeHeaders
                              << "\" before the answer was decided";
  EndChild();
}

// A host calls UrlRequest and unloads the library while the request's thread still waits for
// the server: the library stays loaded until that thread has ended, then unloads.
TEST(CacheThreads, RequestThreadHoldsTheLibraryAHostUnloads) {
  const std::wstring site = http_test::UniqueName(L"held");
  testing_support::WriteFileBytes(http_test::SiteFolder(site) + L"a.txt", "a");
  testing_support::ChildOptions options;
  options.env = {{L"HELD_URL", http_test::HttpUrl(L"/site/" + site + L"/a.txt?hang=5")}};
  EXPECT_EQ(testing_support::RunTestInChild(
                "CacheThreadsChild.DISABLED_LibraryStaysWhileARequestThreadRuns", options),
            0u);
  win::DeleteFolderTree(http_test::SiteFolder(site));
}

TEST(CacheThreadsChild, DISABLED_LibraryStaysWhileARequestThreadRuns) {
  HMODULE library = ::LoadLibraryW((testing_support::ExeDir() + L"Corvane.dll").c_str());
  ASSERT_TRUE(library);
  using UrlRequestFn = int(__stdcall*)(const char*, int, std::string*);
  const auto urlRequest = reinterpret_cast<UrlRequestFn>(
      reinterpret_cast<void*>(::GetProcAddress(library, "UrlRequest")));
  ASSERT_TRUE(urlRequest);
  std::string result;
  // The server holds the answer back longer than the call waits.
  EXPECT_EQ(urlRequest(win::WideToAnsi(testing_support::EnvVar(L"HELD_URL")).c_str(), 0, &result),
            0);
  ::FreeLibrary(library);
  EXPECT_TRUE(::GetModuleHandleW(L"Corvane.dll")) << "unloaded under a running thread";
  bool unloaded = false;
  for (int i = 0; i < 400 && !unloaded; ++i, ::Sleep(50))
    unloaded = ::GetModuleHandleW(L"Corvane.dll") == nullptr;
  EXPECT_TRUE(unloaded) << "the library stayed after its thread ended";
}
