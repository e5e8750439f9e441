// The library's window exports as a host program calls them, in a process of their own.
#include <gtest/gtest.h>

#include "Win/Handle.h"
#include "corvane/CorvaneApi.h"
#include "support/TestSupport.h"
#include "windows/WindowMessages.h"

namespace {

// Does nothing; the exports need a handler record whose code pointer is set.
void __stdcall HostHandler(void*, HWND, void*, int, const char*, IAppContext*) {}

// The callers take F from the header's declaration with decltype, which needs no link to the
// library: each call goes through the module loaded at run time. A name the module does not export
// gives null.
template <typename F>
F Export(HMODULE m, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(m, name)));
}

}  // namespace

// Success here is not a normal return: closing the main window must end the process from inside
// the library, and the parent test checks the exit code.
TEST(WindowExports, DISABLED_ChildRunsTheLibrarysWindows) {
  win::UniqueModule dll(::LoadLibraryW((testing_support::ExeDir() + L"Corvane.dll").c_str()));
  ASSERT_TRUE(dll);
  const auto initWebCore = Export<decltype(&InitWebCore)>(dll.get(), "InitWebCore");
  const auto getMainHandle = Export<decltype(&GetMainHandle)>(dll.get(), "GetMainHandle");
  const auto initMainForm = Export<decltype(&InitMainForm)>(dll.get(), "InitMainForm");
  const auto getWebCoreForm = Export<decltype(&GetWebCoreForm)>(dll.get(), "GetWebCoreForm");
  const auto appRun = Export<decltype(&AppRun)>(dll.get(), "AppRun");
  // Before InitWebCore there is no framework main window, so the handle is null.
  ASSERT_EQ(getMainHandle(), nullptr);
  // The configuration turns the close question off, so the WM_CLOSE posted below needs no answer
  // from a user.
  ASSERT_NE(initWebCore(nullptr, 0, ::GetModuleHandleW(nullptr),
                        R"({"indexpage":"http://index/","whencloseneedask":false})"),
            0);
  const HWND frameworkMain = getMainHandle();
  ASSERT_TRUE(frameworkMain);
  wchar_t cls[32] = {};
  ::GetClassNameW(frameworkMain, cls, 32);
  EXPECT_STREQ(cls, L"TMainForm");
  const corvane::TProcWebBrowserEventEx handler{reinterpret_cast<void*>(&HostHandler), nullptr};
  const HWND main = initMainForm(0, nullptr, handler, nullptr);
  ASSERT_TRUE(main);
  ::GetClassNameW(main, cls, 32);
  EXPECT_STREQ(cls, L"TfrmSubBrowser");
  EXPECT_EQ(::SendMessageW(main, windows::wm::WM_FRAME_PING, 0, 0), 100);
  // This second browser window is still open when the main window closes; the process must end all
  // the same.
  const HWND other = getWebCoreForm(nullptr, nullptr, 0, "http://other/", handler, nullptr);
  EXPECT_TRUE(other && other != main);
  // Failures must be reported before the loop starts: afterwards the library ends the process with
  // its own code, and the test results would be lost.
  if (::testing::Test::HasFailure()) ::ExitProcess(1);
  ::PostMessageW(main, windows::wm::WM_WEB_SHOW, 1, 0);
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  appRun();
  ::ExitProcess(2);  // the loop ended instead of the process
}

TEST(WindowExports, TheHostsMainWindowClosingEndsTheProcessWithMinusOne) {
  const auto code =
      testing_support::RunTestInChild("WindowExports.DISABLED_ChildRunsTheLibrarysWindows");
  ASSERT_TRUE(code.has_value());
  // The exit code is unsigned, so -1 reads as 0xFFFFFFFF. The child's own exits, 1 for a failed
  // check and 2 for a returned loop, do not match it.
  EXPECT_EQ(*code, 0xFFFFFFFFu);
}

// Finds a class registered by the given module. The structure's size must be filled in before the
// call, or Windows rejects it.
bool ClassExists(HINSTANCE instance, const wchar_t* name) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  return ::GetClassInfoExW(instance, name, &wc) != FALSE;
}

