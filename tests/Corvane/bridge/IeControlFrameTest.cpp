// A framework window of the Internet Explorer core without the stand-in: its frame hosts Wine's
// WebBrowser control in its panel, sizes it with the window, catches command URLs in the
// control's BeforeNavigate2 and frees the control with the window, also mid-navigation.
#include <gtest/gtest.h>

#include "BridgeFixture.h"
#include "Win/Ansi.h"
#include "ie/ControlSite.h"
#include "ie/IeBrowser.h"
#include "support/TestSupport.h"
#include "windows/MainForm.h"

using namespace bridge_test;
using testing_support::ExeDir;

namespace {

int WidthOf(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return r.right - r.left;
}

}  // namespace

TEST(IeControlFrame, HostsTheControlInItsPanelAndFreesItWithItsWindow) {
  EngineFolder folder(RenderMode::Thread);
  testing_support::WriteFileBytes(folder / L"ie.html", "<title>ie page</title>");
  EXPECT_TRUE(folder.Run("IeControlFrameChild", "RealControl"));
  // The control was made without a failure to log.
  EXPECT_EQ(folder.DayLogs().find("WebBrowser control cannot be made"), std::string::npos);
}

TEST(IeControlFrameChild, DISABLED_RealControl) {
  Host host;
  ASSERT_TRUE(host.started());
  const std::string page = win::WideToAnsi(L"file:///" + ExeDir() + L"ie.html");
  windows::TMainForm* form = host.Open(page, nullptr, true);
  ASSERT_TRUE(form);
  windows::IBrowserFrame* frame = form->getCurrentCef(false);
  ASSERT_TRUE(frame && frame->IeBrowser());
  ie::IIeBrowser* control = frame->IeBrowser();
  const HWND window = control->Window();
  EXPECT_EQ(testing_support::ClassNameOf(window), L"Shell Embedding");
  const HWND panel = ::GetParent(window);
  EXPECT_EQ(::GetParent(panel), frame->Handle()) << "the control lies in the frame's panel";
  EXPECT_TRUE(control->Silent()) << "the frame navigates silently";

  // Resized with its window: the control follows the panel.
  ASSERT_TRUE(host.Pump([&] { return WidthOf(panel) > 0 && WidthOf(window) >= WidthOf(panel); }));
  const int border = WidthOf(window) - WidthOf(panel);
  const int panelWidth = WidthOf(panel);
  form->SetBounds(10, 10, 640, 480);
  EXPECT_TRUE(host.Pump([&] {
    return WidthOf(panel) != panelWidth && WidthOf(window) == WidthOf(panel) + border;
  })) << WidthOf(panel)
      << " " << panelWidth << " " << WidthOf(window) << " " << border;

  // A command URL is caught in the control's BeforeNavigate2.
  frame->LoadUrl("tamberk://Maximum");
  EXPECT_TRUE(host.Pump([&] { return form->WindowState() == forms::TWindowState::wsMaximized; }));

  // The window goes while its control navigates: the control goes with it, and nothing of our
  // container stays behind.
  frame->LoadUrl(page + "?again");
  form->SetCanClose(true);
  ::PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(host.Pump([&] { return !windows::IsLiveForm(form); }));
  EXPECT_FALSE(::IsWindow(window));
  host.Pump([] { return false; }, 500);
  EXPECT_EQ(ie::ContainerObjectCount::Live(), 0);
  EndChild();
}
