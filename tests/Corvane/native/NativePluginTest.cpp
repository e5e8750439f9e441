// Plug-in modules behind the `native` scheme: loading on the main thread, reuse, "nrequire",
// unloading, a context kept after the unload, nested requests, and the failure answers. The
// test plug-in is a module of its own that meets the host only through the interface set.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "SchemeFixture.h"
#include "Win/Ansi.h"
#include "native/MainThreadWnd.h"
#include "native/WebNativeScheme.h"
#include "support/TestSupport.h"

using namespace scheme_test;
using testing_support::ScratchDir;

namespace {

const std::wstring kCallFailed = L"server error: Nimbrel:\x8C03\x7528\x5F02\x5E38: [";

class NativePlugin : public ::testing::Test {
 protected:
  void SetUp() override { native::MakeMainThreadWindow(); }
  void TearDown() override {
    native::ShutdownNativeScheme();
    native::FreeMainThreadWindow();
  }
  // Serves on a thread of its own (the engine's I/O thread) while this thread, the main
  // thread, dispatches the work handed to it.
  Answer ServeFromIoThread(const std::wstring& url, const std::wstring& method) {
    Answer answer;
    std::atomic<bool> done{false};
    std::thread io([&] {
      answer = Serve(url, method);
      done = true;
    });
    const DWORD start = GetTickCount();
    while (!done && GetTickCount() - start < 15000) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    io.join();
    return answer;
  }
  static bool Loaded() { return GetModuleHandleW(PluginPath().c_str()) != nullptr; }
};

}  // namespace

TEST_F(NativePlugin, LoadsAndRunsHandlersOnTheMainThreadAndIsReused) {
  Answer a = ServeFromIoThread(PluginUrl(), L"threads");
  ASSERT_EQ(a.status, 200) << Narrow(a.statusText);
  const std::string main = std::to_string(GetCurrentThreadId());
  EXPECT_EQ(a.body.substr(0, a.body.find(' ')), "load=" + main);
  EXPECT_NE(a.body.find(" invoked=" + main), std::string::npos) << a.body;
  EXPECT_EQ(a.body.find(" entry=" + main), std::string::npos) << a.body;  // the I/O thread
  EXPECT_EQ(a.mime, L"text/plain");

  // Loaded once; a module that clears FreeModule stays and counts on.
  EXPECT_EQ(Serve(PluginUrl(), L"Stay").body, "count=2");
  EXPECT_EQ(Serve(PluginUrl(L"METHODS"), L"stay").body, "count=3");
  Answer require = Serve(L"native://public//native_test_plugin.dll", L"NRequire");
  EXPECT_EQ(require.body, "window.required = 1;");
  EXPECT_EQ(require.mime, L"application/javascript");
  // Without a sub-path any other method gets the module file itself.
  EXPECT_EQ(Serve(L"native://public//native_test_plugin.dll", L"stay").mime,
            L"application/nativecode");
  EXPECT_TRUE(Loaded());
}

TEST_F(NativePlugin, UnloadsWhenFreeModuleStaysAndAKeptContextNeverReachesTheModule) {
  EXPECT_EQ(Serve(PluginUrl(), L"free").body, "count=1");
  EXPECT_FALSE(Loaded());
  EXPECT_EQ(Serve(PluginUrl(), L"free").body, "count=1");  // loaded again, counting afresh

  Answer kept = Serve(PluginUrl(), L"keep");
  ASSERT_EQ(kept.status, 200);
  EXPECT_FALSE(Loaded());
  auto context =
      reinterpret_cast<IWebContext*>(std::stoul(kept.body.substr(0, kept.body.find(','))));
  auto request =
      reinterpret_cast<IWebRequest*>(std::stoul(kept.body.substr(kept.body.find(',') + 1)));
  IWebSession* session = nullptr;
  HRESULT hr = context->GetSession(&session);
  EXPECT_EQ(hr, WEB_E_FAILED);
  EXPECT_EQ(web::TakeErrorText(hr), L"the plugin has been destoryed!");
  EXPECT_EQ(session, nullptr);
  IWebSession* common = nullptr;
  EXPECT_EQ(context->GetCommonSession(&common), S_OK);
  common->Release();
  WebBool valid = 1;
  EXPECT_EQ(request->IsValid(&valid), S_OK);
  EXPECT_EQ(valid, 0);
  web::Bstr url, sub;
  hr = request->GetUrl(url.put());
  EXPECT_EQ(web::TakeErrorText(hr), L"request is invalid!");
  EXPECT_EQ(request->GetSubPath(sub.put()), S_OK);
  EXPECT_EQ(sub.str(), L"methods");
  context->Release();
  request->Release();
}

