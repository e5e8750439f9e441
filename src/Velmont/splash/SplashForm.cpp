/*
 * Loads the splash pictures, makes a hidden window of their size and paints it on request. The
 * constructor fixes the picture, the size and the animation's place; Show then starts a timer,
 * whose ticks advance the frame index and ask for a repaint. Close may be called at any time and
 * again by the destructor. ForceForegroundWindow stands apart and works on any window handle.
 */
#include "splash/SplashForm.h"

#include <algorithm>
#include <cstdint>

#include "Win/BoundaryGuard.h"
#include "Win/Handle.h"
#include "Win/FileSystem.h"
#include "Win/MemberWindowProc.h"
#include "framework/Corvane.h"

namespace velmont::splash {
namespace {

const wchar_t kClass[] = L"TfrmSplashFrm";
constexpr UINT_PTR kAnimationTimer = 1;

void Log(const std::wstring& text) {
  win::GuardedVoid("Splash", [&] { framework::Corvane().WriteLogW(text); });
}

int IniInt(const std::wstring& file, const wchar_t* key, int def) {
  return int(::GetPrivateProfileIntW(L"flash", key, def, file.c_str()));
}

// Blends by the picture's own alpha channel, so its colours must already be multiplied by alpha.
// The selection is declared after the memory DC and so ends before that DC is deleted.
void DrawPicture(HDC dc, const Picture& picture, int x, int y) {
  const win::UniqueMemoryDc memory(::CreateCompatibleDC(dc));
  const win::SelectedObject selected(memory.get(), picture.bitmap.get());
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::AlphaBlend(dc, x, y, picture.width, picture.height, memory.get(), 0, 0, picture.width,
               picture.height, blend);
}

}  // namespace

// An animation is looked for only after Flash.png was decoded; the built-in picture is shown
// without one.
TfrmSplashFrm::TfrmSplashFrm(const std::wstring& programFolder) {
  const std::wstring images = programFolder + L"Image\\";
  const std::wstring flash = images + L"Flash.png";
  if (win::FileExists(flash)) {
    std::wstring error;
    picture_ = LoadPictureFrames(flash, error);
    if (picture_.empty()) {
      Log(L"启动图片" + flash + L"无法读取(" + error + L")，使用内置图片");
    } else {
      // Only the first frame is kept, even when the file holds several. The size must be set
      // before LoadAnimation, which centres the animation in it.
      picture_.resize(1);
      width_ = picture_[0].width;
      height_ = picture_[0].height;
      LoadAnimation(images);
    }
  }

  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &win::MemberWindowProc<&TfrmSplashFrm::WindowMessage, "TfrmSplashFrm">;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_APPSTARTING);
    return ::RegisterClassW(&wc) != 0;
  }();
  (void)registered;
  // The whole screen is the fallback if the work area cannot be read.
  const RECT work = [] {
    RECT r{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return r;
  }();
  // A 505 x 395 window in a 1920 x 1040 work area at 0,0 lands at 707,322. Adding the area's own
  // origin keeps it clear of a taskbar on the left or top.
  const int left = work.left + (work.right - work.left - width_) / 2;
  const int top = work.top + (work.bottom - work.top - height_) / 2;
  // A popup without a border has a client area equal to the window size, so the picture fits
  // exactly. The style lacks WS_VISIBLE, which keeps the window hidden until Show.
  window_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, kClass, L"", WS_POPUP, left, top, width_, height_,
                              nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
  if (window_) ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TfrmSplashFrm::~TfrmSplashFrm() { Close(); }

void TfrmSplashFrm::LoadAnimation(const std::wstring& images) {
  const std::wstring config = images + L"config.ini";
  if (!win::FileExists(config)) return;
  wchar_t name[MAX_PATH] = {};
  ::GetPrivateProfileStringW(L"flash", L"gifImage", L"", name, MAX_PATH, config.c_str());
  if (!name[0] || !win::FileExists(images + name)) return;
  std::wstring error;
  frames_ = LoadPictureFrames(images + name, error);
  if (frames_.empty()) {
    Log(L"启动动画" + images + name + L"无法读取(" + error + L")");
    return;
  }
  // The animation's canvas: large enough for every frame at its place.
  SIZE canvas{0, 0};
  for (const Picture& f : frames_) {
    // A frame 100 wide placed at 20 needs a canvas 120 wide.
    canvas.cx = std::max<LONG>(canvas.cx, f.left + f.width);
    canvas.cy = std::max<LONG>(canvas.cy, f.top + f.height);
  }
  gifSize_ = canvas;
  animationSpeed_ = UINT(IniInt(config, L"AnimationSpeed", kDefaultAnimationSpeed));
  // These are only defaults for missing INI keys: a 241 x 161 canvas in a 505 x 395 window gives
  // 132,117. A canvas larger than the window gives a negative position.
  const int centredLeft = (width_ - gifSize_.cx) / 2;
  const int centredTop = (height_ - gifSize_.cy) / 2;
  gifPos_ = {IniInt(config, L"gifLeft", centredLeft), IniInt(config, L"gifTop", centredTop)};
}

// Appears without taking the focus, and is painted before the call returns rather than at the next
// turn of the message loop.
void TfrmSplashFrm::Show() {
  if (!window_) return;
  ::ShowWindow(window_, SW_SHOWNOACTIVATE);
  ::UpdateWindow(window_);
  // A single frame needs no timer, and a speed of 0 leaves the first frame standing. The speed is
  // the time between frames in milliseconds.
  if (frames_.size() > 1 && animationSpeed_ > 0) {
    ::SetTimer(window_, kAnimationTimer, animationSpeed_, nullptr);
  }
}

// The object pointer is taken off the window first, so the messages sent during destruction cannot
// find this object through it. The null handle turns later Show and Close calls into no-ops.
void TfrmSplashFrm::Close() {
  if (!window_) return;
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  ::DestroyWindow(window_);
  window_ = nullptr;
}

void TfrmSplashFrm::PaintBuiltIn(HDC dc) {
  RECT r{0, 0, width_, height_};
  // Colour channels are 16 bits wide with the value in the high byte: the fill runs from RGB(30,
  // 90, 160) at the top to RGB(10, 40, 80) at the bottom.
  TRIVERTEX v[2] = {{0, 0, 0x1E00, 0x5A00, 0xA000, 0xFF00},
                    {width_, height_, 0x0A00, 0x2800, 0x5000, 0xFF00}};
  GRADIENT_RECT g{0, 1};
  ::GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(255, 255, 255));
  {
    // The inner block ends the font's selection before the font is deleted, and the lower text is
    // drawn in the DC's previous font.
    const win::UniqueFont title(::CreateFontW(48, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                              CLEARTYPE_QUALITY, 0, L"Tahoma"));
    const win::SelectedObject selected(dc, title.get());
    RECT top = r;
    top.bottom = height_ / 2;
    ::DrawTextW(dc, L"Velmont", -1, &top, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
  }
  RECT bottom = r;
  bottom.top = height_ / 2 + 16;
  ::DrawTextW(dc, L"正在启动，请稍候…", -1, &bottom, DT_CENTER | DT_TOP | DT_SINGLELINE);
}

void TfrmSplashFrm::Paint(HDC dc) {
  if (picture_.empty()) {
    PaintBuiltIn(dc);
  } else {
    DrawPicture(dc, picture_[0], 0, 0);
  }
  if (!frames_.empty()) {
    // Frames are drawn over each other from the first: a later frame may cover only a part.
    for (std::size_t i = 0; i <= frame_ && i < frames_.size(); ++i) {
      DrawPicture(dc, frames_[i], gifPos_.x + frames_[i].left, gifPos_.y + frames_[i].top);
    }
  }
}

LRESULT TfrmSplashFrm::WindowMessage(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      // A painting error must not skip EndPaint (the window would be painted forever).
      win::GuardedVoid("TfrmSplashFrm", [&] { Paint(dc); });
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_TIMER:
      // The check for empty frames also protects the modulo below from a zero divisor.
      if (wp != kAnimationTimer || frames_.empty()) break;
      // Three frames run 0, 1, 2, 0; back at 0, Paint starts again from the bare picture.
      frame_ = (frame_ + 1) % frames_.size();
      ::InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    // Reports the background as erased, so that it does not flash between two frames.
    case WM_ERASEBKGND: return 1;
    default: break;
  }
  return ::DefWindowProcW(hwnd, message, wp, lp);
}

