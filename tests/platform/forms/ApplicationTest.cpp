/*
 * Drives the one global Application object with real windows and queued messages, then checks the
 * hooks that stand before message boxes and the ending of the process. The tests on the fixture
 * share that object, so whatever they create or register on it has to be undone before the next
 * one. The hook tests need no form and install scoped handlers, except for the last, which lets a
 * child process really end and reads its exit code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/Application.h"
#include "forms/Form.h"
#include "forms/Seams.h"
#include "forms/Timer.h"
#include "support/TestSupport.h"

using namespace forms;

namespace {

class TPlainForm : public TForm {
 public:
  TPlainForm() : TForm(L"TPlainForm") {}
};

class ApplicationTest : public ::testing::Test {
 protected:
  // The application owns the forms the tests create, and it outlives each test.
  void TearDown() override { Application().FreeAllForms(); }
};

}  // namespace

TEST_F(ApplicationTest, AdoptsTheHostWindowAndSetsItsIconAndTitle) {
  HWND host = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                nullptr, nullptr);
  Application().Initialize(host);
  EXPECT_EQ(Application().Handle(), host);
  HICON icon = ::LoadIconW(nullptr, IDI_INFORMATION);
  Application().SetIcon(icon);
  EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(host, WM_GETICON, ICON_BIG, 0)), icon);
  EXPECT_EQ(reinterpret_cast<HICON>(::GetClassLongPtrW(host, GCLP_HICON)), icon);
  Application().SetTitle(L"");
  // Starts as "x", so a read that left the buffer untouched would not pass for an empty title.
  wchar_t title[16] = L"x";
  ::GetWindowTextW(host, title, 16);
  EXPECT_STREQ(title, L"");
}

TEST_F(ApplicationTest, RunEndsWhenTheMainFormClosesAndMayLeaveItHidden) {
  auto* main = Application().CreateForm<TPlainForm>();
  Application().SetMainForm(main);
  // The close request below is posted, not sent: it waits in the queue until Run takes it, so the
  // loop is already running when the main form closes.
  Application().ShowMainForm = false;
  ::PostMessageW(main->Handle(), WM_CLOSE, 0, 0);
  Application().Run();
  EXPECT_TRUE(Application().Terminated());
  EXPECT_FALSE(main->Visible());
}

TEST_F(ApplicationTest, ProcessMessagesForHandlesTimersMeanwhile) {
  TTimer timer;
  int ticks = 0;
  timer.OnTimer = [&] {
    ++ticks;
    // Stopping inside the first tick keeps the count at exactly 1, even though a 20 ms slice has
    // room for two 10 ms ticks.
    timer.SetEnabled(false);
  };
  timer.SetInterval(10);
  timer.SetEnabled(true);
  while (ticks == 0) Application().ProcessMessagesFor(20);
  EXPECT_EQ(ticks, 1);
}

TEST_F(ApplicationTest, MinimizeAndRestoreNotifyOnceEach) {
  auto* main = Application().CreateForm<TPlainForm>();
  Application().SetMainForm(main);
  main->Show();
  int minimized = 0, restored = 0;
  // The handlers capture locals of this test, so the returned ids are used at the end to remove
  // them from the longer-lived application.
  const int a = Application().OnMinimize.Add([&] { ++minimized; });
  const int b = Application().OnRestore.Add([&] { ++restored; });
  Application().Minimize();
  // The window is already minimised; this second call must not raise the event again.
  Application().Minimize();
  EXPECT_TRUE(::IsIconic(main->Handle()));
  Application().Restore();
  EXPECT_FALSE(::IsIconic(main->Handle()));
  EXPECT_EQ(minimized, 1);
  EXPECT_EQ(restored, 1);
  Application().OnMinimize.Remove(a);
  Application().OnRestore.Remove(b);
}

TEST(SeamsTest, MessageBoxesAreTopmostAndAnsweredByTheHandler) {
  UINT seenFlags = 0;
  ScopedMessageBoxHandler handler([&](HWND, const std::wstring& text, const std::wstring&, UINT f) {
    seenFlags = f;
    // The answer depends on the text, so IDCANCEL below also proves that the text reached the
    // handler.
    return text == L"q" ? IDCANCEL : IDOK;
  });
  EXPECT_EQ(MessageBoxTopmost(nullptr, L"q", L"t", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(seenFlags, UINT(MB_OKCANCEL | MB_TOPMOST));
}

TEST(SeamsTest, EndProcessGoesThroughTheHandler) {
  UINT code = 0;
  {
    // The handler is in place for this block only; with it, EndProcessNow returns and the test
    // goes on.
    ScopedEndProcessHandler handler([&](UINT c) { code = c; });
    EndProcessNow(UINT(-1));
  }
  EXPECT_EQ(code, UINT(-1));
}

TEST(SeamsTest, DISABLED_ChildEndsItself) {
  // The DISABLED_ prefix keeps this out of normal runs, where it would end the test program
  // itself. The failure is reached only if the call returns.
  EndProcessNow(UINT(-1));
  ADD_FAILURE() << "still running";
}

TEST(SeamsTest, EndProcessWithoutHandlerEndsTheProcess) {
  const auto code = testing_support::RunTestInChild("SeamsTest.DISABLED_ChildEndsItself");
  ASSERT_TRUE(code.has_value());
  // UINT(-1) as an exit code is 0xFFFFFFFF.
  EXPECT_EQ(*code, 0xFFFFFFFFu);
}
