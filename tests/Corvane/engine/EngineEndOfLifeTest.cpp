// The page engine's end of life in a host process of the framework library: shut down when the
// message loop ends normally, never when a closing main window ends the process at once; the
// web-login module the library bound is detached after it on the same road.
#include <gtest/gtest.h>

#include <algorithm>

#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "corvane/CorvaneApi.h"
#include "engine/CefStandinControl.h"
#include "support/TestSupport.h"
#include "windows/WindowMessages.h"

using namespace testing_support;

namespace {

// Made by the stand-in engine when it shuts down; it outlives a process that ended without.
const wchar_t kShutdownNote[] = L"engine-shut-down";

void __stdcall HostHandler(void*, HWND, void*, int, const char*, IAppContext*) {}

template <typename F>
F Export(HMODULE m, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(m, name)));
}

// The library beside the program, started as a host starts it, with the stand-in engine.
struct HostedLibrary {
  HostedLibrary() : dll(::LoadLibraryW((ExeDir() + L"Corvane.dll").c_str())) {
    if (!dll) return;
    const auto initWebCore = Export<decltype(&InitWebCore)>(dll.get(), "InitWebCore");
    if (!initWebCore(nullptr, 0, ::GetModuleHandleW(nullptr),
                     R"({"whencloseneedask":false,"browser":{"savecookies":true}})"))
      return;
    control = FindStandinControl();
    if (control) control->SetShutdownNoteFile(ExeDir() + kShutdownNote);
  }
  win::UniqueModule dll;
  CefStandinControl* control = nullptr;
};

}  // namespace

TEST(EngineEndOfLife, DISABLED_LoopEndsNormally) {
  HostedLibrary lib;
  ASSERT_TRUE(lib.control);
  Export<decltype(&AppTerminate)>(lib.dll.get(), "AppTerminate")();
  Export<decltype(&AppRun)>(lib.dll.get(), "AppRun")();
  EXPECT_EQ(lib.control->GetShutdownCount(), 1);
  EXPECT_EQ(lib.control->GetCookieFlushCount(), 1);
  // The process ends with the engine library still loaded and the framework library unloaded.
}

TEST(EngineEndOfLife, DISABLED_MainWindowCloses) {
  HostedLibrary lib;
  ASSERT_TRUE(lib.control);
  const auto initMainForm = Export<decltype(&InitMainForm)>(lib.dll.get(), "InitMainForm");
  const HWND main =
      initMainForm(0, nullptr, {reinterpret_cast<void*>(&HostHandler), nullptr}, nullptr);
  ASSERT_TRUE(main);
  ::PostMessageW(main, windows::wm::WM_WEB_SHOW, 1, 0);
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  Export<decltype(&AppRun)>(lib.dll.get(), "AppRun")();
  ::ExitProcess(2);  // the loop ended instead of the process
}

TEST(EngineEndOfLife, EngineShutsDownAndTheWebLoginModuleIsDetachedOnlyWhenTheLoopEndsNormally) {
  struct Case {
    const char* child;
    DWORD exitCode;
    bool shutDown;
  } cases[] = {{"LoopEndsNormally", 0, true}, {"MainWindowCloses", 0xFFFFFFFFu, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.child);
    ScratchDir dir;
    ASSERT_TRUE(::CreateDirectoryW((dir / L"CefLib").c_str(), nullptr));
    ASSERT_TRUE(::CopyFileW((ExeDir() + L"standin\\libcef.dll").c_str(),
                            (dir / L"CefLib\\libcef.dll").c_str(), FALSE));
    ASSERT_TRUE(
        ::CopyFileW((ExeDir() + L"Corvane.dll").c_str(), (dir / L"Corvane.dll").c_str(), FALSE));
    ASSERT_TRUE(CopyFake(L"KQWebLogin.dll", dir / L"KQWebLogin.dll"));
    ChildOptions options;
    options.exeCopyDir = dir.path();
    EXPECT_EQ(RunTestInChild(std::string("EngineEndOfLife.DISABLED_") + c.child, options),
              c.exitCode);
    EXPECT_EQ(win::FileExists(dir / kShutdownNote), c.shutDown);
    const std::vector<std::string> webLogin = JournalLines(dir.path(), L"KQWebLogin");
    EXPECT_EQ(std::count(webLogin.begin(), webLogin.end(), "attach"), 1);
    EXPECT_EQ(std::count(webLogin.begin(), webLogin.end(), "detach"), c.shutDown ? 1 : 0);
  }
}
