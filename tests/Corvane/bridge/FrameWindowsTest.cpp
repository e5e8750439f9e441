// The frame inside the framework's windows: the debug buttons, the debug window's shortcut and
// font, a page's modal window and the opener enabled again after it, a window shown modally
// again (2032), sizing after the queued messages (2033), reloading (a URL that holds script
// quotes, a local file, a frame without engine browser), messages with ids nobody handed out,
// and bringing a window to the front (2358).
#include <gtest/gtest.h>

#include <functional>

#include "BridgeFixture.h"
#include "Win/Ansi.h"
#include "frame/MyBrowser.h"
#include "shell/FrameMessages.h"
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

// A message-only window of the test: each message posted to it runs `onMessage`, to see what
// holds when the message is taken from the queue.
class Probe {
 public:
  explicit Probe(std::function<void()> onMessage) : onMessage_(std::move(onMessage)) {
    static const bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &Proc;
      wc.hInstance = ::GetModuleHandleW(nullptr);
      wc.lpszClassName = L"BridgeTestProbe";
      return ::RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    hwnd_ = ::CreateWindowExW(0, L"BridgeTestProbe", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~Probe() { ::DestroyWindow(hwnd_); }
  void Post() { ::PostMessageW(hwnd_, WM_USER, 0, 0); }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<Probe*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && msg == WM_USER) self->onMessage_();
    return ::DefWindowProcW(hwnd, msg, wp, lp);
  }
  std::function<void()> onMessage_;
  HWND hwnd_ = nullptr;
};

// The engine's window of the page inside a frame.
HWND PageWindow(HWND frame) {
  return testing_support::FindDescendantOfClass(frame, L"CorvaneEngineBrowserWindow");
}

// Ctrl+Shift+F10 as the page's window receives it (the thread's key state says which modifiers
// are down).
void PressDebugShortcut(HWND target) {
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = keys[VK_SHIFT] = 0x80;
  ::SetKeyboardState(keys);
  ::PostMessageW(target, WM_SYSKEYDOWN, VK_F10, 1);
}

void ReleaseModifiers() {
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
  ::SetKeyboardState(keys);
}

int CountWindows(const wchar_t* className) {
  int n = 0;
  for (HWND w = ::FindWindowExW(nullptr, nullptr, className, nullptr); w;
       w = ::FindWindowExW(nullptr, w, className, nullptr))
    ++n;
  return n;
}

}  // namespace

TEST(FrameWindows, DebugButtonsModalPagesAndReload) {
  EngineFolder folder(RenderMode::Thread);
  testing_support::WriteFileBytes(folder / L"config.ini", "[system]\r\nDebug=1\r\n");
  testing_support::WriteFileBytes(folder / L"local.html",
                                  "<script>document.title = 'local ' + Math.random();</script>");
  EXPECT_TRUE(folder.Run("FrameWindowsChild", "DebugButtonsModalPagesAndReload"));
  // The engine's last word on the browser the frame let go.
  EXPECT_NE(folder.DayLogs().find("CEF OnBeforeClose"), std::string::npos);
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
  // Its font: SimSun of 13 pixels for the GB2312 character set.
  const HWND tools = ::FindWindowW(L"TfrmWEBDebug", nullptr);
  LOGFONTW font{};
  ASSERT_TRUE(::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(tools, WM_GETFONT, 0, 0)),
                           sizeof font, &font));
  EXPECT_EQ(std::wstring(font.lfFaceName), L"宋体");
  EXPECT_EQ(font.lfHeight, -13);
  EXPECT_EQ(font.lfCharSet, GB2312_CHARSET);

  // The shortcut opens the same window again while the page's own window has the focus.
  ::ShowWindow(tools, SW_HIDE);
  const HWND page = PageWindow(opener->getCurrentCef(false)->Handle());
  ASSERT_TRUE(page);
  ::SetFocus(page);
  PressDebugShortcut(page);
  EXPECT_TRUE(host.Pump([&] { return ::IsWindowVisible(tools) != FALSE; }));
  ReleaseModifiers();
  EXPECT_EQ(CountWindows(L"TfrmWEBDebug"), 1);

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

  // 2032 shows a window that is showing modally again: closed first under the guard, it is
  // hidden, not freed, and then shown modally (every other window disabled meanwhile).
  windows::TMainForm* again = host.Open("page://site/modal.html");
  ASSERT_TRUE(again);
  ASSERT_TRUE(host.Pump([&] { return ::IsWindowVisible(again->Handle()) != FALSE; }));
  again->SetCanClose(true);
  bool modalAgain = false;
  Probe inModal([&] {
    modalAgain = windows::IsLiveForm(again) && ::IsWindowVisible(again->Handle()) &&
                 !::IsWindowEnabled(opener->Handle());
  });
  ::PostMessageW(frame->Handle(), shell::kWmReshowModal, reinterpret_cast<WPARAM>(again), 0);
  inModal.Post();
  ::PostMessageW(again->Handle(), WM_CLOSE, 0, 0);  // ends the modal show
  EXPECT_TRUE(host.Pump([&] { return modalAgain; }));

  // 2033 handles what was queued before it and only then sizes the page.
  int handledFirst = 0;
  Probe queued([&] { ++handledFirst; });
  queued.Post();
  ::SendMessageW(frame->Handle(), shell::kWmResizeWeb, reinterpret_cast<WPARAM>(frame->Handle()),
                 1);
  EXPECT_EQ(handledFirst, 1);

  // Messages whose ids or addresses nobody handed out are ignored.
  ::PostMessageW(frame->Handle(), 2045, 0xDEAD, 0);
  ::PostMessageW(frame->Handle(), shell::kWmReshowModal, 0x1234, 0);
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

  // A local file is loaded again as a file (no script assigns a location); a frame whose engine
  // browser went loads its URL again in a new one.
  const std::string local = win::WideToAnsi(testing_support::ExeDir() + L"local.html");
  auto localLoads = [&] {
    int n = 0;
    for (HostEvent& e : host.EventsOfType(1))
      if (e.params["Text"].rfind("local ", 0) == 0 && e.sender == opener->Handle()) ++n;
    return n;
  };
  frame->LoadUrl(local);
  ASSERT_TRUE(host.Pump([&] { return localLoads() == 1; }));
  std::vector<CefString> scripts;
  StandinControl()->GetExecutedScripts(scripts);
  const size_t before = scripts.size();
  frame->Reload();
  EXPECT_TRUE(host.Pump([&] { return localLoads() == 2; }));
  scripts.clear();
  StandinControl()->GetExecutedScripts(scripts);
  for (size_t i = before; i < scripts.size(); ++i)
    EXPECT_EQ(scripts[i].ToString().find("window.location.href="), std::string::npos);
  frame->Detach();
  frame->Reload();
  // (The new browser loads the URL once more when the engine reports it made: count at least one.)
  EXPECT_TRUE(host.Pump([&] { return localLoads() >= 3; }));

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
