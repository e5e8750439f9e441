// The window of a web-core form: its command URLs, its window states standing alone and embedded
// in a host's window (a parent set with SetParent alone), the ways it closes and the event 8
// they raise, its title bar (a press anywhere on it moves the form, a double click maximises),
// its size and place from window options, the load failures that bring its offline page, and
// its drag loop when the form goes in the middle of it. Real mouse input (SendInput) where the
// system's mouse takes part.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "WebCoreFixture.h"
#include "Win/Ansi.h"
#include "corvane/CorvaneApi.h"
#include "forms/Application.h"
#include "shell/CorvaneContext.h"
#include "shell/Quillon.h"
#include "support/RealInput.h"
#include "webcore/FrmCefWebCore.h"
#include "webcore/FrmIEWebCore.h"
#include "webcore/TitleLabel.h"

using namespace bridge_test;
using namespace webcore_test;
using testing_support::LeftButtonHeld;
using testing_support::MouseTo;

namespace {

using State = forms::TWindowState;

// A web-core form of the engine's core with window options, shown at the URL.
webcore::TfrmCefWebCore* OpenStyled(
    Host& host, const std::string& url,
    std::initializer_list<std::pair<const char*, const char*>> opts) {
  auto* form = dynamic_cast<webcore::TfrmCefWebCore*>(
      FormOf(GetWebCoreFormEx(nullptr, &host, 0, nullptr, host.Handler(), nullptr)));
  if (!form) return nullptr;
  auto options = shell::TControlParamsInf::Create();
  for (const auto& [key, value] : opts) options->SetParamValue(key, value);
  form->SetFormStyle(nullptr, &host, false, host.Handler(), options.get());
  form->Show();
  if (!url.empty()) form->SetUrl(url);
  return form;
}

size_t CountOf(Host& host, int type, HWND sender) {
  size_t n = 0;
  for (const HostEvent& e : host.EventsOfType(type)) n += e.sender == sender;
  return n;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A window of the host program that a form is put into.
class HostWindow : public forms::TForm {
 public:
  HostWindow() : TForm(L"WebCoreHostWindow") {}
};

// A web-core form large enough that its memory goes back to the system when it is freed: a
// read of it afterwards faults instead of passing unseen.
class LargeForm : public webcore::TFrmBaseWebCore {
 public:
  LargeForm() : TFrmBaseWebCore(L"LargeWebCoreForm") {}
  void ShowDebug() override {}
  void ExecuteScript(const std::string&) override {}
  bool CallJsParamFun(std::int32_t, const std::string&) override { return false; }
  void StopLoad() override {}
  bool UseIE() const override { return false; }

 private:
  char room_[4 << 20] = {};
};

}  // namespace

TEST(WebCoreWindows, CommandUrlsActOnTheFormItself) {
  EngineFolder folder(RenderMode::Thread);
  folder.AddFake(L"recorder.exe");
  EXPECT_TRUE(folder.Run("WebCoreWindowsChild", "CommandUrls"));
  const std::string logs = folder.DayLogs();
  EXPECT_NE(logs.find("Recive FLashCefWindow ... :tamberk://NewMsgRecive?x"), std::string::npos);
}

TEST(WebCoreWindowsChild, DISABLED_CommandUrls) {
  Host host;
  ASSERT_TRUE(host.started());
  host.Serve({{"p.html", "<title>p</title>"}});
  webcore::TfrmCefWebCore* form =
      OpenStyled(host, "page://site/p.html", {{"HideHeadBar", "0"}, {"HideActionButton", "0"}});
  ASSERT_TRUE(form);
  ASSERT_TRUE(host.WaitTitle("p"));
  const RECT bounds = form->BoundsRect();
  const size_t events = host.Events().size();

  // Not a command, and the commands that are taken and do nothing here.
  for (const wchar_t* url : {L"http://site/x", L"tamberk://SetParams?x", L"tamberk://DLL/a.dll/f",
                             L"tamberk://NewMsgRecive?x", L"tamberk://MoveWindow"}) {
    EXPECT_EQ(form->ExecuteTamberkAction(url), url[0] == L't') << win::WideToAnsi(url);
  }
  host.Pump([] { return false; }, 300);
  EXPECT_EQ(form->WindowState(), State::wsNormal);
  EXPECT_TRUE(SameRect(form->BoundsRect(), bounds));
  EXPECT_EQ(form->Url(), "page://site/p.html");
  EXPECT_EQ(host.Events().size(), events) << "nothing was raised";

  // Programs: one with its parameters, and one named by a URL to open.
  std::wstring app = testing_support::ExeDir();
  for (auto& c : app)
    if (c == L'\\') c = L'/';
  EXPECT_TRUE(form->ExecuteTamberkAction(L"tamberk://OpenApp?" + app + L"recorder.exe%20x%20y"));
  EXPECT_TRUE(form->ExecuteTamberkAction(L"tamberk://OpeURL?zqUrl=" + app + L"recorder.exe;"));
  EXPECT_TRUE(host.Pump([] {
    const std::string started =
        testing_support::ReadFileBytes(testing_support::EnvVar(L"CORVANE_FAKE_JOURNAL"));
    return started.find("recorder.exe|x y|") != std::string::npos &&
           started.find("recorder.exe||") != std::string::npos;
  }));

  // Window states: the prefix test ignores case; "Max" toggles.
  struct Step {
    const wchar_t* url;
    State state;
  };
  for (const Step s :
       {Step{L"TAMBERK://max", State::wsMaximized}, Step{L"tamberk://Max", State::wsNormal},
        Step{L"tamberk://Min", State::wsMinimized}, Step{L"tamberk://Restore", State::wsNormal}}) {
    EXPECT_TRUE(form->ExecuteTamberkAction(s.url));
    EXPECT_TRUE(host.Pump([&] { return form->WindowState() == s.state; }))
        << win::WideToAnsi(s.url);
  }
  // Restored, the form is border-less again with its shadow on.
  EXPECT_TRUE(host.Pump([&] { return form->BorderStyle() == forms::TBorderStyle::bsNone; }));
  EXPECT_TRUE(host.Pump([&] { return form->Shadow() && form->Shadow()->Active(); }));

  // Refresh loads the page again; Close closes a form that stands alone (no event 8 for that).
  const HWND hwnd = form->Handle();
  const size_t titles = host.EventsOfType(1).size();
  EXPECT_TRUE(form->ExecuteTamberkAction(L"tamberk://Refresh"));
  EXPECT_TRUE(host.Pump([&] { return host.EventsOfType(1).size() > titles; }));
  EXPECT_TRUE(form->ExecuteTamberkAction(L"tamberk://Close"));
  EXPECT_TRUE(host.Pump([&] { return !forms::Application().Exists(form); }));
  EXPECT_EQ(CountOf(host, 8, hwnd), 0u);
  EndChild();
}

TEST(WebCoreWindows, EmbeddedFormsActOnTheirHostWindowAndStayOpen) {
  EngineFolder folder(RenderMode::Thread);
  EXPECT_TRUE(folder.Run("WebCoreWindowsChild", "Embedded"));
}

TEST(WebCoreWindowsChild, DISABLED_Embedded) {
  Host host;
  ASSERT_TRUE(host.started());
  host.Serve({{"p.html", "<title>p</title>"}, {"q.html", "<title>q</title>"}});
  webcore::TfrmCefWebCore* alone = OpenStyled(host, "page://site/q.html", {});
  ASSERT_TRUE(alone);
  ASSERT_TRUE(host.WaitTitle("q"));
  webcore::TfrmCefWebCore* form = OpenStyled(host, "page://site/p.html", {});
  ASSERT_TRUE(form);
  ASSERT_TRUE(host.WaitTitle("p"));
  HostWindow* outer = forms::Application().CreateForm<HostWindow>();
  outer->SetBounds(50, 50, 800, 600);
  outer->Show();
  // Put in with SetParent alone, as a host does: no WS_CHILD.
  ::SetParent(form->Handle(), outer->Handle());
  ASSERT_FALSE(::GetWindowLongPtrW(form->Handle(), GWL_STYLE) & WS_CHILD);
  EXPECT_TRUE(form->isIncSubProcForm());
  EXPECT_FALSE(alone->isIncSubProcForm());
  // Shown through 2039 it loses the root panel's border and its resize edges.
  ::SendMessageW(form->Handle(), 2039, 1, 0);
  EXPECT_TRUE(form->Fixed());

  // The page's "Max" toggles an embedded form itself, and nothing standing alone.
  form->ExecuteScript("Form.Max();");
  EXPECT_TRUE(host.Pump([&] { return form->WindowState() == State::wsMaximized; }));
  form->ExecuteScript("Form.Max();");
  EXPECT_TRUE(host.Pump([&] { return form->WindowState() == State::wsNormal; }));
  alone->ExecuteScript("Form.Max(); document.title = 'max asked';");
  ASSERT_TRUE(host.WaitTitle("max asked"));
  host.Pump([] { return false; }, 300);
  EXPECT_EQ(alone->WindowState(), State::wsNormal);

  // The command URLs act on the host's window.
  auto outerIs = [&](bool (*test)(HWND)) {
    return host.Pump([&] { return test(outer->Handle()); });
  };
  EXPECT_TRUE(form->ExecuteTamberkAction(L"tamberk://Max"));
  EXPECT_TRUE(outerIs([](HWND h) { return ::IsZoomed(h) != FALSE; }));
  EXPECT_TRUE(form->ExecuteTamberkAction(L"tamberk://Max"));
  EXPECT_TRUE(outerIs([](HWND h) { return !::IsZoomed(h) && !::IsIconic(h); }));
  form->ExecuteScript("Form.Min();");
  EXPECT_TRUE(outerIs([](HWND h) { return ::IsIconic(h) != FALSE; }));
  EXPECT_TRUE(form->ExecuteTamberkAction(L"tamberk://Restore"));
  EXPECT_TRUE(outerIs([](HWND h) { return !::IsIconic(h) && !::IsZoomed(h); }));

  // Closing only tells the host (event 8 with the URL): the form stays.
  form->ExecuteScript("Form.Close();");
  EXPECT_TRUE(host.Pump([&] { return CountOf(host, 8, form->Handle()) == 1; }));
  EXPECT_TRUE(form->ExecuteTamberkAction(L"tamberk://Close"));
  EXPECT_TRUE(host.Pump([&] { return CountOf(host, 8, form->Handle()) == 2; }));
  for (const HostEvent& e : host.EventsOfType(8)) {
    EXPECT_EQ(e.name, "OnEventWindowClose");
    EXPECT_EQ(e.params.at("URL"), "page://site/p.html");
  }
  host.Pump([] { return false; }, 300);
  EXPECT_TRUE(forms::Application().Exists(form));

  // Standing alone, the page's "Close" tells the host and closes the form.
  alone->ExecuteScript("Form.Close();");
  EXPECT_TRUE(host.Pump([&] { return !forms::Application().Exists(alone); }));
  EXPECT_EQ(host.EventsOfType(8).size(), 3u);
  EndChild();
}

TEST(WebCoreWindows, TitleBarPlacementAndLabel) {
  EngineFolder folder(RenderMode::Thread);
  EXPECT_TRUE(folder.Run("WebCoreWindowsChild", "TitleBar"));
}

TEST(WebCoreWindowsChild, DISABLED_TitleBar) {
  Host host;
  ASSERT_TRUE(host.started());
  webcore::TfrmCefWebCore* form =
      OpenStyled(host, "", {{"HideHeadBar", "0"}, {"HideActionButton", "0"}});
  ASSERT_TRUE(form);

  // The title: SimSun of 12 pixels, grey.
  LOGFONTW lf{};
  ASSERT_TRUE(::GetObjectW(form->TitleLabel().Font(), sizeof lf, &lf));
  EXPECT_STREQ(lf.lfFaceName, L"宋体");
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_EQ(webcore::TTitleLabel::kTextColor, RGB(108, 108, 108));

  // Styled again (a named form a page asks for anew), a shown form keeps its place.
  form->SetBounds(60, 70, 640, 480);
  auto options = shell::TControlParamsInf::Create();
  options->SetParamValue("HideHeadBar", "0");
  options->SetParamValue("HideActionButton", "0");
  options->SetIntParamValue("Width", 500);
  options->SetIntParamValue("Height", 300);
  form->SetFormStyle(nullptr, &host, false, host.Handler(), options.get());
  EXPECT_TRUE(SameRect(form->BoundsRect(), {60, 70, 560, 370}));

  // A point of the title bar that none of its controls covers.
  const HWND head = ::GetParent(form->TitleLabel().Handle());
  RECT headRect;
  ::GetClientRect(head, &headRect);
  POINT bare{-1, 12};
  for (int x = headRect.right - 10; x > 10 && bare.x < 0; --x)
    if (::ChildWindowFromPointEx(head, {x, 12}, CWP_ALL) == head) bare.x = x;
  ASSERT_GE(bare.x, 0);
  ::ClientToScreen(head, &bare);
  ::SetWindowPos(form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ASSERT_TRUE(host.Pump([&] { return ::WindowFromPoint(bare) == form->Handle(); }));

  // A press there moves the form with the mouse (the system's move runs its own loop, so the
  // mouse is worked from another thread).
  std::atomic<bool> moved{false};
  std::thread mouse([&] {
    MouseTo(bare);
    {
      LeftButtonHeld button;
      for (int step = 1; step <= 4; ++step) {
        ::Sleep(50);
        MouseTo({bare.x + 10 * step, bare.y + 5 * step});
      }
      ::Sleep(100);
    }
    moved = true;
  });
  EXPECT_TRUE(host.Pump([&] {
    return moved && SameRect(form->BoundsRect(), {100, 90, 600, 390});
  }));
  mouse.join();

  // A double click there toggles maximised and normal.
  const POINT client = [&] {
    POINT p{bare.x + 40, bare.y + 20};
    ::ScreenToClient(form->Handle(), &p);
    return p;
  }();
  ::SendMessageW(form->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(client.x, client.y));
  EXPECT_EQ(form->WindowState(), State::wsMaximized);
  ::SendMessageW(form->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(client.x, client.y));
  EXPECT_EQ(form->WindowState(), State::wsNormal);
  EndChild();
}

TEST(WebCoreWindows, LoadFailuresBringTheOfflinePage) {
  EngineFolder folder(RenderMode::Thread);
  folder.AddIeStandin();  // the IE form's error page is the stand-in's
  ::CreateDirectoryW((folder / L"offLine").c_str(), nullptr);
  testing_support::WriteFileBytes(folder / L"offLine\\OffLine.html", "<title>offline</title>");
  EXPECT_TRUE(folder.Run("WebCoreWindowsChild", "LoadFailures"));
}

TEST(WebCoreWindowsChild, DISABLED_LoadFailures) {
  Host host;
  ASSERT_TRUE(host.started());
  host.Serve({{"p.html", "<title>p</title>"}});
  const std::string offline =
      win::WideToAnsi(shell::TQuillon::LibraryFolder()) + "offLine\\OffLine.html";
  webcore::TfrmCefWebCore* form = OpenStyled(host, "page://site/p.html", {});
  ASSERT_TRUE(form);
  ASSERT_TRUE(host.WaitTitle("p"));
  // Reasons 4 and 5 raise event 11 and leave the page; any other brings the offline page.
  for (const unsigned reason : {4u, 5u, 2u}) {
    const size_t before = CountOf(host, 11, form->Handle());
    ::PostMessageW(form->Handle(), 2027, reason, 0);
    EXPECT_TRUE(host.Pump([&] { return CountOf(host, 11, form->Handle()) == before + 1; }));
    EXPECT_EQ(form->Offlined(), reason == 2u) << reason;
  }
  EXPECT_EQ(form->LastUrl(), offline);
  for (const HostEvent& e : host.EventsOfType(11)) {
    EXPECT_EQ(e.name, "OnLoadFailed");
    EXPECT_EQ(e.params.at("URL"), "page://site/p.html");
    EXPECT_EQ(e.params.at("OfflineUrl"), offline);
  }
  // A form showing nothing has nothing that failed.
  webcore::TfrmCefWebCore* blank = OpenStyled(host, "", {});
  ASSERT_TRUE(blank);
  blank->SetUrl("");
  ::PostMessageW(blank->Handle(), 2027, 2, 0);
  host.Pump([] { return false; }, 300);
  EXPECT_EQ(CountOf(host, 11, blank->Handle()), 0u);
  EXPECT_FALSE(blank->Offlined());

  // The Internet Explorer control's own error page counts as a failed load.
  auto* ie = FormOf(GetWebCoreFormEx(nullptr, &host, 1, nullptr, host.Handler(), nullptr));
  ASSERT_TRUE(ie);
  ie->SetUrl(win::WideToAnsi(testing_support::ExeDir()) + "missing.html");
  EXPECT_TRUE(host.Pump([&] { return CountOf(host, 11, ie->Handle()) >= 1; }))
      << CountOf(host, 11, ie->Handle());
  EXPECT_TRUE(host.Pump([&] { return ie->Offlined() && ie->LastUrl() == offline; }));
  EndChild();
}

TEST(WebCoreWindows, TheDragLoopOutlivesItsFormClosing) {
  EngineFolder folder(RenderMode::Thread);
  EXPECT_TRUE(folder.Run("WebCoreWindowsChild", "DragLoopAndClose"));
}

TEST(WebCoreWindowsChild, DISABLED_DragLoopAndClose) {
  Host host;
  ASSERT_TRUE(host.started());
  LargeForm* form = forms::Application().CreateForm<LargeForm>();
  form->SetBounds(100, 100, 300, 200);
  form->Show();
  const HWND hwnd = form->Handle();
  ASSERT_TRUE(MouseTo({20, 700}));  // off the form: the press is nobody's
  LeftButtonHeld button;
  // The drag loop waits for the mouse to move, handling the messages meanwhile: a close request
  // among them frees the form while its step still runs.
  ASSERT_TRUE(host.Pump([] { return (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }));
  form->MoveWindow();
  ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(host.Pump([&] { return !::IsWindow(hwnd); }));
  host.Pump([] { return false; }, 300);
  button.Release();
  EndChild();
}
