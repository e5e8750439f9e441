// The plug-in library behind the framework's own `native` scheme: the registry's cases, typed
// answers, the client script, the hand-off to the main thread, and the module staying loaded
// until the scheme shuts down.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Corvane/native/SchemeFixture.h"
#include "native/MainThreadWnd.h"
#include "native/WebNativeScheme.h"
#include "support/TestSupport.h"

using namespace scheme_test;

namespace {

std::wstring MethodsUrl(const std::wstring& subPath = L"methods") {
  return L"native://public//Nimbrel.dll/" + subPath;
}

class RealScheme : public ::testing::Test {
 protected:
  void SetUp() override { native::MakeMainThreadWindow(); }
  void TearDown() override {
    native::ShutdownNativeScheme();
    native::FreeMainThreadWindow();
  }
  // Serves on a thread of its own, the engine's I/O thread, while this (main) thread handles
  // what is handed to it.
  Answer ServeFromIoThread(const std::wstring& url, const std::wstring& method,
                           const std::multimap<std::wstring, std::wstring>& headers = {}) {
    Answer answer;
    std::atomic<bool> done{false};
    std::thread io([&] {
      answer = Serve(url, method, headers);
      done = true;
    });
    const ULONGLONG end = ::GetTickCount64() + 15000;
    while (!done && ::GetTickCount64() < end) {
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    io.join();
    return answer;
  }
  static bool Loaded() {
    return ::GetModuleHandleW((testing_support::ExeDir() + L"Nimbrel.dll").c_str());
  }
};

}  // namespace

TEST_F(RealScheme, TheRegistryAnswersEveryCaseAndTheModuleStays) {
  struct Case {
    std::wstring url, method;
    std::multimap<std::wstring, std::wstring> headers;
    int status;
    std::wstring statusText, mime;
    std::string body;
  };
  const Case cases[] = {
      {MethodsUrl(),
       L"SetAreaCode",
       {{L"value", L"44"}},
       200,
       L"OK",
       L"application/nativecode",
       ""},
      {MethodsUrl(L"METHODS"), L"getareacode", {}, 200, L"OK", L"text/plain", "440000"},
      {MethodsUrl(), L"GetDebugMode", {}, 200, L"OK", L"application/boolean", "false"},
      {MethodsUrl(),
       L"GetMemStore",
       {{L"path", L"x"}},
       200,
       L"OK",
       L"application/json",
       "{ \"type\": \"undefined\" }"},
      {MethodsUrl(L"other"),
       L"GetDebugMode",
       {},
       404,
       L"[other] not found!",
       L"application/nativecode",
       ""},
      {MethodsUrl(),
       L"NoSuch",
       {},
       404,
       L"[methods] not found [NoSuch] method!",
       L"application/nativecode",
       ""},
      {MethodsUrl(),
       L"HttpConfig",
       {{L"config", L"123"}},
       500,
       L"server error: [HttpConfig]<TJsonValue>value type error: jvInteger to jvObject",
       L"application/nativecode",
       ""},
  };
  for (const Case& c : cases) {
    const Answer a = ServeFromIoThread(c.url, c.method, c.headers);
    EXPECT_EQ(a.status, c.status) << Narrow(c.method);
    EXPECT_EQ(a.statusText, c.statusText) << Narrow(c.method);
    EXPECT_EQ(a.mime, c.mime) << Narrow(c.method);
    EXPECT_EQ(a.body, c.body) << Narrow(c.method);
    EXPECT_TRUE(Loaded()) << "FreeModule cleared: the plug-in stays after " << Narrow(c.method);
  }
  // The handlers ran on this thread, the one that loaded the plug-in: it entered COM for it.
  const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  EXPECT_EQ(hr, S_FALSE);
  if (SUCCEEDED(hr)) ::CoUninitialize();

  const Answer client = Serve(L"native://public//Nimbrel.dll", L"nrequire");
  EXPECT_EQ(client.status, 200);
  EXPECT_EQ(client.mime, L"application/javascript");
  EXPECT_NE(client.body.find("})('native://public//Nimbrel.dll')"), std::string::npos);

  native::ShutdownNativeScheme();  // unloads the plug-in on this thread
  EXPECT_FALSE(Loaded());
}
