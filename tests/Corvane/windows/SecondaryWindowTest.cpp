/*
 * Opens secondary browser windows through OpenWebCoreForm with different option bags and checks
 * what the form's record, the frame log and the Win32 window then show. SetUp creates a framework
 * main window first, and a test that needs the form behind a returned handle asks the window for
 * it with WM_WEB_GET_FORM. The window is then driven by messages or by the form's own methods:
 * shown, closed, hit-tested, minimised, maximised or run modally. The full-screen test drops the
 * main window made in SetUp and creates it again, so that its changed parameter is in place at
 * creation.
 */
#include <map>

#include "WindowsFixture.h"
#include "forms/Application.h"
#include "windows/FrameworkWindows.h"

namespace {

// Empty on purpose: the tests read their results from the window and the frame log, so the host
// callback only has to be a valid address.
void __stdcall HostHandler(void*, HWND, void*, int, const char*, IAppContext*) {}
corvane::TProcWebBrowserEventEx Handler() {
  return {reinterpret_cast<void*>(&HostHandler), nullptr};
}

class SecondaryWindowTest : public WindowsTest {
 protected:
  void SetUp() override { windows::CreateFrameworkMainWindow(false); }
};

RECT Bounds(windows::TMainForm* f) { return f->BoundsRect(); }

}  // namespace

TEST_F(SecondaryWindowTest, OptionsGiveFlagsSizesAndRunModes) {
  const RECT work = forms::ScreenWorkArea();
  struct Case {
    // Used only as a yes/no mark; the loop replaces a non-null value, such as the 1 in the last
    // case, with the framework main window's handle.
    HWND caller;
    std::map<std::string, std::string> options;
    bool useOptions;
    // Without a caller the plain cases give RMAsAppForm and AsPopBubble "1" gives RMAsPopBubble;
    // opening for a caller window gives RMSingleProcInc.
    windows::TWebRunMode mode;
    int width, height;
    bool visible;
    std::uint8_t hideHead;
  } cases[] = {
      {nullptr, {}, false, windows::RMAsAppForm, 0, 0, false, 1},  // no options: 1024 x 768, hidden
      {nullptr,
       {{"NeedShow", "-1"}, {"Width", "640"}, {"Height", "480"}, {"HideHeadBar", "0"}},
       true,
       windows::RMAsAppForm,
       640,
       480,
       true,
       0},
      {nullptr,
       {{"NeedShow", "1"}, {"AsPopBubble", "1"}, {"Width", "300"}, {"Height", "200"}},
       true,
       windows::RMAsPopBubble,
       300,
       200,
       true,
       1},
      {reinterpret_cast<HWND>(1),
       {{"NeedShow", "1"}, {"Width", "320"}, {"Height", "240"}},
       true,
       windows::RMSingleProcInc,
       320,
       240,
       true,
       1},
  };
  for (const auto& c : cases) {
    Options opts(c.options);
    HWND caller = c.caller ? windows::FrameworkMainHandle() : nullptr;
    HWND h = windows::OpenWebCoreForm(caller, nullptr, false, "http://s/", Handler(),
                                      c.useOptions ? &opts : nullptr);
    // The message result is a pointer carried in an LRESULT. It is taken as a TForm first so that
    // dynamic_cast can check the real type, and the assertion stops the test before a null form is
    // used.
    auto* f = dynamic_cast<windows::TMainForm*>(
        reinterpret_cast<forms::TForm*>(::SendMessageW(h, windows::wm::WM_WEB_GET_FORM, 0, 0)));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->RunMode(), c.mode);
    EXPECT_EQ(f->OpenFormSet().bHideHeadBar, c.hideHead);
    EXPECT_EQ(f->HeadBarVisible(), c.hideHead == 0);
    EXPECT_EQ(f->CanClose(), caller == nullptr);
    EXPECT_EQ(f->Url(), "http://s/");
    // Other frame calls may come before the load, but none may follow it.
    EXPECT_EQ(CallsOf(h).back(), "load:http://s/");
    if (c.useOptions) {
      const RECT r = Bounds(f);
      EXPECT_EQ(r.right - r.left, c.width);
      EXPECT_EQ(r.bottom - r.top, c.height);
      EXPECT_EQ(::IsWindowVisible(h) != FALSE, c.visible);
      if (c.mode == windows::RMAsPopBubble) {
        // The bubble sits in the bottom right corner with a gap of 4 to 8 pixels on both sides. If
        // the work area ends at 1920 by 1040, r.right must lie in 1912 to 1916 and r.bottom in
        // 1032 to 1036.
        EXPECT_GE(work.right - r.right, 4);
        EXPECT_LE(work.right - r.right, 8);
        EXPECT_GE(work.bottom - r.bottom, 4);
        EXPECT_LE(work.bottom - r.bottom, 8);
        EXPECT_NE(::GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
      }
    } else {
      EXPECT_EQ(f->OpenFormSet().iWidth, 1024);
      EXPECT_EQ(f->OpenFormSet().iHeight, 768);
      const RECT r = Bounds(f);  // shown off screen with size 0 until 2039
      // Either way of being unseen passes: a right edge at or left of 0, or no width at all. The
      // default size above is read from the record, not from this rectangle.
      EXPECT_TRUE(r.right <= 0 || r.right == r.left);
    }
  }
}

