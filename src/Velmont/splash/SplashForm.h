#pragma once
// TfrmSplashFrm: the border-less splash window shown while the framework starts and the first
// page loads: a picture (built in, or "Image\Flash.png" below the program's folder, whose size
// the window then takes) and an optional animated GIF named by "Image\config.ini" [flash]
// gifImage (AnimationSpeed, gifLeft, gifTop). A picture file that cannot be decoded is logged
// and the built-in picture (or no animation) is shown instead: a broken optional file must not
// stop the program. Made hidden at start-up; closed by the first document complete or the
// splash time-out. Main thread only.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Win/Handle.h"

namespace velmont::splash {

// A decoded picture: a 32-bit top-down DIB section.
struct Picture {
  win::UniqueBitmap bitmap;
  int width = 0;
  int height = 0;
  int left = 0;  // position inside an animation's frame
  int top = 0;
};

// Decodes a PNG, GIF, BMP or JPEG file (every frame of an animation, each placed on the
// animation's canvas); empty with the reason in `error` when the file cannot be decoded.
std::vector<Picture> LoadPictureFrames(const std::wstring& path, std::wstring& error);

class TfrmSplashFrm {
 public:
  // The designed client size, and where the animation sits by default.
  static constexpr int kWidth = 505;
  static constexpr int kHeight = 395;
  static constexpr int kDefaultAnimationSpeed = 250;

  // FormCreate: loads the pictures and makes the window, hidden, centred on the screen.
  explicit TfrmSplashFrm(const std::wstring& programFolder);
  ~TfrmSplashFrm();
  TfrmSplashFrm(const TfrmSplashFrm&) = delete;
  TfrmSplashFrm& operator=(const TfrmSplashFrm&) = delete;

  HWND Handle() const { return window_; }
  void Show();
  // Closes and destroys the window.
  void Close();

  bool UsesBuiltInPicture() const { return picture_.empty(); }
  bool HasAnimation() const { return !frames_.empty(); }
  POINT AnimationPosition() const { return gifPos_; }
  SIZE ClientSize() const { return {width_, height_}; }

 private:
  // The window procedure's member (win::MemberWindowProc).
  LRESULT WindowMessage(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
  void Paint(HDC dc);
  void PaintBuiltIn(HDC dc);
  void LoadAnimation(const std::wstring& imageFolder);

  HWND window_ = nullptr;
  int width_ = kWidth;
  int height_ = kHeight;
  std::vector<Picture> picture_;  // one frame, or empty: the built-in picture
  std::vector<Picture> frames_;   // the animation's frames
  std::size_t frame_ = 0;
  UINT animationSpeed_ = kDefaultAnimationSpeed;
  POINT gifPos_{128, 96};
  SIZE gifSize_{241, 161};
};

// Restores the window when minimised and brings it to the foreground, attaching to the input
// of the foreground window's thread and, when that is not enough, lifting the foreground lock
// time-out for the call; true when it is the foreground window afterwards.
bool ForceForegroundWindow(HWND window);

}  // namespace velmont::splash