TEST(WindowExports, DISABLED_ChildUnloadsTheLibraryWithOpenWindows) {
  const wchar_t* const classes[] = {L"TApplication", L"TMainForm", L"TfrmSubBrowser"};
  // Declared outside the block because it is needed after the unload, when it serves only as a key
  // for the class lookup.
  HINSTANCE libraryInstance = nullptr;
  {
    // Leaving the block unloads the library while its windows are still open, which is the
    // situation under test.
    win::UniqueModule dll(::LoadLibraryW((testing_support::ExeDir() + L"Corvane.dll").c_str()));
    ASSERT_TRUE(dll);
    libraryInstance = dll.get();
    const auto initWebCore = Export<decltype(&InitWebCore)>(dll.get(), "InitWebCore");
    const auto initMainForm = Export<decltype(&InitMainForm)>(dll.get(), "InitMainForm");
    ASSERT_NE(initWebCore(nullptr, 1, ::GetModuleHandleW(nullptr), "{}"), 0);
    const corvane::TProcWebBrowserEventEx handler{reinterpret_cast<void*>(&HostHandler), nullptr};
    ASSERT_TRUE(initMainForm(1, nullptr, handler, nullptr));
    // The library's window classes belong to the library, not to the host program.
    for (const wchar_t* name : classes) {
      EXPECT_TRUE(ClassExists(libraryInstance, name)) << name;
      EXPECT_FALSE(ClassExists(::GetModuleHandleW(nullptr), name)) << name;
    }
  }
  // The library's windows and window classes went with it; nothing of it runs when this
  // thread's windows go.
  for (const wchar_t* name : classes) EXPECT_FALSE(ClassExists(libraryInstance, name)) << name;
  // Messages still queued for this thread are dispatched after the unload. A window procedure left
  // behind in the library would now run unmapped code, and the child would crash instead of
  // exiting with 0.
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  ::ExitProcess(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(WindowExports, UnloadingTheLibraryWithOpenWindowsEndsCleanly) {
  // A crash in the child shows as an exit code other than 0, as does a failed check.
  const auto code = testing_support::RunTestInChild(
      "WindowExports.DISABLED_ChildUnloadsTheLibraryWithOpenWindows");
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0u);
}

// Started without the host's application window (InitWebCore(0, ...)), the library's own
// application window still takes the configured application icon, which the tray shows too; the
// tray's blink icon is a resource of the library.
TEST(WindowExports, DISABLED_ChildStartsWithoutAnApplicationWindow) {
  win::UniqueModule dll(::LoadLibraryW((testing_support::ExeDir() + L"Corvane.dll").c_str()));
  ASSERT_TRUE(dll);
  const auto initWebCore = Export<decltype(&InitWebCore)>(dll.get(), "InitWebCore");
  const auto getMainHandle = Export<decltype(&GetMainHandle)>(dll.get(), "GetMainHandle");
  ASSERT_NE(initWebCore(nullptr, 0, ::GetModuleHandleW(nullptr), R"({"appicon":"test-app.ico"})"),
            0);
  // The application window is the owner of the framework main window, so it can be reached without
  // an export of its own.
  const HWND app = ::GetWindow(getMainHandle(), GW_OWNER);
  ASSERT_TRUE(app);
  EXPECT_NE(::SendMessageW(app, WM_GETICON, ICON_BIG, 0), 0);
  // The icon is looked up in the library's module, not in the test program.
  EXPECT_TRUE(::LoadImageW(dll.get(), L"emptyico", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  ::ExitProcess(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(WindowExports, TheConfiguredIconReachesTheLibrarysOwnApplicationWindow) {
  // Compares the optional directly: a child that gave no exit code is unequal to 0 and fails as
  // well.
  EXPECT_EQ(testing_support::RunTestInChild(
                "WindowExports.DISABLED_ChildStartsWithoutAnApplicationWindow"),
            0u);
}