TEST_F(SecondaryWindowTest, HiddenWindowIsShownWithItsRememberedBoundsBy2039) {
  Options opts({{"Width", "700"}, {"Height", "500"}});
  HWND h = windows::OpenWebCoreForm(nullptr, nullptr, false, "http://h/", Handler(), &opts);
  auto* f =
      reinterpret_cast<windows::TMainForm*>(::SendMessageW(h, windows::wm::WM_WEB_GET_FORM, 0, 0));
  const RECT saved = f->SavedRect();
  // A saved rectangle without width could match a window that never got its size back, which would
  // make the comparison below meaningless.
  ASSERT_GT(saved.right - saved.left, 0);
  ::SendMessageW(h, windows::wm::WM_WEB_SHOW, 1, 0);
  EXPECT_TRUE(::IsWindowVisible(h));
  RECT r;
  ::GetWindowRect(h, &r);
  EXPECT_TRUE(EqualRect(&r, &saved));
}

TEST_F(SecondaryWindowTest, PopBubbleCountsWhileOpen) {
  Options opts({{"NeedShow", "1"}, {"AsPopBubble", "1"}});
  HWND h = windows::OpenWebCoreForm(nullptr, nullptr, false, "http://p/", Handler(), &opts);
  auto* f =
      reinterpret_cast<windows::TMainForm*>(::SendMessageW(h, windows::wm::WM_WEB_GET_FORM, 0, 0));
  f->SetAutoCloseTime(0);
  EXPECT_EQ(services.bubbles, 1);
  ::SendMessageW(h, WM_CLOSE, 0, 0);
  // SendMessageW returns only after the close was handled, so the count can be read at once. A
  // close that skipped DecBubbleCnt would leave 1 here.
  EXPECT_EQ(services.bubbles, 0);
}

TEST_F(SecondaryWindowTest, ModalShowReturnsTheResultAndFreesTheWindow) {
  size_t before = BrowserWindows().size();
  // The window posts its own result once it runs its modal loop.
  struct Poster {
    // ShowWebFormModal blocks this thread, so the result has to come from a timer callback
    // dispatched by its modal loop. A tick that comes too early finds no modal form and the timer
    // goes on. On a hit the timer is killed so that no later tick posts again, and the result is
    // posted rather than sent, so the form does not handle it while the form list is being walked.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
      for (forms::TForm* f : forms::Application().Forms()) {
        if (auto* m = dynamic_cast<windows::TMainForm*>(f); m && m->InModalShow()) {
          ::KillTimer(nullptr, id);
          ::PostMessageW(m->Handle(), windows::wm::WM_FRAME_MODAL_RESULT, 7, 0);
        }
      }
    }
  };
  ::SetTimer(nullptr, 0, 10, &Poster::Tick);
  EXPECT_EQ(windows::ShowWebFormModal(nullptr, false, "http://m/", Handler(), nullptr), 7);
  EXPECT_EQ(BrowserWindows().size(), before);
}

TEST_F(SecondaryWindowTest, LongUrlIsCutToTheRecord) {
  HWND h =
      windows::OpenWebCoreForm(nullptr, nullptr, false, std::string(5000, 'a'), Handler(), nullptr);
  auto* f =
      reinterpret_cast<windows::TMainForm*>(::SendMessageW(h, windows::wm::WM_WEB_GET_FORM, 0, 0));
  // An overlong address does not make the open fail: of the 5000 characters given, the record
  // keeps 4987.
  EXPECT_EQ(f->OpenFormSet().Url().size(), 4987u);
}

