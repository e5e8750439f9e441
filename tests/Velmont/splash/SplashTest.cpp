// The splash window: its picture from "Image\Flash.png" (a broken one replaced by the built-in
// picture) and the animation's place; the unit's routine that brings a window to the front.
#include <gtest/gtest.h>

#include <objbase.h>

#include <vector>

#include "Win/FileSystem.h"
#include "Win/MessagePump.h"
#include "splash/SplashForm.h"
#include "support/ScreenCapture.h"
#include "support/TestSupport.h"

namespace {

using velmont::splash::TfrmSplashFrm;

// A PNG of the size, of one grey.
bool WritePng(const std::wstring& path, int width, int height) {
  // One 32-bit value per pixel, fully opaque. Both sides are widened before the multiplication, so
  // the count is not computed in int.
  const std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height), 0xFF808080u);
  return testing_support::WritePng(path, width, height, pixels.data());
}

// The smallest GIF: one transparent pixel.
const unsigned char kOnePixelGif[] = {
    'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0,   0, '!', 0xF9, 4,
    1,   0,   0,   0,   0,   ',', 0, 0, 0, 0, 1,    0, 1, 0,    0,    2,    2, 'D', 1, 0,   ';'};

// A scratch program folder with its "Image" subfolder, and COM started on the test's thread. Each
// test makes it before any splash window, since the window's constructor is given this folder's
// path.
struct SplashFolder {
  SplashFolder() {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The member dir is declared further down but is already constructed when this body runs.
    win::CreateFolderTree(dir / L"Image");
  }
  // Takes the bytes as a std::string, so that contents with zero bytes, such as the GIF, are
  // written whole.
  void Write(const std::wstring& name, const std::string& bytes) {
    testing_support::WriteFileBytes(dir / (L"Image\\" + name), bytes);
  }
  testing_support::ScratchDir dir;
};

// If the call fails, the rectangle stays all zero.
RECT WindowRect(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return r;
}

TEST(Splash, PictureFileSetsTheSizeAndTheWindowIsCentred) {
  SplashFolder folder;
  ASSERT_TRUE(WritePng(folder.dir / L"Image\\Flash.png", 600, 400));
  TfrmSplashFrm splash(folder.dir.path());
  EXPECT_FALSE(splash.UsesBuiltInPicture());
  EXPECT_EQ(splash.ClientSize().cx, 600);
  EXPECT_EQ(splash.ClientSize().cy, 400);
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const RECT r = WindowRect(splash.Handle());
  // Centred in the work area, which leaves out the taskbar, not in the whole screen. A work area
  // of 1920 x 1040 at 0,0 would put the 600 x 400 window at 660,320.
  EXPECT_EQ(r.left, work.left + (work.right - work.left - 600) / 2);
  EXPECT_EQ(r.top, work.top + (work.bottom - work.top - 400) / 2);
  EXPECT_FALSE(::IsWindowVisible(splash.Handle()));  // made hidden
  splash.Show();
  EXPECT_TRUE(::IsWindowVisible(splash.Handle()));
}

// A picture file that cannot be decoded is replaced by the built-in picture; the program goes on.
TEST(Splash, BrokenPictureFallsBackToTheBuiltInOne) {
  SplashFolder folder;
  // The first eight bytes are the true PNG signature, so the file looks like a PNG at its start
  // and fails only when the rest is decoded.
  folder.Write(L"Flash.png", "\x89PNG\r\n\x1a\n this is not a picture");
  TfrmSplashFrm splash(folder.dir.path());
  EXPECT_TRUE(splash.UsesBuiltInPicture());
  EXPECT_EQ(splash.ClientSize().cx, TfrmSplashFrm::kWidth);
  EXPECT_EQ(splash.ClientSize().cy, TfrmSplashFrm::kHeight);
  EXPECT_NE(splash.Handle(), nullptr);
}

TEST(Splash, AnimationIsCentredUnlessPlaced) {
  SplashFolder folder;
  ASSERT_TRUE(WritePng(folder.dir / L"Image\\Flash.png", 600, 400));
  // Built from a pair of iterators, because a string made from a plain pointer would end at the
  // GIF's first zero byte.
  folder.Write(L"wait.gif", std::string(std::begin(kOnePixelGif), std::end(kOnePixelGif)));
  folder.Write(L"config.ini", "[flash]\r\ngifImage=wait.gif\r\n");
  {
    // Each configuration gets a new splash window, made after config.ini is written, so that it
    // starts from the new settings.
    TfrmSplashFrm splash(folder.dir.path());
    ASSERT_TRUE(splash.HasAnimation());
    // The free space is halved in whole numbers: 599 / 2 gives 299 across and 399 / 2 gives 199
    // down.
    EXPECT_EQ(splash.AnimationPosition().x, (600 - 1) / 2);
    EXPECT_EQ(splash.AnimationPosition().y, (400 - 1) / 2);
  }
  folder.Write(L"config.ini", "[flash]\r\ngifImage=wait.gif\r\ngifLeft=0\r\n");
  {
    TfrmSplashFrm splash(folder.dir.path());
    // A gifLeft of 0 is a place of its own and is not taken for a missing setting, which would
    // give 299 again.
    EXPECT_EQ(splash.AnimationPosition().x, 0);
  }
  folder.Write(L"config.ini", "[flash]\r\ngifImage=missing.gif\r\n");
  // A configured file that does not exist leaves the splash without an animation; the constructor
  // still succeeds.
  EXPECT_FALSE(TfrmSplashFrm(folder.dir.path()).HasAnimation());
}

// A window behind another, or minimised, is made the foreground window.
TEST(Splash, ForceForegroundWindowRestoresAndRaisesTheWindow) {
  HWND back = ::CreateWindowExW(0, L"STATIC", L"back", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                100, nullptr, nullptr, nullptr, nullptr);
  // Made second, at the same place and size, and then brought to the foreground, so that the first
  // window starts out behind it.
  HWND front = ::CreateWindowExW(0, L"STATIC", L"front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 200, 100, nullptr, nullptr, nullptr, nullptr);
  ::SetForegroundWindow(front);
  EXPECT_TRUE(velmont::splash::ForceForegroundWindow(back));
  // The change of foreground window may show only after messages are handled, so it is awaited and
  // not read once.
  EXPECT_TRUE(win::PumpUntil([&] { return ::GetForegroundWindow() == back; },
                             testing_support::kDesktopWaitMs));
  ::ShowWindow(front, SW_SHOWMINIMIZED);
  EXPECT_TRUE(velmont::splash::ForceForegroundWindow(front));
  // The window must be restored by the time the call returns; only the foreground state is waited
  // for.
  EXPECT_FALSE(::IsIconic(front));
  EXPECT_TRUE(win::PumpUntil([&] { return ::GetForegroundWindow() == front; },
                             testing_support::kDesktopWaitMs));
  ::DestroyWindow(front);
  ::DestroyWindow(back);
}

}  // namespace
