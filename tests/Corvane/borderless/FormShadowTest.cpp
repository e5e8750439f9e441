// The drop shadow of a border-less form under Wine (Xvfb): its geometry and place in the Z order,
// its window's styles and hit test, how it follows the form, and that it lets go of the form.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "borderless/FormShadow.h"
#include "forms/Application.h"
#include "forms/Form.h"

using borderless::TFormShadow;

namespace {

class PlainForm : public forms::TForm {
 public:
  explicit PlainForm(HWND owner = nullptr) : TForm(L"ShadowTestForm", owner) {
    SetBorderStyle(forms::TBorderStyle::bsNone);
  }
};

// Handles messages until `done` (a hang ends as a failure, not a wait).
bool Pump(const std::function<bool()>& done, DWORD limitMs = 10000) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > limitMs) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    forms::Application().ProcessMessages();
  }
  return true;
}

RECT Rect(HWND h) {
  RECT r{};
  ::GetWindowRect(h, &r);
  return r;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool Visible(HWND h) { return ::IsWindowVisible(h) != FALSE; }

// The next visible window of this process below `hwnd` in the Z order. Tests run side by side
// on one desktop, so another program's window may come between at any moment, and the system
// keeps hidden windows of ours (input method windows) anywhere in the order: they do not count.
HWND NextOwnVisibleWindow(HWND hwnd) {
  for (HWND next = ::GetWindow(hwnd, GW_HWNDNEXT); next; next = ::GetWindow(next, GW_HWNDNEXT)) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(next, &pid);
    if (pid == ::GetCurrentProcessId() && Visible(next)) return next;
  }
  return nullptr;
}

// `upper` lies above `lower` in the Z order.
bool Above(HWND upper, HWND lower) {
  for (HWND next = ::GetWindow(upper, GW_HWNDNEXT); next; next = ::GetWindow(next, GW_HWNDNEXT))
    if (next == lower) return true;
  return false;
}

// The shadow lies directly behind its form (among this program's visible windows).
bool DirectlyBehind(HWND shadow, HWND form) { return NextOwnVisibleWindow(form) == shadow; }

// Watches the shadow for `ms`, looking at the order after every message: true when it never lay
// above its form. The system shows a layered window again some milliseconds after it was shown
// or updated, each time it may lift it; the shadow's own timers would put it back later (every
// 200 ms after a placement, every 5 s otherwise), so the watch looks from the change on.
bool NeverAbove(HWND shadow, HWND form, DWORD ms) {
  return !Pump([&] { return Above(shadow, form); }, ms);
}
constexpr DWORD kWatchMs = 1000;

class FormShadowTest : public ::testing::Test {
 protected:
  FormShadowTest() : form(forms::Application().CreateForm<PlainForm>()) {
    form->SetBounds(100, 120, 400, 300);
    form->Show();
  }
  ~FormShadowTest() override {
    if (forms::Application().Exists(form)) forms::Application().FreeForm(form);
  }
  // Hooks and activates the shadow and waits until it shows around the form.
  void Activate(TFormShadow& shadow) {
    shadow.SetParentForm(form->Handle());
    shadow.SetActive(true);
    ASSERT_TRUE(Pump([&] { return Visible(shadow.Handle()) && shadow.Blend().width > 0; }));
  }
  // Lets the refresh timer (200 ms after the activation's placement) run and the system settle.
  static void LetTheRefreshTimerRun() {
    Pump([] { return false; }, kRefreshSettleMs);
  }
  static constexpr DWORD kRefreshSettleMs = 1500;
  PlainForm* form;
};

}  // namespace

