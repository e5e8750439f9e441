// The message-pump hook that the frame object's start-up installs for the plug-in context.
#include <gtest/gtest.h>
#include <windows.h>

#include "shell/Quillon.h"
#include "windows/ShellWindows.h"

TEST(MessagePumpHook, StartUpInstallsAPumpThatHandlesPostedMessages) {
  shell::TQuillon q;  // no engine: the start-up takes the other core and does nothing else
  q.SetEngine(&shell::NoEngineStartup());
  q.SetWindows(&windows::FrameworkShellWindows());
  EXPECT_FALSE(q.ProcessMessageHook());
  ASSERT_TRUE(q.initsystem());
  ASSERT_TRUE(q.ProcessMessageHook());

  // A posted WM_CLOSE destroys the window once it is handled.
  const HWND window =
      ::CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_TRUE(window);
  ASSERT_TRUE(::PostMessageW(window, WM_CLOSE, 0, 0));
  q.ProcessMessageHook()();
  EXPECT_FALSE(::IsWindow(window));
}
