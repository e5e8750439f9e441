// The border-less resize and move component under Wine (Xvfb): a drag made of window messages
// resizes the form through its control, the minimum size holds, a move request is refused for
// 600 ms after resizing was switched off, and the control gets its own mouse events back.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "borderless/ZoomForm.h"
#include "forms/Application.h"
#include "forms/Controls.h"
#include "forms/Form.h"

using borderless::TZoomForm;

namespace {

class PlainForm : public forms::TForm {
 public:
  PlainForm() : TForm(L"ZoomTestForm") { SetBorderStyle(forms::TBorderStyle::bsNone); }
};

RECT Rect(HWND h) {
  RECT r{};
  ::GetWindowRect(h, &r);
  return r;
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

class ZoomFormTest : public ::testing::Test {
 protected:
  ZoomFormTest() : form(forms::Application().CreateForm<PlainForm>()) {
    form->SetBounds(100, 100, 300, 200);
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
  void Drag(int fromX, int fromY, int toX, int toY) {
    ::SendMessageW(panel->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(fromX, fromY));
    ::SendMessageW(panel->Handle(), WM_MOUSEMOVE, MK_LBUTTON, At(toX, toY));
    ::SendMessageW(panel->Handle(), WM_LBUTTONUP, 0, At(toX, toY));
  }
  PlainForm* form;
  std::unique_ptr<forms::TPanel> panel;
  std::unique_ptr<TZoomForm> zoom = std::make_unique<TZoomForm>();
  int ownDowns = 0;
};

}  // namespace

TEST_F(ZoomFormTest, AMessageDrivenDragResizesTheForm) {
  zoom->SetMouseEventControl(panel.get());
  ASSERT_EQ(zoom->Form(), form->Handle());
  ::SendMessageW(panel->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(297, 197));
  EXPECT_EQ(ownDowns, 1) << "the control's own mouse-down still runs";
  ::SendMessageW(panel->Handle(), WM_MOUSEMOVE, MK_LBUTTON, At(347, 227));
  EXPECT_TRUE(zoom->FrameShowing());
  const RECT frame = zoom->FrameBounds();
  EXPECT_EQ(frame.left, 100);
  EXPECT_EQ(frame.right - frame.left, 350);
  EXPECT_EQ(frame.bottom - frame.top, 230);
  ::SendMessageW(panel->Handle(), WM_LBUTTONUP, 0, At(347, 227));
  const RECT r = Rect(form->Handle());
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 100);
  EXPECT_EQ(r.right - r.left, 350);
  EXPECT_EQ(r.bottom - r.top, 230);
  EXPECT_FALSE(zoom->FrameShowing());

  // The left edge dragged far to the right stops at the minimum width.
  Drag(3, 100, 600, 100);
  const RECT clamped = Rect(form->Handle());
  EXPECT_EQ(clamped.right - clamped.left, zoom->MinWidth);
  EXPECT_EQ(clamped.right, 450);
  // A drag from the middle (no zone) changes nothing.
  zoom->MinWidth = 50;
  Drag(50, 100, 10, 10);
  EXPECT_EQ(Rect(form->Handle()).left, clamped.left);

  // Without the component the control has its own events again.
  zoom.reset();
  ::SendMessageW(panel->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(50, 50));
  ::SendMessageW(panel->Handle(), WM_LBUTTONUP, 0, At(50, 50));
  EXPECT_EQ(ownDowns, 4);
}

TEST_F(ZoomFormTest, AMoveWithin600MsOfSwitchingOffIsIgnored) {
  DWORD now = 1000;
  zoom->Clock = [&] { return now; };
  zoom->SetMouseEventControl(panel.get());
  zoom->SetZoomEnable(false);
  zoom->SetZoomEnable(true);
  now = 1599;
  zoom->EnableWindowMove(panel.get(), 10, 10);
  EXPECT_FALSE(zoom->MoveInProgress());
  now = 1600;
  zoom->EnableWindowMove(panel.get(), 10, 10);
  ASSERT_TRUE(zoom->MoveInProgress());

  // The move follows the mouse with the frame and moves the form when the button is let go.
  ::SendMessageW(panel->Handle(), WM_MOUSEMOVE, MK_LBUTTON, At(40, 30));
  EXPECT_TRUE(zoom->FrameShowing());
  EXPECT_EQ(zoom->FrameBounds().left, 130);
  ::SendMessageW(panel->Handle(), WM_LBUTTONUP, 0, At(40, 30));
  ::ReleaseCapture();
  const RECT r = Rect(form->Handle());
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(r.top, 120);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_FALSE(zoom->MoveInProgress());
  // Switched off, the control's moves are its own.
  zoom->SetZoomEnable(false);
  ::SendMessageW(panel->Handle(), WM_MOUSEMOVE, MK_LBUTTON, At(90, 90));
  EXPECT_FALSE(zoom->FrameShowing());
}