TEST_F(FormShadowTest, SitsBehindTheFormSixteenPixelsLargerOnEverySide) {
  TFormShadow shadow;
  Activate(shadow);
  EXPECT_EQ(shadow.Blend().width, 432);
  EXPECT_EQ(shadow.Blend().height, 332);
  EXPECT_TRUE(SameRect(Rect(shadow.Handle()), RECT{84, 104, 84 + 432, 104 + 332}));
  // Other programs' windows coming and going may raise the form for a moment; the shadow
  // follows it back behind the form on the form's next position change.
  EXPECT_TRUE(Pump([&] { return NextOwnVisibleWindow(form->Handle()) == shadow.Handle(); }));

  const HWND h = shadow.Handle();
  const DWORD ex = DWORD(::GetWindowLongPtrW(h, GWL_EXSTYLE));
  EXPECT_EQ(ex & 0x08080080u, 0x08080080u);  // layered, tool window, no activation
  EXPECT_TRUE(::GetWindowLongPtrW(h, GWL_STYLE) & WS_POPUP);
  EXPECT_EQ(::GetClassLongPtrW(h, GCL_STYLE), 0x28);
  EXPECT_EQ(::GetWindow(h, GW_OWNER), ::GetWindow(form->Handle(), GW_OWNER));
  EXPECT_EQ(::SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(86, 106)), HTTRANSPARENT);

  // Every pixel the layered window shows is premultiplied by its alpha.
  const borderless::Bitmap32& blend = shadow.Blend();
  int bad = 0, coloured = 0;
  for (int y = 0; y < blend.height; ++y)
    for (int x = 0; x < blend.width; ++x) {
      const std::uint8_t* p = blend.At(x, y);
      if (p[3]) ++coloured;
      if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3]) ++bad;
    }
  EXPECT_GT(coloured, 2 * 432 * 10);
  EXPECT_EQ(bad, 0);
}

TEST_F(FormShadowTest, AFormAtMostSixteenPixelsWideOrHighHasItsShadowBehindIt) {
  for (const SIZE size : {SIZE{16, 60}, SIZE{60, 16}, SIZE{1, 1}}) {
    SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
    form->SetBounds(100, 120, size.cx, size.cy);
    TFormShadow shadow;
    Activate(shadow);
    EXPECT_EQ(shadow.Blend().width, size.cx + 32);
    EXPECT_EQ(shadow.Blend().height, size.cy + 32);
    EXPECT_TRUE(SameRect(Rect(shadow.Handle()), RECT{84, 104, 116 + size.cx, 136 + size.cy}));
    EXPECT_TRUE(NeverAbove(shadow.Handle(), form->Handle(), kWatchMs));
    EXPECT_TRUE(Pump([&] { return DirectlyBehind(shadow.Handle(), form->Handle()); }));
  }
}

TEST_F(FormShadowTest, NeverRisesAboveItsFormAndKeepsItsCentreClear) {
  TFormShadow shadow;
  const HWND h = shadow.Handle(), f = form->Handle();
  shadow.SetParentForm(f);
  shadow.SetActive(true);
  // Activation, the first layered update, the refresh timer.
  EXPECT_TRUE(NeverAbove(h, f, kWatchMs));
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"hidden and shown",
       [&] {
         form->Hide();
         form->Show();
       }},
      {"grown", [&] { form->SetBounds(100, 120, 500, 360); }},
      {"shrunk", [&] { form->SetBounds(100, 120, 300, 200); }},
      {"moved", [&] { form->SetBounds(140, 150, 300, 200); }},
      {"recoloured", [&] { shadow.SetShadowColor(RGB(0, 0, 128)); }},
      {"offset", [&] { shadow.SetShadowOffset(4); }},
      {"rebuilt", [&] { ::PostMessageW(h, borderless::kWmResetShadow, 0, 0); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    EXPECT_FALSE(Above(h, f)) << "right after the change";
    EXPECT_TRUE(NeverAbove(h, f, kWatchMs));
  }
  EXPECT_TRUE(Pump([&] { return DirectlyBehind(h, f); }));
  // Where the form lies (4 pixels right of and below its place without the offset) the shadow
  // is wholly clear: no still picture of the form, no coloured row under its edge.
  const borderless::Bitmap32& blend = shadow.Blend();
  ASSERT_EQ(blend.width, 332);
  int covered = 0;
  for (int y = 12; y < 12 + 200; ++y)
    for (int x = 12; x < 12 + 300; ++x) covered += blend.At(x, y)[3] != 0;
  EXPECT_EQ(covered, 0);
  EXPECT_GT(blend.At(316, 100)[3], 0) << "the shadow itself is still there";
}

