#pragma once
// TZoomForm: resizes or moves a form that has no border through one of its controls. It takes
// over the control's mouse events: in an 8-pixel zone along the control's edges it shows the
// size cursor, draws a rubber-band frame while the left button drags, and gives the form the
// frame's bounds when the button is released. A move (EnableWindowMove) drags the frame with the
// mouse and moves the form to it. The control holds the mouse capture from the press until the
// drag ends, so that a drag reaches it also outside the control. A control freed before the
// component is left alone. Main thread only.
#include <windows.h>

#include <functional>
#include <memory>

#include "borderless/ZoomZones.h"
#include "forms/Controls.h"
#include "forms/Timer.h"

namespace borderless {

enum class TRunMode { RMAuto, RMHandwork };

class TZoomForm {
 public:
  TZoomForm();
  // Gives the control its own mouse events back and frees the frame.
  ~TZoomForm();
  TZoomForm(const TZoomForm&) = delete;
  TZoomForm& operator=(const TZoomForm&) = delete;

  // Hooks `control` (its form is the outermost window around it) and enables resizing; the
  // previous control gets its own events back.
  void SetMouseEventControl(forms::TControl* control);
  // Switches resizing on or off: lets go of the mouse, whoever holds it, and hides the frame (made
  // on the first call, with the control's bounds).
  void SetZoomEnable(bool enable);
  int MinWidth = 100;
  int MinHeight = 100;
  bool ReSizeing() const { return FReSizeing; }
  TRunMode RunMode = TRunMode::RMAuto;
  // Called while a move drags the frame (x is -1).
  std::function<void(int x, int y, UINT keys)> FSubOnMouseMove;
  // The tick source of the 600 ms guard; tests give their own.
  std::function<DWORD()> Clock = [] { return ::GetTickCount(); };

  void BeginControl(int x, int y);
  // Sets the frame to the bounds a drag from the zone of the mouse-down to (x, y) gives.
  void DrawSizeRect(int x, int y);
  void ClearSizeRect();
  // Sets the frame to the form moved by the mouse's way since the move began.
  void MoveWindow(int x, int y, bool bForceShow);
  // Starts a move: (x, y) in `theObj`'s client coordinates, or on the screen without it.
  void EnableWindowMove(forms::TControl* theObj, int x, int y);
  // Gives the form the frame's bounds (when the frame shows) and ends the drag.
  void SetFormBound(bool isOnlyMove);
  void ForceShowBoard() { FEnableShowRect = true; }

  // For checks.
  HWND Form() const;
  bool MoveInProgress() const { return FFormMoveAction; }
  bool FrameShowing() const;
  RECT FrameBounds() const;

 private:
  class Frame;
  void MouseDown(int x, int y);
  void MouseMove(int x, int y, UINT keys);
  void MouseUp(int x, int y);
  void TimerTick();
  void Restore();
  // The hooked control while it lives, else null.
  forms::TControl* Control() const;
  // Lets go of the mouse when the control holds it (a drag ends).
  void ReleaseControlCapture();

  std::function<void(int, int)> FOnMouseDown, FOnMouseUp;
  std::function<void(int, int, UINT)> FOnMouseMove;
  HCURSOR FOwnCursor = nullptr;
  int FOldX = 0, FOldY = 0;
  bool FReSizeing = false;
  DWORD FpreOptTime = 0;
  forms::TTimer FChkEnable;
  bool FTranSizeEnable = false;
  std::unique_ptr<Frame> Fborder;
  forms::TControl* FControlObj = nullptr;
  HWND controlWnd_ = nullptr;  // its window, by which Control() knows it still lives
  int FX = 0, FY = 0;
  POINT FMovingPos{-1, -1}, FPreMovingPos{-1, -1}, FScreenPos{-1, -1};
  bool FFormMoveAction = false;
  Zone FmouoseDir = kNoZone;
  bool FEnableShowRect = false;
  bool FIsControling = false;
};

}  // namespace borderless
