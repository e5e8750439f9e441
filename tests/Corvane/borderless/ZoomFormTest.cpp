// The border-less resize and move component under Wine (Xvfb), driven by real mouse input
// (SendInput): drags of every edge and corner resize the form through its control, outward and
// inward, within the minimum size; a move drags the form; every drag lets go of the mouse
// capture and hides its frame; a move request is refused for 600 ms after resizing was switched
// off; the control gets its own mouse events back, and a control freed first is left alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "borderless/ZoomForm.h"
#include "forms/Application.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "support/RealInput.h"

using borderless::TZoomForm;
using testing_support::LeftButtonHeld;
using testing_support::MouseTo;
using testing_support::PumpUntil;

namespace {

class PlainForm : public forms::TForm {
 public:
  PlainForm() : TForm(L"ZoomTestForm") { SetBorderStyle(forms::TBorderStyle::bsNone); }
};

constexpr RECT kStart{200, 150, 500, 350};  // 300 x 200

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECT Rect(HWND h) {
  RECT r{};
  ::GetWindowRect(h, &r);
  return r;
}

POINT ScreenOf(HWND control, int x, int y) {
  POINT p{x, y};
  ::ClientToScreen(control, &p);
  return p;
}

class ZoomFormTest : public ::testing::Test {
 protected:
  ZoomFormTest() : form(forms::Application().CreateForm<PlainForm>()) {
    PlaceForm(kStart);
    form->Show();
    panel = std::make_unique<forms::TPanel>(form->Handle());
    panel->SetAlign(forms::TAlign::alClient);
    panel->OnMouseDown = [this](int, int) { ++ownDowns; };
  }
  ~ZoomFormTest() override {
    zoom.reset();
    panel.reset();
    forms::Application().FreeForm(form);
  }
  // Above every other window, so that the presses land on it whatever else runs on the desktop.
  void PlaceForm(const RECT& r) {
    ::SetWindowPos(form->Handle(), HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOACTIVATE);
  }
  // Puts the cursor on the control's point (x, y) and waits until that point is the control's
  // and a press there would not make a double click with the last one.
  void PointAt(const forms::TControl& control, int x, int y) {
    PumpUntil([&] { return ::GetTickCount() - pressedAt > ::GetDoubleClickTime(); });
    const POINT at = ScreenOf(control.Handle(), x, y);
    ASSERT_TRUE(MouseTo(at));
    ASSERT_TRUE(PumpUntil([&] { return ::WindowFromPoint(at) == control.Handle(); }));
    pressedAt = ::GetTickCount();
  }
  // A drag is over: no frame, no capture.
  bool DragEnded() const { return !zoom->FrameShowing() && ::GetCapture() == nullptr; }
  PlainForm* form;
  std::unique_ptr<forms::TPanel> panel;
  std::unique_ptr<TZoomForm> zoom = std::make_unique<TZoomForm>();
  int ownDowns = 0;
  DWORD pressedAt = ::GetTickCount();  // about when the last press was (PointAt precedes each)
};

}  // namespace