TEST_F(SecondaryWindowTest, EdgesResizeUnlessFixed) {
  Options opts({{"NeedShow", "1"}, {"Width", "400"}, {"Height", "300"}});
  HWND h = windows::OpenWebCoreForm(nullptr, nullptr, false, "http://e/", Handler(), &opts);
  auto* f =
      reinterpret_cast<windows::TMainForm*>(::SendMessageW(h, windows::wm::WM_WEB_GET_FORM, 0, 0));
  RECT r;
  ::GetWindowRect(h, &r);
  // WM_NCHITTEST takes screen coordinates, which is why the points are derived from GetWindowRect.
  auto hit = [&](LONG x, LONG y) { return ::SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(x, y)); };
  // The right and bottom of a window rectangle are exclusive, so r.right - 2 is the second last
  // column inside. A point near two edges gives the corner's code, and one 100 pixels in from the
  // left and top is client area.
  struct Case {
    LONG x, y;
    LRESULT code;
  } cases[] = {
      {r.left + 1, r.top + 1, HTTOPLEFT},       {r.right - 2, r.top + 1, HTTOPRIGHT},
      {r.left + 1, r.bottom - 2, HTBOTTOMLEFT}, {r.right - 2, r.bottom - 2, HTBOTTOMRIGHT},
      {r.left + 2, r.top + 100, HTLEFT},        {r.right - 3, r.top + 100, HTRIGHT},
      {r.left + 100, r.top + 3, HTTOP},         {r.left + 100, r.bottom - 4, HTBOTTOM},
      {r.left + 100, r.top + 100, HTCLIENT},
  };
  for (const auto& c : cases) EXPECT_EQ(hit(c.x, c.y), c.code) << c.x << "," << c.y;
  f->SetFixed(true);
  EXPECT_EQ(hit(r.left + 1, r.top + 1), HTCLIENT);
}

TEST_F(SecondaryWindowTest, BorderlessWindowHasABorderOnlyWhileMinimised) {
  Options opts({{"NeedShow", "1"}, {"Width", "400"}, {"Height", "300"}});
  HWND h = windows::OpenWebCoreForm(nullptr, nullptr, false, "http://m/", Handler(), &opts);
  auto* f =
      reinterpret_cast<windows::TMainForm*>(::SendMessageW(h, windows::wm::WM_WEB_GET_FORM, 0, 0));
  // The style is read afresh from the window at each stage, because MinWindow and Restore are
  // expected to change it in place.
  EXPECT_EQ(::GetWindowLongW(h, GWL_STYLE) & WS_THICKFRAME, 0);
  f->MinWindow();
  EXPECT_TRUE(::IsIconic(h));
  EXPECT_NE(::GetWindowLongW(h, GWL_STYLE) & WS_THICKFRAME, 0);
  f->Restore();
  EXPECT_FALSE(::IsIconic(h));
  EXPECT_EQ(::GetWindowLongW(h, GWL_STYLE) & WS_THICKFRAME, 0);
  EXPECT_EQ(f->Handle(), h);  // the same window throughout
}

TEST_F(SecondaryWindowTest, MaximisedFitsTheWorkArea) {
  const RECT work = forms::ScreenWorkArea();
  for (const char* hideHead : {"0", "1"}) {
    Options opts({{"NeedShow", "1"}, {"HideHeadBar", hideHead}, {"HideActionButton", "0"}});
    HWND h = windows::OpenWebCoreForm(nullptr, nullptr, false, "http://x/", Handler(), &opts);
    ::SendMessageW(h, windows::wm::WM_FRAME_MAXIMIZE, reinterpret_cast<WPARAM>(h), 1);
    // Without this pump the rectangle would be read before that step has run.
    forms::Application().ProcessMessages();  // the second step is posted
    RECT r;
    ::GetWindowRect(h, &r);
    const int narrower = hideHead[0] == '0' ? 1 : 0;  // with a title bar: one pixel narrower
    EXPECT_EQ(r.left, work.left);
    EXPECT_EQ(r.top, work.top);
    EXPECT_EQ(r.right, work.right - narrower) << hideHead;
    EXPECT_EQ(r.bottom, work.bottom);
  }
}

TEST_F(SecondaryWindowTest, FullScreenMainFormIsMaximisedWhenShown) {
  // SetUp has already created a main window with FullScreen unset, so the parameter is changed
  // between this reset and the new creation.
  windows::ResetFrameworkWindows();
  services.params.FormParam.FullScreen = true;
  windows::CreateFrameworkMainWindow(false);
  HWND h = windows::OpenMainBrowserWindow(false, nullptr, Handler());
  ::SendMessageW(h, windows::wm::WM_WEB_SHOW, 1, 0);
  EXPECT_TRUE(::IsZoomed(h));
}
