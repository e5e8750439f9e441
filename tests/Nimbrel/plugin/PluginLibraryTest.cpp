// The plug-in library itself, loaded from beside the test and driven through its two exports by
// the test host: the registry's cases, the client script, the day log, COM for the main thread.
#include <gtest/gtest.h>

#include <windows.h>

#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "pluginhost/TestHost.h"
#include "support/TestSupport.h"

using namespace pluginhost;
using testing_support::ExeDir;

namespace {

// Uses local time in the form 2024-03-05, because the name of the day log is built from it; the 10
// characters and the terminator fit the buffer of 16.
std::wstring Today() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  wchar_t date[16];
  swprintf(date, 16, L"%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
  return date;
}

// The folder must end with a backslash, as the text from ExeDir does, because "Temp" is appended
// directly.
std::string NimbrelLog(const std::wstring& folder) {
  return testing_support::ReadFileBytes(folder + L"Temp\\Quillon_Nimbrel[" + Today() + L"].log");
}

class PluginLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    module = ::LoadLibraryExW((ExeDir() + L"Nimbrel.dll").c_str(), nullptr,
                              LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    exports = ExportsOf(module);
    // Both exports are required here, so the tests can call either without checking again.
    ASSERT_TRUE(exports.load && exports.require);
  }
  void TearDown() override {
    if (module) ::FreeLibrary(module);
  }
  // Takes the sub-path before the method, the reverse of the order in Serve; both are wide
  // strings, so a mix-up would compile.
  Answer Call(const std::wstring& subPath, const std::wstring& method,
              std::vector<std::pair<std::wstring, std::wstring>> headers = {}) {
    return Serve(exports, context.Get(), method, subPath, std::move(headers));
  }
  HMODULE module = nullptr;
  PluginExports exports;
  MainThreadHop hop;
  ComRef<TestContext> context = win::MakeComObject<TestContext>(&hop, nullptr);
};

}  // namespace

TEST_F(PluginLibrary, TheRegistryAnswersEveryCaseAndNeverLetsTheModuleBeFreed) {
  // The process id makes the name differ between runs. The day log may already hold lines from
  // earlier runs of the day, and a fixed name could be found in one of those.
  const std::wstring unknown = L"nosuch" + std::to_wstring(::GetCurrentProcessId());
  struct Case {
    std::wstring subPath, method;
    std::vector<std::pair<std::wstring, std::wstring>> headers;
    WebBool result;
    int status;
    std::wstring statusText;
    std::string body;
  };
  // The order matters: the first case switches debug mode on, and the next two read it back, since
  // the setting lasts between requests. An unknown class and an unknown method both return 0 with
  // 404, but a failing handler returns 1 with 500.
  const Case cases[] = {
      {L"methods", L"SetDebugMode", {{L"mode", L"true"}}, 1, 200, L"OK", ""},
      {L"methods", L"GetDebugMode", {}, 1, 200, L"OK", "true"},
      {L"METHODS", L"getdebugmode", {}, 1, 200, L"OK", "true"},  // both without regard to case
      {unknown, L"GetDebugMode", {}, 0, 404, L"[" + unknown + L"] not found!", ""},
      {L"methods", L"NoSuch", {}, 0, 404, L"[methods] not found [NoSuch] method!", ""},
      {L"methods",
       L"HttpConfig",
       {{L"config", L"123"}},
       1,
       500,
       L"server error: [HttpConfig]<TJsonValue>value type error: jvInteger to jvObject",
       ""},
  };
  for (const Case& c : cases) {
    const Answer a = Call(c.subPath, c.method, c.headers);
    EXPECT_EQ(a.result, c.result) << c.method;
    EXPECT_EQ(a.status, c.status) << c.method;
    EXPECT_EQ(a.statusText, c.statusText) << c.method;
    EXPECT_EQ(a.body, c.body) << c.method;
    EXPECT_EQ(a.freeModule, 0) << "FreeModule is cleared for " << c.method;
  }
  const std::string log = NimbrelLog(ExeDir());
  // Narrowing the name character by character is correct because it holds just ASCII letters and
  // digits.
  EXPECT_NE(log.find("NativeLoadResource In = GetDebugMode Request.SubPath = " +
                     std::string(unknown.begin(), unknown.end())),
            std::string::npos);
  EXPECT_NE(log.find("MainInvoke in LInfo.Async = 0"), std::string::npos);
}

TEST_F(PluginLibrary, TheClientScriptComesWithTheFirstUrlPlaceholderReplaced) {
  const std::wstring url = L"native://public//Nimbrel.dll";
  const Answer a = Serve(exports, context.Get(), L"NRequire", L"", {}, url);
  EXPECT_EQ(a.result, 1);
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.mimeType, L"application/javascript");
  // With a start position of 0, rfind can match at the very beginning alone, so this tests how the
  // script starts without searching the rest.
  EXPECT_EQ(a.body.rfind("(function (url) {", 0), 0u);
  EXPECT_NE(a.body.find("})('native://public//Nimbrel.dll')"), std::string::npos);
  EXPECT_EQ(a.body.find("%url%"), std::string::npos);
  // The unsigned type keeps bytes from 0x80 up from turning negative and passing the comparison.
  // ASSERT stops at the first bad byte instead of reporting each one.
  for (unsigned char c : a.body) ASSERT_LT(c, 0x80) << "the script is plain ASCII";
}

TEST_F(PluginLibrary, TheFirstHandlerEntersComForTheMainThread) {
  // A request has to run first, because the entry into COM comes with the first handler and not
  // with loading the library.
  ASSERT_EQ(Call(L"methods", L"GetDebugMode").status, 200);
  // This thread never entered COM itself: the plug-in did, for the thread that loaded it.
  const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // S_FALSE means that COM was already initialised on this thread in the same apartment model;
  // S_OK would mean that nobody had entered it before this call.
  EXPECT_EQ(hr, S_FALSE);
  // S_FALSE counts as success and needs its own matching CoUninitialize, which leaves the
  // plug-in's entry in place.
  if (SUCCEEDED(hr)) ::CoUninitialize();
}

TEST(PluginLibraryCopy, WithoutATempFolderRequestsWorkAndNoLogIsWritten) {
  // The copy at another path is loaded as a separate module with its own state and its own folder
  // for the log. The module must be freed before this object goes out of scope, since Windows does
  // not delete a library file that is loaded.
  testing_support::ScratchDir dir;
  ASSERT_TRUE(
      ::CopyFileW((ExeDir() + L"Nimbrel.dll").c_str(), (dir / L"Nimbrel.dll").c_str(), FALSE));
  HMODULE module =
      ::LoadLibraryExW((dir / L"Nimbrel.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(module, nullptr);
  ::RemoveDirectoryW((dir / L"Temp").c_str());
  // Makes sure the folder is missing before the request; otherwise the last check could not tell
  // who had created it.
  ASSERT_FALSE(win::FolderExists(dir / L"Temp"));
  MainThreadHop hop;
  auto context = win::MakeComObject<TestContext>(&hop, nullptr);
  const Answer a = Serve(ExportsOf(module), context.Get(), L"GetDebugMode", L"methods");
  EXPECT_EQ(a.status, 200);
  // The fresh copy starts with debug mode off, whatever the tests on the other library have set.
  EXPECT_EQ(a.body, "false");
  EXPECT_FALSE(win::FolderExists(dir / L"Temp")) << "the plug-in's day log makes no folder";
  ::FreeLibrary(module);
}
