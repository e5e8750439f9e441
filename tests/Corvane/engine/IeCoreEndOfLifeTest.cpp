// The Internet Explorer core in a host process of the framework library (no engine beside the
// program, so the library falls back to it): the main window's WebBrowser control ends with the
// library, and with the process, while its window is still open.
#include <gtest/gtest.h>

#include "Win/Handle.h"
#include "Win/MessagePump.h"
#include "corvane/CorvaneApi.h"
#include "support/TestSupport.h"

using namespace testing_support;

namespace {

void __stdcall HostHandler(void*, HWND, void*, int, const char*, IAppContext*) {}

template <typename F>
F Export(HMODULE m, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(m, name)));
}

// Starts the library beside the program and shows its main window; the window's control.
HWND ShowMainWindow(HMODULE dll) {
  const auto initWebCore = Export<decltype(&InitWebCore)>(dll, "InitWebCore");
  const auto initMainForm = Export<decltype(&InitMainForm)>(dll, "InitMainForm");
  if (!initWebCore || !initMainForm ||
      !initWebCore(nullptr, 0, ::GetModuleHandleW(nullptr), R"({"whencloseneedask":false})"))
    return nullptr;
  const HWND main =
      initMainForm(1, nullptr, {reinterpret_cast<void*>(&HostHandler), nullptr}, nullptr);
  if (!main) return nullptr;
  HWND control = nullptr;
  win::PumpUntil(
      [&] {
        control = FindDescendantOfClass(main, L"Shell Embedding");
        return control != nullptr;
      },
      15000);  // a hang guard, not a timing check
  return control;
}

}  // namespace

TEST(IeCoreEndOfLife, DISABLED_LibraryFreedWithItsWindowOpen) {
  win::UniqueModule dll(::LoadLibraryW((ExeDir() + L"Corvane.dll").c_str()));
  ASSERT_TRUE(dll);
  ASSERT_TRUE(ShowMainWindow(dll.get()));
  dll.reset();
  // Whatever the control still had under way must not call into the library it was made by.
  win::PumpUntil([] { return false; }, 1000);
}

TEST(IeCoreEndOfLife, DISABLED_ProcessEndsWithItsWindowOpen) {
  win::UniqueModule dll(::LoadLibraryW((ExeDir() + L"Corvane.dll").c_str()));
  ASSERT_TRUE(dll);
  ASSERT_TRUE(ShowMainWindow(dll.get()));
  ::ExitProcess(7);  // the library's windows and controls end on the process's way out
}

TEST(IeCoreEndOfLife, TheControlEndsWithTheLibraryAndWithTheProcess) {
  struct Case {
    const char* child;
    DWORD exitCode;
  } cases[] = {{"LibraryFreedWithItsWindowOpen", 0}, {"ProcessEndsWithItsWindowOpen", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.child);
    ScratchDir dir;
    ASSERT_TRUE(
        ::CopyFileW((ExeDir() + L"Corvane.dll").c_str(), (dir / L"Corvane.dll").c_str(), FALSE));
    ChildOptions options;
    options.exeCopyDir = dir.path();
    EXPECT_EQ(RunTestInChild(std::string("IeCoreEndOfLife.DISABLED_") + c.child, options),
              c.exitCode);
  }
}