TEST_F(FormShadowTest, ShadowOfAnOwnedFormLiesBetweenTheFormAndItsOwner) {
  form->SetBounds(100, 120, 600, 400);
  PlainForm* owned = forms::Application().CreateForm<PlainForm>(form->Handle());
  owned->SetBounds(200, 200, 300, 200);
  owned->Show();
  TFormShadow shadow;
  shadow.SetParentForm(owned->Handle());
  shadow.SetActive(true);
  ASSERT_TRUE(Pump([&] { return Visible(shadow.Handle()); }));
  LetTheRefreshTimerRun();
  EXPECT_EQ(::GetWindow(shadow.Handle(), GW_OWNER), form->Handle());
  const auto between = [&] {
    return DirectlyBehind(shadow.Handle(), owned->Handle()) &&
           Above(shadow.Handle(), form->Handle());
  };
  owned->BringToFront();
  EXPECT_TRUE(Pump(between));
  // The owner coming to the front lifts the windows it owns, the shadow among them.
  form->BringToFront();
  EXPECT_TRUE(Pump(between));
  EXPECT_FALSE(Above(shadow.Handle(), owned->Handle()));
  forms::Application().FreeForm(owned);
}

TEST_F(FormShadowTest, OutlivesAnOwnerThatGoesFirst) {
  PlainForm* owner = forms::Application().CreateForm<PlainForm>();
  owner->SetBounds(50, 50, 700, 500);
  owner->Show();
  form->SetOwner(owner->Handle());
  TFormShadow shadow;
  Activate(shadow);
  // The form is handed to another owner before its owner goes (as a closing page window hands
  // on the windows it opened); the system takes the windows the owner still owns with it.
  form->SetOwner(forms::Application().Handle());
  forms::Application().FreeForm(owner);
  form->SetBounds(150, 160, 400, 300);
  EXPECT_TRUE(Pump([&] {
    return ::IsWindow(shadow.Handle()) && Visible(shadow.Handle()) &&
           SameRect(Rect(shadow.Handle()), RECT{134, 144, 566, 476}) &&
           DirectlyBehind(shadow.Handle(), form->Handle());
  }));
}

TEST_F(FormShadowTest, FollowsMovesRebuildsOnShrinkingAndHidesWhileNotNormal) {
  TFormShadow shadow;
  Activate(shadow);
  const int built = shadow.RebuildCount();
  form->SetBounds(150, 160, 400, 300);
  ASSERT_TRUE(Pump([&] { return SameRect(Rect(shadow.Handle()), RECT{134, 144, 566, 476}); }));
  EXPECT_EQ(shadow.RebuildCount(), built) << "a plain move rebuilt the shadow";

  form->SetBounds(150, 160, 300, 200);
  EXPECT_EQ(shadow.RebuildCount(), built + 1);
  EXPECT_EQ(shadow.Blend().width, 332);
  EXPECT_EQ(shadow.Blend().height, 232);
  EXPECT_TRUE(SameRect(Rect(shadow.Handle()), RECT{134, 144, 134 + 332, 144 + 232}));

  form->SetWindowState(forms::TWindowState::wsMinimized);
  EXPECT_FALSE(Visible(shadow.Handle()));
  form->SetWindowState(forms::TWindowState::wsNormal);
  EXPECT_TRUE(Visible(shadow.Handle()));
  form->SetWindowState(forms::TWindowState::wsMaximized);
  EXPECT_FALSE(Visible(shadow.Handle()));
  form->SetWindowState(forms::TWindowState::wsNormal);
  EXPECT_TRUE(Visible(shadow.Handle()));
  form->Hide();
  EXPECT_FALSE(Visible(shadow.Handle()));
}

TEST_F(FormShadowTest, LetsGoOfTheFormWhenEitherGoes) {
  const LONG_PTR own = ::GetWindowLongPtrW(form->Handle(), GWLP_WNDPROC);
  {
    TFormShadow shadow;
    shadow.SetParentForm(form->Handle());
    EXPECT_NE(::GetWindowLongPtrW(form->Handle(), GWLP_WNDPROC), own);
  }
  EXPECT_EQ(::GetWindowLongPtrW(form->Handle(), GWLP_WNDPROC), own);

  TFormShadow shadow;
  Activate(shadow);
  forms::Application().FreeForm(form);
  EXPECT_EQ(shadow.ParentForm(), nullptr);
  EXPECT_FALSE(Visible(shadow.Handle()));
  // Switched off and on again without a form: nothing to follow, nothing breaks.
  shadow.SetActive(false);
  shadow.ResetShadow();
  EXPECT_FALSE(Visible(shadow.Handle()));
}
