/*
 * Sends window messages straight to panels, buttons, labels and a tray icon and checks the layout,
 * the events and the order in which they are raised. The control tests place their controls on a
 * fresh borderless form, which the application frees afterwards. One test makes handlers throw and
 * collects what the boundary guard logs through a sink that is installed for that test alone.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Win/BoundaryGuard.h"
#include "forms/Application.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "forms/PopupMenu.h"
#include "forms/Timer.h"
#include "forms/TrayIcon.h"

using namespace forms;

namespace {

class TPlainForm : public TForm {
 public:
  TPlainForm() : TForm(L"TPlainForm") {}
};

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = Application().CreateForm<TPlainForm>();
    // Without a border the client area equals the bounds, so the sizes expected of aligned
    // children can be worked out from SetBounds alone.
    form->SetBorderStyle(TBorderStyle::bsNone);
    form->SetBounds(0, 0, 300, 200);
  }
  void TearDown() override { Application().FreeAllForms(); }
  TForm* form = nullptr;
};

}  // namespace

TEST_F(ControlsTest, AlignedChildrenFollowTheirParentsSize) {
  TPanel head(form->Handle());
  head.SetBounds(0, 0, 10, 24);
  head.SetAlign(TAlign::alTop);
  TPanel body(form->Handle());
  body.SetAlign(TAlign::alClient);
  // Resizing the form lays its children out again: the head takes the full width of 400 and keeps
  // its height of 24, and the body gets the remaining 300 - 24 = 276.
  form->SetBounds(0, 0, 400, 300);
  EXPECT_EQ(head.Width(), 400);
  EXPECT_EQ(head.Height(), 24);
  EXPECT_EQ(body.BoundsRect().top, 24);
  EXPECT_EQ(body.Height(), 276);
  // A hidden child gives up its strip, so the body moves from 24 up to 0.
  head.SetVisible(false);
  EXPECT_EQ(body.BoundsRect().top, 0);
}

TEST_F(ControlsTest, TransparentPanelLeavesTheHitTestToTheForm) {
  TPanel panel(form->Handle());
  EXPECT_EQ(::SendMessageW(panel.Handle(), WM_NCHITTEST, 0, 0), HTCLIENT);
  panel.HitTransparent = true;
  // With this answer the system goes on to the window underneath in the same thread, which lets
  // the form handle the mouse there.
  EXPECT_EQ(::SendMessageW(panel.Handle(), WM_NCHITTEST, 0, 0), HTTRANSPARENT);
}

TEST_F(ControlsTest, ButtonClicksOnReleaseOverItAndADoubleClickIsAlsoAPress) {
  TFlatButton button(form->Handle());
  button.SetBounds(0, 0, 18, 18);
  int clicks = 0;
  button.OnClick = [&] { ++clicks; };
  ::SendMessageW(button.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessageW(button.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ::SendMessageW(button.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessageW(button.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(50, 5));  // released outside
  // The first release at 5,5 lies within the 18 by 18 button and counts; the second at x = 50 does
  // not.
  EXPECT_EQ(clicks, 1);

  // The second press of a double click: the double click, then the press (a drag may begin
  // with it); its release clicks nothing.
  TLabel label(form->Handle());
  label.SetBounds(0, 20, 40, 18);
  // All three handlers append to one string, so the comparison checks their order as well as which
  // of them ran.
  std::string heard;
  label.OnDblClick = [&] { heard += "dbl "; };
  label.OnMouseDown = [&](int x, int y) {
    heard += "down " + std::to_string(x) + "," + std::to_string(y) + " ";
  };
  label.OnClick = [&] { heard += "click "; };
  ::SendMessageW(label.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 4));
  ::SendMessageW(label.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(3, 4));
  EXPECT_EQ(heard, "dbl down 3,4 ");
}

TEST(TrayIconTest, KeepsHintIconAndBalloonAndRunsMenuItems) {
  TTrayIcon tray;
  TPopupMenu menu;
  int opened = 0;
  menu.Add(L"open", [&] { ++opened; });
  // The tray icon is given the menu's address, so the menu has to exist for as long as the icon
  // may open it.
  tray.PopupMenu = &menu;
  tray.SetHint(L"hint");
  tray.SetIcon(::LoadIconW(nullptr, IDI_APPLICATION));
  tray.SetVisible(true);
  tray.ShowBalloonHint(L"title", L"text", NIIF_INFO);
  EXPECT_EQ(tray.BalloonTitle(), L"title");
  EXPECT_EQ(tray.BalloonText(), L"text");
  EXPECT_EQ(tray.BalloonCount(), 1);
  int clicks = 0;
  tray.OnDblClick = [&] { ++clicks; };
  ::SendMessageW(tray.Handle(), TTrayIcon::kCallbackMessage, 1, WM_LBUTTONDBLCLK);
  EXPECT_EQ(clicks, 1);
  // Picks the item by its index, without a menu on screen.
  menu.Click(0);
  EXPECT_EQ(opened, 1);
}

namespace {
// Filled by CollectBoundaryLine and cleared at the start of the test that uses it.
std::vector<std::string> gBoundaryLines;
void CollectBoundaryLine(const std::string& line) { gBoundaryLines.push_back(line); }
}  // namespace

// A handler that throws from a control, the tray icon or a timer must not unwind through the
// system's message dispatch: the error, of any type, is logged as an unhandled error of the
// application and the loop goes on.
TEST_F(ControlsTest, HandlerErrorsAreReportedInsteadOfUnwindingThroughTheSystem) {
  gBoundaryLines.clear();
  win::SetBoundaryLogSink(&CollectBoundaryLine);
  // Makes a handler that throws the given text. It keeps only the pointer, which is enough for the
  // string literals passed here.
  auto fail = [](const char* what) { return [what] { throw std::runtime_error(what); }; };

  TFlatButton button(form->Handle());
  button.SetBounds(0, 0, 18, 18);
  button.OnClick = fail("click");
  ::SendMessageW(button.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessageW(button.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  TLabel label(form->Handle());
  label.OnDblClick = fail("label");
  ::SendMessageW(label.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
  TTrayIcon tray;
  tray.OnClick = fail("tray");
  ::SendMessageW(tray.Handle(), TTrayIcon::kCallbackMessage, 1, WM_LBUTTONUP);
  // A thrown int carries no text, so it is logged as "unknown exception".
  tray.OnDblClick = [] { throw 42; };  // not a std::exception
  ::SendMessageW(tray.Handle(), TTrayIcon::kCallbackMessage, 1, WM_LBUTTONDBLCLK);
  TTimer timer;
  timer.OnTimer = [&] {
    // Has to come before the throw, which skips the rest of the handler: a timer left enabled
    // would keep the loop below running for ever.
    timer.SetEnabled(false);
    throw std::runtime_error("timer");
  };
  timer.SetInterval(10);
  timer.SetEnabled(true);
  while (timer.Enabled()) Application().ProcessMessagesFor(20);
  // The sink is taken out before the comparison, so later tests do not write into this list.
  win::SetBoundaryLogSink(nullptr);

  // One line for each failing handler, in the order they were triggered; the later lines also show
  // that the earlier errors stopped nothing.
  EXPECT_EQ(gBoundaryLines, (std::vector<std::string>{"Error:click", "Error:label", "Error:tray",
                                                      "Error:unknown exception", "Error:timer"}));
}

TEST(WorkAreaTest, LiesWithinTheScreen) {
  const RECT r = ScreenWorkArea();
  EXPECT_GT(r.right - r.left, 0);
  // SM_CXSCREEN is the width of the primary screen, whose left edge is at 0.
  EXPECT_LE(r.right, ::GetSystemMetrics(SM_CXSCREEN));
}