bool ForceForegroundWindow(HWND window) {
  if (!window) return false;
  if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
  if (::GetForegroundWindow() == window) return true;
  const HWND foreground = ::GetForegroundWindow();
  const DWORD foreignThread = foreground ? ::GetWindowThreadProcessId(foreground, nullptr) : 0;
  const DWORD ownThread = ::GetWindowThreadProcessId(window, nullptr);
  // A thread cannot be attached to itself, and there may be no foreground window at all. The
  // result is kept because only a successful attachment may be undone below.
  const bool attached = foreignThread && foreignThread != ownThread &&
                        ::AttachThreadInput(foreignThread, ownThread, TRUE);
  ::BringWindowToTop(window);
  ::SetForegroundWindow(window);
  if (attached) ::AttachThreadInput(foreignThread, ownThread, FALSE);
  if (::GetForegroundWindow() != window) {
    // The time-out is a setting of the whole session, so the old value must be put back after the
    // second try; an early return in between would leave it at 0.
    DWORD saved = 0;
    ::SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &saved, 0);
    ::SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, SPIF_SENDCHANGE);
    ::BringWindowToTop(window);
    ::SetForegroundWindow(window);
    ::SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                            reinterpret_cast<void*>(static_cast<std::uintptr_t>(saved)),
                            SPIF_SENDCHANGE);
  }
  // The system is asked again because it can refuse the foreground change.
  return ::GetForegroundWindow() == window;
}

}  // namespace velmont::splash
