/*
 * Drives the framework's main window and its secondary browser windows through real window
 * messages, then checks visibility, geometry, tray state and how the process ends. Tests on the
 * fixture set `services.params` and `questionAnswer` as input, and read back what was recorded in
 * `exitCodes`, `questions` and the save counters. An exit request is just recorded there, so a
 * test can go on after it; the real end of a process is observed from outside, in a child. The
 * main window is opened in two steps: `CreateFrameworkMainWindow`, then `OpenMainBrowserWindow`.
 */
#include <cstring>

#include "FrameworkWindows.h"
#include "SubBrowser.h"
#include "TestSupport.h"
#include "WindowsFixture.h"
#include "forms/Application.h"

namespace {

// The body is empty because these tests need just a non-null code address: with one the main form
// takes `RMAsAppForm` and the user context, with an empty handler it takes neither.
void __stdcall HostHandler(void*, HWND, void*, int, const char*, IAppContext*) {}
corvane::TProcWebBrowserEventEx Handler() {
  return {reinterpret_cast<void*>(&HostHandler), nullptr};
}

class MainWindowTest : public WindowsTest {};

}  // namespace

TEST_F(MainWindowTest, MainWindowOpensHiddenAndIsShownBy2039) {
  CreateFrameworkMainWindow(false);
  services.params.FormParam.iWidth = 640;
  services.params.FormParam.iHeight = 480;
  int user = 0;
  HWND h = OpenMainBrowserWindow(false, &user, Handler());
  ASSERT_TRUE(h);
  auto* form = dynamic_cast<TMainForm*>(forms::Application().MainForm());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->Handle(), h);
  EXPECT_EQ(form->RunMode(), RMAsAppForm);
  EXPECT_EQ(form->UserContext(), &user);
  RECT r;
  ::GetWindowRect(h, &r);
  // Either form of being off screen passes: a window wholly left of x = 0, or one of zero width.
  EXPECT_TRUE(r.right <= 0 || r.right - r.left == 0) << "not on screen before 2039";
  EXPECT_EQ(CallsOf(h).back(), "load:http://index/");

  EXPECT_EQ(::SendMessageW(h, wm::WM_WEB_SHOW, 1, 0), 0);
  EXPECT_TRUE(::IsWindowVisible(h));
  ::GetWindowRect(h, &r);
  EXPECT_EQ(r.right - r.left, 640);
  EXPECT_EQ(r.bottom - r.top, 480);
  const RECT work = forms::ScreenWorkArea();
  // Centred in the work area, not the whole screen: with a work area from 0 to 1920, left is (1920
  // - 640) / 2 = 640.
  EXPECT_EQ(r.left, work.left + (work.right - work.left - 640) / 2);
}

TEST_F(MainWindowTest, HandlerWithoutCodeLeavesRunModeAndUserContext) {
  CreateFrameworkMainWindow(false);
  int user = 0;
  HWND h = OpenMainBrowserWindow(false, &user, {});
  auto* form = dynamic_cast<TMainForm*>(forms::Application().MainForm());
  ASSERT_TRUE(h && form);
  EXPECT_NE(form->RunMode(), RMAsAppForm);
  EXPECT_EQ(form->UserContext(), nullptr);
}

// The DISABLED_ prefix keeps this case out of a normal run, since success here ends the process.
// It does without the fixture and installs its own `services`. The close is posted, not sent, so
// that it is handled inside the loop of `RunApplication`.
TEST(MainWindowEnd, DISABLED_ChildClosesItsMainWindow) {
  TestWindowServices services;
  SetWindowServices(&services);
  CreateFrameworkMainWindow(false);
  HWND h = OpenMainBrowserWindow(false, nullptr, Handler());
  ::PostMessageW(h, WM_CLOSE, 0, 0);
  RunApplication();
  ADD_FAILURE() << "the message loop ended instead of the process";
}

TEST(MainWindowEnd, ClosingTheApplicationsMainFormEndsTheProcessWithMinusOne) {
  const auto code = testing_support::RunTestInChild("MainWindowEnd.DISABLED_ChildClosesItsMainWindow");
  ASSERT_TRUE(code.has_value());
  // The exit code -1 read back as an unsigned DWORD.
  EXPECT_EQ(*code, 0xFFFFFFFFu);
}

TEST_F(MainWindowTest, ClosingTheMainFormSavesCookiesHidesAndEnds) {
  CreateFrameworkMainWindow(false);
  HWND h = OpenMainBrowserWindow(true, nullptr, Handler());
  ::SendMessageW(h, WM_CLOSE, 0, 0);
  EXPECT_EQ(exitCodes, std::vector<UINT>{UINT(-1)});
  EXPECT_EQ(services.cookieSaves, 1);
  EXPECT_FALSE(::IsWindowVisible(h));
}

TEST_F(MainWindowTest, CloseConfirmationCancelHidesToTrayWithOneBalloon) {
  services.params.bWhenCloseNeedAsk = true;
  services.params.iTaskbarICOMode = 3;
  questionAnswer = IDCANCEL;
  CreateFrameworkMainWindow(false);
  HWND h = OpenMainBrowserWindow(true, nullptr, Handler());
  auto* form = dynamic_cast<TfrmSubBrowser*>(forms::Application().MainForm());
  ASSERT_TRUE(form && form->TrayIcon());
  EXPECT_FALSE(form->TrayIcon()->Visible());  // mode 3: hidden until the first hide to tray
  ::SendMessageW(h, WM_CLOSE, 0, 0);
  ::SendMessageW(h, WM_CLOSE, 0, 0);
  // Both closes ask again, yet the balloon count below stays at 1: the balloon belongs to the
  // first hide only.
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0], L"您确定要退出系统吗？");
  EXPECT_TRUE(exitCodes.empty());
  EXPECT_FALSE(::IsWindowVisible(h));
  EXPECT_TRUE(form->TrayIcon()->Visible());
  EXPECT_EQ(form->TrayIcon()->BalloonCount(), 1);

  // The window survived both cancelled closes, so the same handle can be closed a third time, now
  // confirmed.
  questionAnswer = IDOK;
  ::SendMessageW(h, WM_CLOSE, 0, 0);
  EXPECT_EQ(exitCodes, std::vector<UINT>{UINT(-1)});
  EXPECT_FALSE(form->TrayIcon()->Visible());
}