TEST_F(ZoomFormTest, RealDragsOfEveryEdgeAndCornerResizeTheForm) {
  zoom->SetMouseEventControl(panel.get());
  ASSERT_EQ(zoom->Form(), form->Handle());
  struct Case {
    const char* what;
    int x, y;       // the press, in the 300 x 200 control
    int dx, dy;     // the mouse's way
    RECT expected;  // the form's bounds afterwards
  };
  const std::vector<Case> cases = {
      {"left out", 3, 100, -40, 0, {160, 150, 500, 350}},
      {"left in", 3, 100, 40, 0, {240, 150, 500, 350}},
      {"right out", 296, 100, 40, 0, {200, 150, 540, 350}},
      {"right in", 296, 100, -40, 0, {200, 150, 460, 350}},
      {"top out", 150, 3, 0, -30, {200, 120, 500, 350}},
      {"top in", 150, 3, 0, 30, {200, 180, 500, 350}},
      {"bottom out", 150, 196, 0, 30, {200, 150, 500, 380}},
      {"bottom in", 150, 196, 0, -30, {200, 150, 500, 320}},
      {"top-left out", 3, 3, -40, -30, {160, 120, 500, 350}},
      {"top-left in", 3, 3, 40, 30, {240, 180, 500, 350}},
      {"top-right out", 296, 3, 40, -30, {200, 120, 540, 350}},
      {"top-right in", 296, 3, -40, 30, {200, 180, 460, 350}},
      {"bottom-left out", 3, 196, -40, 30, {160, 150, 500, 380}},
      {"bottom-left in", 3, 196, 40, -30, {240, 150, 500, 320}},
      {"bottom-right out", 296, 196, 40, 30, {200, 150, 540, 380}},
      {"bottom-right in", 296, 196, -40, -30, {200, 150, 460, 320}},
      // The left edge dragged past the right one stops at the minimum width.
      {"left past the minimum", 3, 100, 280, 0, {400, 150, 500, 350}},
      // A drag from the middle (no zone) resizes nothing.
      {"middle", 150, 100, -40, -30, kStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaceForm(kStart);
    PointAt(*panel, c.x, c.y);
    const POINT from = ScreenOf(panel->Handle(), c.x, c.y);
    {
      LeftButtonHeld button;
      ASSERT_TRUE(PumpUntil([&] { return ::GetCapture() == panel->Handle(); }));
      // Half way, then the rest: the frame follows the mouse also outside the control.
      ASSERT_TRUE(MouseTo({from.x + c.dx / 2, from.y + c.dy / 2}));
      ASSERT_TRUE(MouseTo({from.x + c.dx, from.y + c.dy}));
      if (!SameRect(c.expected, kStart)) {
        EXPECT_TRUE(PumpUntil(
            [&] { return zoom->FrameShowing() && SameRect(zoom->FrameBounds(), c.expected); }));
      }
      button.Release();
      EXPECT_TRUE(PumpUntil([&] { return SameRect(Rect(form->Handle()), c.expected); }));
      EXPECT_TRUE(PumpUntil([&] { return DragEnded(); }));
    }
  }
  EXPECT_EQ(ownDowns, int(cases.size())) << "the control's own mouse-down runs on every press";
}

TEST_F(ZoomFormTest, ADragThatBeginsWithTheSecondPressOfADoubleClickResizes) {
  zoom->SetMouseEventControl(panel.get());
  int doubleClicks = 0;
  panel->OnDblClick = [&] { ++doubleClicks; };
  PointAt(*panel, 296, 100);
  { LeftButtonHeld click; }
  ASSERT_TRUE(PumpUntil([&] { return ownDowns == 1 && DragEnded(); }));
  // Pressed again at once: the system makes it a double click.
  const POINT from = ScreenOf(panel->Handle(), 296, 100);
  LeftButtonHeld button;
  ASSERT_TRUE(PumpUntil([&] { return doubleClicks == 1; }));
  EXPECT_TRUE(PumpUntil([&] { return ::GetCapture() == panel->Handle(); }));
  ASSERT_TRUE(MouseTo({from.x + 20, from.y}));
  ASSERT_TRUE(MouseTo({from.x + 40, from.y}));
  button.Release();
  EXPECT_TRUE(PumpUntil([&] { return SameRect(Rect(form->Handle()), {200, 150, 540, 350}); }));
  EXPECT_TRUE(PumpUntil([&] { return DragEnded(); }));
  EXPECT_EQ(ownDowns, 2) << "the control's own mouse-down runs on the second press too";
}

TEST_F(ZoomFormTest, TheFrameIsFirstMadeWithTheControlsBounds) {
  forms::TPanel small(form->Handle());
  small.SetBounds(20, 30, 100, 80);
  zoom->SetMouseEventControl(&small);
  EXPECT_TRUE(SameRect(zoom->FrameBounds(), {220, 180, 320, 260}));
  EXPECT_FALSE(zoom->FrameShowing());
  zoom.reset();
}

// A handwork move is driven by the timer from a screen position, started by a window that took
// the mouse when it was pressed (as the class library's controls do): its end lets go of the
// mouse, whoever holds it.
TEST_F(ZoomFormTest, AHandworkMoveMovesTheFormAndLetsGoOfTheMouseWhenItEnds) {
  zoom->RunMode = borderless::TRunMode::RMHandwork;
  forms::TLabel title(panel->Handle());
  title.SetBounds(50, 50, 100, 20);
  title.OnMouseDown = [&](int, int) {
    ::SetCapture(title.Handle());
    POINT at{};
    ::GetCursorPos(&at);
    zoom->EnableWindowMove(nullptr, at.x, at.y);
  };
  zoom->SetMouseEventControl(panel.get());
  PointAt(title, 10, 10);
  const POINT from = ScreenOf(title.Handle(), 10, 10);
  {
    LeftButtonHeld button;
    ASSERT_TRUE(PumpUntil([&] { return ::GetCapture() == title.Handle(); }));
    ASSERT_TRUE(MouseTo({from.x + 15, from.y + 10}));
    ASSERT_TRUE(MouseTo({from.x + 30, from.y + 20}));
    EXPECT_TRUE(PumpUntil(
        [&] { return zoom->FrameShowing() && zoom->FrameBounds().left == kStart.left + 30; }));
    button.Release();
    EXPECT_TRUE(PumpUntil([&] { return SameRect(Rect(form->Handle()), {230, 170, 530, 370}); }));
    EXPECT_TRUE(PumpUntil([&] { return DragEnded(); }));
  }
}

TEST_F(ZoomFormTest, ARealMoveDragsTheFormAndLetsGoOfTheCapture) {
  DWORD now = 1000;
  zoom->Clock = [&] { return now; };
  forms::TLabel title(panel->Handle());
  title.SetBounds(50, 50, 100, 20);
  title.OnMouseDown = [&](int x, int y) { zoom->EnableWindowMove(&title, x, y); };
  zoom->SetMouseEventControl(panel.get());
  zoom->SetZoomEnable(false);
  zoom->SetZoomEnable(true);
  // Within 600 ms of switching resizing off a move request is an echo: ignored.
  now = 1599;
  zoom->EnableWindowMove(&title, 10, 10);
  EXPECT_FALSE(zoom->MoveInProgress());
  now = 1600;

  PointAt(title, 10, 10);
  const POINT from = ScreenOf(title.Handle(), 10, 10);
  {
    LeftButtonHeld button;
    ASSERT_TRUE(PumpUntil([&] { return zoom->MoveInProgress(); }));
    ASSERT_TRUE(MouseTo({from.x + 15, from.y + 10}));
    ASSERT_TRUE(MouseTo({from.x + 30, from.y + 20}));
    EXPECT_TRUE(PumpUntil(
        [&] { return zoom->FrameShowing() && zoom->FrameBounds().left == kStart.left + 30; }));
    button.Release();
    EXPECT_TRUE(PumpUntil([&] {
      return SameRect(Rect(form->Handle()), {230, 170, 530, 370}) && !zoom->MoveInProgress();
    }));
    EXPECT_TRUE(PumpUntil([&] { return DragEnded(); }));
  }
  // Switched off, the control's moves are its own: no frame.
  zoom->SetZoomEnable(false);
  PointAt(*panel, 3, 100);
  LeftButtonHeld button;
  ASSERT_TRUE(MouseTo(ScreenOf(panel->Handle(), 60, 100)));
  PumpUntil([] { return false; }, 200);
  EXPECT_FALSE(zoom->FrameShowing());
}

TEST_F(ZoomFormTest, TheControlGetsItsEventsBackAndAFreedControlIsLeftAlone) {
  zoom->SetMouseEventControl(panel.get());
  zoom.reset();
  PointAt(*panel, 50, 50);
  { LeftButtonHeld click; }
  EXPECT_TRUE(PumpUntil([&] { return ownDowns == 1; }));

  // A control freed before the component: the component must not write its saved events back
  // into it. The control is large enough that its memory goes back to the system when freed,
  // so a write there faults.
  struct LargePanel : forms::TPanel {
    explicit LargePanel(HWND parent) : TPanel(parent) {}
    char room[4 << 20] = {};
  };
  auto large = std::make_unique<LargePanel>(form->Handle());
  zoom = std::make_unique<TZoomForm>();
  zoom->SetMouseEventControl(large.get());
  large.reset();
  EXPECT_EQ(zoom->Form(), nullptr);
  zoom.reset();
}
