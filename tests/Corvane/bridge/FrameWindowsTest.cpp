// The frame inside the framework's windows: the debug buttons, a page's modal window and the
// opener enabled again after it, reloading a URL that holds script quotes, messages with ids
// nobody handed out, and bringing a window to the front (2358).
#include <gtest/gtest.h>

#include "BridgeFixture.h"
#include "frame/MyBrowser.h"
#include "windows/MainForm.h"
#include "windows/SubBrowser.h"

using namespace bridge_test;

namespace {

void Click(forms::TFlatButton* button) {
  ::SendMessageW(button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  ::SendMessageW(button->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

// True when window `a` is above window `b` in the z-order.
bool Above(HWND a, HWND b) {
  for (HWND h = ::GetWindow(a, GW_HWNDNEXT); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (h == b) return true;
  return false;
}

}  // namespace

TEST(FrameWindows, DebugButtonsModalPagesAndReload) {
  EngineFolder folder(RenderMode::Thread);
  testing_support::WriteFileBytes(folder / L"config.ini", "[system]\r\nDebug=1\r\n");
  EXPECT_TRUE(folder.Run("FrameWindowsChild", "DebugButtonsModalPagesAndReload"));
}

TEST(FrameWindowsChild, DISABLED_DebugButtonsModalPagesAndReload) {
  Host host;
  ASSERT_TRUE(host.started());
  host.Serve({{"opener.html", R"(<title>opener</title>)"},
              {"modal.html", R"(<title>modal</title>)"},
              {"r.html", R"(<script>document.title = "r " + location.href;</script>)"}});
  windows::TMainForm* opener = host.Open("page://site/opener.html");
  ASSERT_TRUE(opener);
  ASSERT_TRUE(host.WaitTitle("opener"));

  // The debug switch is on: the window shows its debug buttons; "调试" opens the tools.
  auto* sub = dynamic_cast<windows::TfrmSubBrowser*>(opener);
  ASSERT_TRUE(sub);
  ASSERT_TRUE(host.Pump([&] { return sub->DebugButton(0) != nullptr; }));
  EXPECT_EQ(sub->DebugButton(0)->Text(), L"调试");
  EXPECT_EQ(sub->DebugButton(1)->Text(), L"刷新");
  EXPECT_EQ(sub->DebugButton(2)->Text(), L"关闭");
  Click(sub->DebugButton(0));
  EXPECT_TRUE(host.Pump([] { return ::FindWindowW(L"TfrmWEBDebug", nullptr) != nullptr; }));

  // A modal window of the page: the opener waits disabled; the result reaches its callback
  // and the opener is enabled again.
  windows::IBrowserFrame* frame = opener->getCurrentCef(false);
  frame->ExecuteScript(
      "Form.Show('page://site/modal.html', false, 300, 200, 'M', '', '', '', "
      "function (r, s) { document.title = 'modal said ' + r + ' ' + s; });");
  ASSERT_TRUE(host.WaitTitle("modal"));
  EXPECT_FALSE(::IsWindowEnabled(opener->Handle()));
  EXPECT_FALSE(::IsWindowEnabled(frame->Handle()));
  windows::TMainForm* modal = nullptr;
  for (HostEvent& e : host.EventsOfType(1))
    if (e.params["Text"] == "modal")
      modal = reinterpret_cast<windows::TMainForm*>(
          ::SendMessageW(e.sender, windows::wm::WM_WEB_GET_FORM, 0, 0));
  ASSERT_TRUE(modal);
  modal->getCurrentCef(false)->ExecuteScript("Form.ModalResult(7, 'ok');");
  EXPECT_TRUE(host.WaitTitle("modal said 7 ok"));
  EXPECT_TRUE(host.Pump(
      [&] { return ::IsWindowEnabled(opener->Handle()) && ::IsWindowEnabled(frame->Handle()); }));

  // Messages whose ids or addresses nobody handed out are ignored.
  ::PostMessageW(frame->Handle(), 2045, 0xDEAD, 0);
  ::PostMessageW(frame->Handle(), frame::kWmReshowModal, 0x1234, 0);
  ::PostMessageW(frame->Handle(), 2029, 77, 0);

  // Reloading a URL with quotes in it reloads that URL.
  frame->LoadUrl("page://site/r.html?q=\"x'y");
  ASSERT_TRUE(host.WaitTitle("r page://site/r.html?q=\"x'y"));
  frame->Reload();
  EXPECT_TRUE(host.Pump([&] {
    int n = 0;
    for (HostEvent& e : host.EventsOfType(1))
      if (e.params["Text"] == "r page://site/r.html?q=\"x'y") ++n;
    return n == 2;
  }));

  // Message 2358 brings a window that no caller owns above the others.
  windows::TMainForm* other = host.Open("page://site/modal.html");
  ASSERT_TRUE(other);
  ASSERT_TRUE(host.Pump([&] { return ::IsWindowVisible(other->Handle()) != FALSE; }));
  ::SetWindowPos(other->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_TRUE(Above(other->Handle(), opener->Handle()));
  ::PostMessageW(opener->Handle(), windows::wm::WM_FRAME_BRING_FRONT, 0, 0);
  EXPECT_TRUE(host.Pump([&] { return Above(opener->Handle(), other->Handle()); }));

  EndChild();
}