TEST_F(MainWindowTest, TrayQuitEndsTheProcessAtOnce) {
  services.params.iTaskbarICOMode = 0;
  CreateFrameworkMainWindow(false);
  OpenMainBrowserWindow(true, nullptr, Handler());
  auto* form = dynamic_cast<TfrmSubBrowser*>(forms::Application().MainForm());
  ASSERT_TRUE(form && form->TrayIcon());
  EXPECT_TRUE(form->TrayIcon()->Visible());
  EXPECT_EQ(form->TrayIcon()->BalloonText(), L"欢迎使用" + forms::Application().Title());
  form->PopMenu().Click(1);
  EXPECT_EQ(exitCodes, std::vector<UINT>{UINT(-1)});
  EXPECT_EQ(services.cacheSaves, 1);
  EXPECT_FALSE(form->TrayIcon()->Visible());
}

TEST_F(MainWindowTest, CaptionButtonSets) {
  CreateFrameworkMainWindow(false);
  TOpenNewFormSet rec = EmptyOpenNewFormSet();
  rec.bNeedShow = 1;
  rec.iWidth = 400;
  rec.iHeight = 300;
  TfrmSubBrowser* form = CreateSubBrowser(Handler(), rec);
  struct Case {
    std::uint32_t set;
    bool close, max, min;
    bool minAtMaxPlace;
  } cases[] = {
      {0, true, true, true, false}, {1, false, false, false, false},
      {2, true, true, false, false}, {3, true, false, true, true},
      {4, false, true, true, false}, {5, true, false, false, false},
  };
  for (const auto& c : cases) {
    // One form serves all the cases, and the double click at the end of a round may have maximised
    // it. Without this reset the restore button and the final state check would depend on the
    // round before.
    form->SetWindowState(forms::TWindowState::wsNormal);
    // Changing the set alone is not relied on to move anything; the layout message that follows
    // applies it.
    form->MutableOpenFormSet().bHideActionButton = c.set;
    ::SendMessageW(form->Handle(), wm::WM_FRAME_LAYOUT_BUTTONS, 0, 1);
    EXPECT_EQ(form->CloseButton().Visible(), c.close) << c.set;
    EXPECT_EQ(form->MaxButton().Visible(), c.max) << c.set;
    EXPECT_FALSE(form->ResizeButton().Visible()) << c.set;
    EXPECT_EQ(form->MinButton().Visible(), c.min) << c.set;
    if (c.minAtMaxPlace) {
      EXPECT_EQ(form->MinButton().BoundsRect().left, form->MaxButton().BoundsRect().left);
    }
    // The title's double click toggles maximised only while maximise or restore is offered.
    ::SendMessageW(form->TitleLabel().Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    // Starting from normal, set 0 offers maximise and ends maximised, while set 3 hides it and the
    // form stays normal.
    EXPECT_EQ(form->WindowState() == forms::TWindowState::wsMaximized, c.max) << c.set;
  }
}

TEST_F(MainWindowTest, LastSecondaryWindowEndsTheProcessUnlessParentsOrPreRun) {
  struct Case {
    bool preRun;
    bool parent;
    bool ends;
  } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    // The rounds share the fixture, so an exit recorded in the first one would otherwise be
    // counted in the next.
    exitCodes.clear();
    services.params.bIsPreRun = c.preRun;
    CreateFrameworkMainWindow(false);
    TMainForm* main = FrameworkMainWindow();
    if (c.parent) {
      TShareMem& block = services.BrowserBlock();
      ASSERT_TRUE(block.OpenMap());
      const TProcInfo info{1234, 5678};
      // The ids must be in the shared block before the message goes out, as both its parameters
      // are 0 and carry nothing.
      std::memcpy(block.pData(), &info, sizeof info);
      EXPECT_EQ(::SendMessageW(main->Handle(), wm::WM_FRAME_REG_PARENT_PROC, 0, 0), 100);
    }
    TMainForm* a = CreateWebCorForm(nullptr, nullptr, false, "http://a/", Handler(), nullptr);
    TMainForm* b = CreateWebCorForm(nullptr, nullptr, false, "http://b/", Handler(), nullptr);
    EXPECT_EQ(main->SubFormCount(), 2);
    // Two secondary windows are open, so freeing the first leaves one and must not end the
    // process, whatever the case. Closing the second brings the count to 0, where the cases
    // differ.
    forms::Application().FreeForm(a);
    EXPECT_TRUE(exitCodes.empty());
    ::SendMessageW(b->Handle(), WM_CLOSE, 0, 0);
    forms::Application().ProcessMessages();  // freed after its close
    EXPECT_FALSE(IsLiveForm(b));
    EXPECT_EQ(main->SubFormCount(), 0);
    EXPECT_EQ(exitCodes.size(), c.ends ? 1u : 0u);
    // Drops this round's windows so that the next one creates its main window anew and again
    // counts exactly two secondary forms.
    ResetFrameworkWindows();
  }
}
