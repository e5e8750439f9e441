// Host-window commands on real (hidden) windows: the target window and the posted commands.
#include <gtest/gtest.h>

#include <windows.h>

#include "ops/WindowMethod.h"

using namespace nimbrel::ops;

namespace {

// Makes real windows that are never shown and checks what the window commands do to them. Commands
// are posted, not carried out at once, so the tests take the messages from the queue and look at
// their parameters, while moves act directly and are read back from the window's box. This helper
// may be called again with the same class name: the second registration fails, and the window is
// made from the class already there.
HWND Make(const wchar_t* className, DWORD style, HWND parent, RECT r = {10, 20, 210, 120}) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  ::RegisterClassW(&wc);
  return ::CreateWindowExW(0, className, L"", style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent, nullptr, wc.hInstance, nullptr);
}

// Takes the first queued message of `window` (without dispatching it, since a caption message
// would start a modal drag).
bool TakePosted(HWND window, UINT message, WPARAM& wParam) {
  // Does not wait: with no such message queued it answers false at once and leaves wParam alone.
  MSG msg;
  if (!::PeekMessageW(&msg, window, message, message, PM_REMOVE)) return false;
  wParam = msg.wParam;
  return true;
}

}  // namespace

TEST(WindowCommands, TheTargetIsTheTopLevelWindowBelowTheApplication) {
  HWND app = Make(L"TApplication", WS_POPUP, nullptr);
  HWND form = Make(L"TestForm", WS_POPUP, app);  // owned by the application window
  HWND browser = Make(L"TestBrowser", WS_CHILD, form);
  // The form's owner is the application window, but the climb stops below it, so the form is the
  // target.
  EXPECT_EQ(TargetWindowOf(browser), form);
  EXPECT_EQ(TargetWindowOf(form), form);

  // Embedded as a child of another program's window: the outermost ancestor.
  HWND outer = Make(L"OtherProgram", WS_POPUP, nullptr);
  HWND middle = Make(L"TestForm", WS_CHILD, outer);
  HWND inner = Make(L"TestBrowser", WS_CHILD, middle);
  EXPECT_EQ(TargetWindowOf(inner), outer);
  // Inner windows go first, because destroying a window also destroys its children and the windows
  // it owns.
  for (HWND w : {inner, middle, outer, browser, form, app}) ::DestroyWindow(w);
}

TEST(WindowCommands, CommandsArePostedAndDragsRefusedWhileMaximised) {
  HWND window = Make(L"TestForm", WS_POPUP, nullptr);
  TWindowMethod method;
  method.SetHandle(window);
  WPARAM wParam = 0;

  // Command names are accepted in any case, here "MAX" and then "close".
  EXPECT_TRUE(method.Command(L"MAX"));
  ASSERT_TRUE(TakePosted(window, WM_SYSCOMMAND, wParam));
  EXPECT_EQ(wParam, WPARAM(SC_MAXIMIZE));
  EXPECT_TRUE(method.Command(L"close"));
  ASSERT_TRUE(TakePosted(window, WM_SYSCOMMAND, wParam));
  EXPECT_EQ(wParam, WPARAM(SC_CLOSE));

  EXPECT_TRUE(method.Command(L"HitBottomRight"));
  // Sizing works as if the mouse were pressed on the border: the message carries the hit-test code
  // of the corner.
  ASSERT_TRUE(TakePosted(window, WM_NCLBUTTONDOWN, wParam));
  EXPECT_EQ(wParam, WPARAM(HTBOTTOMRIGHT));

  ::SetWindowLongW(window, GWL_STYLE, ::GetWindowLongW(window, GWL_STYLE) | WS_MAXIMIZE);
  // The style bit was set directly, since the maximise command above was only taken from the queue
  // and never carried out.
  EXPECT_TRUE(method.IsZoomed());
  EXPECT_FALSE(method.Command(L"caption"));
  EXPECT_FALSE(TakePosted(window, WM_NCLBUTTONDOWN, wParam)) << "no drag while maximised";
  EXPECT_FALSE(method.Command(L"minimise"));
  ::DestroyWindow(window);
}

TEST(WindowCommands, MoveKeepsAZeroSizeAndTheBoxDescribesTheWindow) {
  HWND window = Make(L"TestForm", WS_POPUP, nullptr);
  TWindowMethod method;
  method.SetHandle(window);
  EXPECT_TRUE(method.Move(50, 60, 0, 0));
  // The window was made 200 wide and 100 high, and zeros leave that alone: 50 + 200 gives right
  // 250, 60 + 100 gives bottom 160.
  EXPECT_EQ(method.Box(),
            L"{\"top\":60,\"bottom\":160,\"left\":50,\"right\":250,\"width\":200,\"height\":100}");
  // A zero means "keep" for each size on its own, so the width changes and the height stays 100.
  // For the position, zero is a real coordinate.
  EXPECT_TRUE(method.Move(0, 0, 300, 0));
  EXPECT_EQ(method.Box(),
            L"{\"top\":0,\"bottom\":100,\"left\":0,\"right\":300,\"width\":300,\"height\":100}");
  EXPECT_FALSE(method.IsIconic());
  ::DestroyWindow(window);
}