TEST_F(NativePlugin, FailureAnswers) {
  ScratchDir dir;
  ASSERT_TRUE(testing_support::WriteFileBytes(dir / L"garbage.dll", "MZ but nothing else"));
  const std::wstring path = PluginPath();
  struct Row {
    std::wstring url, method;
    int status;
    std::wstring text;
  } rows[] = {
      {PluginUrl(), L"false", 500, L"server error: plugin [" + path + L"] load resource failed!"},
      {PluginUrl(), L"status", 418, L"teapot"},
      {PluginUrl(), L"nosuch", 404, L"unknown method nosuch"},
      {PluginUrl(), L"throw", 500,
       kCallFailed + L"plugin [" + path + L"] load resource failed:boom]"},
      // A fault inside an entry point ends only that request.
      {PluginUrl(), L"fault", 500,
       kCallFailed + L"plugin [" + path + L"] load resource failed:" +
           win::Utf8ToWide(testing_support::FaultText("NativeLoadResource")) + L"]"},
      {PluginUrl(L"fault"), L"nrequire", 500,
       kCallFailed + L"plugin [" + path + L"] load resource failed:" +
           win::Utf8ToWide(testing_support::FaultText("NativeResourceRequire")) + L"]"},
      {L"native://public//web_abi_probe.dll/methods", L"GET", 500,
       L"server error: plugin [" + testing_support::ExeDir() +
           L"web_abi_probe.dll] does not have export api: NativeLoadResource."},
      // The host program: its own module, which exports no entry point.
      {DriveUrl(testing_support::ExePath()) + L"/methods", L"GET", 500,
       L"server error: plugin [" + testing_support::ExePath() +
           L"] does not have export api: NativeLoadResource."},
      // The framework library answers with its own, empty registry.
      {L"native://public//Corvane.dll/methods", L"GET", 404, L"[methods] not found!"},
      {L"native://public//Corvane.dll", L"nrequire", 404,
       L"resource [NativeRequire.js] not found!"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.url + L" " + row.method));
    Answer a = Serve(row.url, row.method);
    EXPECT_EQ(a.status, row.status);
    EXPECT_EQ(a.statusText, row.text);
  }
  Answer garbage = Serve(DriveUrl(dir / L"garbage.dll") + L"/methods");
  EXPECT_EQ(garbage.status, 500);
  EXPECT_EQ(garbage.statusText.rfind(
                L"server error: plugin [" + dir.path() + L"garbage.dll] load failed:", 0),
            0u)
      << Narrow(garbage.statusText);
  // A module whose entry point raised keeps that request counted: it is never unloaded.
  EXPECT_EQ(Serve(PluginUrl(), L"free").status, 200);
  EXPECT_TRUE(Loaded());
}

TEST_F(NativePlugin, NestedRequestsSessionsAndTheHostsSlots) {
  EXPECT_EQ(Serve(PluginUrl(L"x"), L"nested").body, "200:nested data");
  // A nested request that keeps being redirected fails after ten redirects.
  EXPECT_EQ(Serve(PluginUrl(L"loop-start"), L"nested").body, "failed:too many redirects! loops=11");
  EXPECT_EQ(Serve(PluginUrl(), L"session").body, "v x|0");
  EXPECT_EQ(Serve(PluginUrl(), L"abi").body, "slots agree");
}
