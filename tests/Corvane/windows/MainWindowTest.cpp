/*
 * Opens the framework main window, the main browser window and secondary windows, and checks how
 * they show, close and end the application. CreateFrameworkMainWindow comes before the browser
 * windows, and parameters are set before the step that uses them. The fixture supplies the
 * services, answers questions and records exit codes, so a test can go on after a close that would
 * end the process. Where the process must really end, or must run from another folder, a DISABLED_
 * case runs in a child process and a second test checks its exit code.
 */
#include <algorithm>
#include <cstring>

#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "WindowsFixture.h"
#include "forms/Application.h"
#include "rules/QuillonText.h"
#include "support/TestSupport.h"
#include "windows/BrowserWindowOpener.h"
#include "windows/CreateWebCorForm.h"
#include "windows/FrameworkWindows.h"
#include "windows/SubBrowser.h"

namespace {

void __stdcall HostHandler(void*, HWND, void*, int, const char*, IAppContext*) {}
// A handler with code. Passing {} instead gives one without, which the run mode tests below tell
// apart.
corvane::TProcWebBrowserEventEx Handler() {
  return {reinterpret_cast<void*>(&HostHandler), nullptr};
}

class MainWindowTest : public WindowsTest {};

}  // namespace

// Whether the framework main window is the application's main form or not, the main browser
// window stays hidden (no taskbar button) while its page loads, until 2039 shows it; its drop
// shadow is made while it is prepared, before other windows can come over it.
TEST_F(MainWindowTest, MainWindowOpensHiddenAndIsShownBy2039) {
  // The second round starts afresh: the framework windows are reset and the log of frame calls is
  // emptied.
  for (const bool frameworkWindowIsMainForm : {false, true}) {
    SCOPED_TRACE(frameworkWindowIsMainForm);
    windows::ResetFrameworkWindows();
    frameLog.clear();
    windows::CreateFrameworkMainWindow(frameworkWindowIsMainForm);
    services.params.FormParam.iWidth = 640;
    services.params.FormParam.iHeight = 480;
    int user = 0;
    HWND h = windows::OpenMainBrowserWindow(false, &user, Handler());
    ASSERT_TRUE(h);
    auto* form = dynamic_cast<windows::TMainForm*>(forms::Application().MainForm());
    ASSERT_TRUE(form);
    // With the framework window as main form, the browser window is a separate window, so the
    // handles are equal only in the other mode.
    if (!frameworkWindowIsMainForm) {
      EXPECT_EQ(form->Handle(), h);
    }
    EXPECT_FALSE(::IsWindowVisible(h)) << "hidden before 2039";
    EXPECT_EQ(CallsOf(h), (std::vector<std::string>{"create", "load:http://index/"}));
    // The window answers with the address of its form object, which is usable only inside the same
    // process.
    auto* browser = reinterpret_cast<windows::TMainForm*>(
        ::SendMessageW(h, windows::wm::WM_WEB_GET_FORM, 0, 0));
    ASSERT_TRUE(browser);
    EXPECT_NE(browser->Shadow(), nullptr);

    EXPECT_EQ(::SendMessageW(h, windows::wm::WM_WEB_SHOW, 1, 0), 0);
    EXPECT_TRUE(::IsWindowVisible(h));
    RECT r;
    ::GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 480);
    const RECT work = forms::ScreenWorkArea();
    // Centred in the work area: if that runs from 0 to 1920, the left edge is (1920 - 640) / 2 =
    // 640.
    EXPECT_EQ(r.left, work.left + (work.right - work.left - 640) / 2);
    PumpUntil([&] { return browser->Shadow() != nullptr; });
    // The pumping can also end without a shadow, so the pointer is checked again before it is
    // used.
    ASSERT_NE(browser->Shadow(), nullptr);
    EXPECT_EQ(browser->Shadow()->ParentForm(), h);
  }
}

// The handler's code pointer decides: when it is set, the window runs as RMAsAppForm and keeps the
// user pointer. The next test passes the same user pointer with an empty handler, and neither is
// taken over.
TEST_F(MainWindowTest, HandlerWithCodeSetsRunModeAndUserContext) {
  windows::CreateFrameworkMainWindow(false);
  int user = 0;
  HWND h = windows::OpenMainBrowserWindow(false, &user, Handler());
  auto* form = dynamic_cast<windows::TMainForm*>(forms::Application().MainForm());
  ASSERT_TRUE(h && form);
  EXPECT_EQ(form->RunMode(), windows::RMAsAppForm);
  EXPECT_EQ(form->UserContext(), &user);
}

TEST_F(MainWindowTest, HandlerWithoutCodeLeavesRunModeAndUserContext) {
  windows::CreateFrameworkMainWindow(false);
  int user = 0;
  HWND h = windows::OpenMainBrowserWindow(false, &user, {});
  auto* form = dynamic_cast<windows::TMainForm*>(forms::Application().MainForm());
  ASSERT_TRUE(h && form);
  EXPECT_NE(form->RunMode(), windows::RMAsAppForm);
  EXPECT_EQ(form->UserContext(), nullptr);
}

TEST(MainWindowEnd, DISABLED_ChildClosesItsMainWindow) {
  // Without the fixture nothing records the exit code in place of ending, so the close really ends
  // this process.
  TestWindowServices services;
  windows::SetWindowServices(&services);
  windows::SetWindowOpener(&windows::BrowserWindowOpener());
  windows::CreateFrameworkMainWindow(false);
  HWND h = windows::OpenMainBrowserWindow(false, nullptr, Handler());
  ::PostMessageW(h, WM_CLOSE, 0, 0);
  // The WM_CLOSE posted above waits in the queue until this loop runs. The call must not return;
  // if it does, the failure below changes the exit code the parent test sees.
  windows::RunApplication();
  ADD_FAILURE() << "the message loop ended instead of the process";
}

TEST(MainWindowEnd, ClosingTheApplicationsMainFormEndsTheProcessWithMinusOne) {
  const auto code =
      testing_support::RunTestInChild("MainWindowEnd.DISABLED_ChildClosesItsMainWindow");
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0xFFFFFFFFu);
}

TEST_F(MainWindowTest, ClosingTheMainFormSavesCookiesHidesAndEnds) {
  windows::CreateFrameworkMainWindow(false);
  HWND h = windows::OpenMainBrowserWindow(true, nullptr, Handler());
  ::SendMessageW(h, WM_CLOSE, 0, 0);
  EXPECT_EQ(exitCodes, std::vector<UINT>{UINT(-1)});
  EXPECT_EQ(services.cookieSaves, 1);
  EXPECT_FALSE(::IsWindowVisible(h));
}

// While pop-bubble windows are open the tray icon blinks: the application's icon alternates with
// the library's transparent "emptyico"; it is the application's icon again once they are gone.
TEST_F(MainWindowTest, TheTrayIconBlinksWhilePopBubblesAreOpen) {
  services.params.iTaskbarICOMode = 0;
  windows::CreateFrameworkMainWindow(false);
  windows::OpenMainBrowserWindow(true, nullptr, Handler());
  auto* main = dynamic_cast<windows::TfrmSubBrowser*>(forms::Application().MainForm());
  ASSERT_TRUE(main && main->TrayIcon());
  // Taken before a bubble opens, while the icon cannot be blinking yet; it is the reference for
  // the comparisons below.
  const HICON appIcon = main->TrayIcon()->Icon();
  // LoadIconW hands out a shared icon, so loading the same resource again gives the same handle
  // and handles can be compared.
  const HICON empty = ::LoadIconW(::GetModuleHandleW(nullptr), L"emptyico");
  ASSERT_TRUE(empty) << "the library's resource script is linked into this program";

  Options bubble({{"NeedShow", "1"}, {"AsPopBubble", "1"}});
  HWND h = windows::OpenWebCoreForm(nullptr, nullptr, false, "http://bubble/", Handler(), &bubble);
  // Time 0 is set so that the bubble stays open until the WM_CLOSE below, however long the
  // blinking is waited for.
  reinterpret_cast<windows::TMainForm*>(::SendMessageW(h, windows::wm::WM_WEB_GET_FORM, 0, 0))
      ->SetAutoCloseTime(0);
  // The two waits together see one full change, to the empty icon and back, while the bubble is
  // still open.
  PumpUntil([&] { return main->TrayIcon()->Icon() == empty; });
  EXPECT_EQ(main->TrayIcon()->Icon(), empty);
  PumpUntil([&] { return main->TrayIcon()->Icon() == appIcon; });
  EXPECT_EQ(main->TrayIcon()->Icon(), appIcon);
  ::SendMessageW(h, WM_CLOSE, 0, 0);
  EXPECT_EQ(services.bubbles, 0);
}

TEST_F(MainWindowTest, CloseConfirmationCancelHidesToTrayWithOneBalloon) {
  services.params.bWhenCloseNeedAsk = true;
  services.params.iTaskbarICOMode = 3;
  // Cancel does not leave the window as it was: it keeps the process running but hides the window
  // to the tray.
  questionAnswer = IDCANCEL;
  windows::CreateFrameworkMainWindow(false);
  HWND h = windows::OpenMainBrowserWindow(true, nullptr, Handler());
  auto* form = dynamic_cast<windows::TfrmSubBrowser*>(forms::Application().MainForm());
  ASSERT_TRUE(form && form->TrayIcon());
  EXPECT_FALSE(form->TrayIcon()->Visible());  // mode 3: hidden until the first hide to tray
  ::SendMessageW(h, WM_CLOSE, 0, 0);
  ::SendMessageW(h, WM_CLOSE, 0, 0);
  // Each close asks again, but the balloon is shown for the first hide only: two questions, one
  // balloon.
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0], L"您确定要退出系统吗？");
  EXPECT_TRUE(exitCodes.empty());
  EXPECT_FALSE(::IsWindowVisible(h));
  EXPECT_TRUE(form->TrayIcon()->Visible());
  EXPECT_EQ(form->TrayIcon()->BalloonCount(), 1);

  // The window is hidden by now, yet a close still asks; OK ends the application and takes the
  // tray icon away.
  questionAnswer = IDOK;
  ::SendMessageW(h, WM_CLOSE, 0, 0);
  EXPECT_EQ(exitCodes, std::vector<UINT>{UINT(-1)});
  EXPECT_FALSE(form->TrayIcon()->Visible());
}

TEST_F(MainWindowTest, TrayQuitEndsTheProcessAtOnce) {
  services.params.iTaskbarICOMode = 0;
  windows::CreateFrameworkMainWindow(false);
  windows::OpenMainBrowserWindow(true, nullptr, Handler());
  auto* form = dynamic_cast<windows::TfrmSubBrowser*>(forms::Application().MainForm());
  ASSERT_TRUE(form && form->TrayIcon());
  EXPECT_TRUE(form->TrayIcon()->Visible());
  EXPECT_EQ(form->TrayIcon()->BalloonText(), L"欢迎使用" + forms::Application().Title());
  // Entry 1 of the tray menu quits directly. It saves the cache on the way and removes the icon.
  form->PopMenu().Click(1);
  EXPECT_EQ(exitCodes, std::vector<UINT>{UINT(-1)});
  EXPECT_EQ(services.cacheSaves, 1);
  EXPECT_FALSE(form->TrayIcon()->Visible());
}

TEST_F(MainWindowTest, CaptionButtonSets) {
  windows::CreateFrameworkMainWindow(false);
  windows::TOpenNewFormSet rec = windows::EmptyOpenNewFormSet();
  rec.bNeedShow = 1;
  rec.iWidth = 400;
  rec.iHeight = 300;
  windows::TfrmSubBrowser* form = windows::CreateSubBrowser(Handler(), rec);
  // One row per value of bHideActionButton: which buttons must be visible, and whether minimise
  // moves to the place of maximise.
  struct Case {
    std::uint32_t set;
    bool close, max, min;
    bool minAtMaxPlace;
  } cases[] = {
      {0, true, true, true, false}, {1, false, false, false, false}, {2, true, true, false, false},
      {3, true, false, true, true}, {4, false, true, true, false},   {5, true, false, false, false},
  };
  for (const auto& c : cases) {
    // The double click at the end of the previous round may have left the window maximised, which
    // would change the buttons and turn the next double click around.
    form->SetWindowState(forms::TWindowState::wsNormal);
    // Changing the record alone does not move the buttons; the message sent next lays them out
    // again.
    form->MutableOpenFormSet().bHideActionButton = c.set;
    ::SendMessageW(form->Handle(), windows::wm::WM_FRAME_LAYOUT_BUTTONS, 0, 1);
    EXPECT_EQ(form->CloseButton().Visible(), c.close) << c.set;
    EXPECT_EQ(form->MaxButton().Visible(), c.max) << c.set;
    EXPECT_FALSE(form->ResizeButton().Visible()) << c.set;
    EXPECT_EQ(form->MinButton().Visible(), c.min) << c.set;
    if (c.minAtMaxPlace) {
      // In set 3 maximise is hidden, so minimise takes its place and no gap is left. The hidden
      // button keeps its bounds, which makes the comparison possible.
      EXPECT_EQ(form->MinButton().BoundsRect().left, form->MaxButton().BoundsRect().left);
    }
    // The title's double click toggles maximised only while maximise or restore is offered.
    ::SendMessageW(form->TitleLabel().Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    // Starting from normal, set 0 ends up maximised, while set 3, without a maximise button, stays
    // normal.
    EXPECT_EQ(form->WindowState() == forms::TWindowState::wsMaximized, c.max) << c.set;
  }
}

TEST_F(MainWindowTest, LastSecondaryWindowEndsTheProcessUnlessParentsOrPreRun) {
  // Only the first row ends the process. A pre-run process or a registered parent each suffice to
  // keep it alive after its last window.
  struct Case {
    bool preRun;
    bool parent;
    bool ends;
  } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    exitCodes.clear();
    services.params.bIsPreRun = c.preRun;
    windows::CreateFrameworkMainWindow(false);
    windows::TMainForm* main = windows::FrameworkMainWindow();
    if (c.parent) {
      // Registers a parent the way another process does: the record goes into the shared block and
      // the message tells the window to read it. 1234 and 5678 are made-up numbers.
      shell::TShareMem& block = services.BrowserBlock();
      ASSERT_TRUE(block.OpenMap());
      const windows::TProcInfo info{1234, 5678};
      std::memcpy(block.pData(), &info, sizeof info);
      EXPECT_EQ(::SendMessageW(main->Handle(), windows::wm::WM_FRAME_REG_PARENT_PROC, 0, 0), 100);
    }
    windows::TMainForm* a =
        windows::CreateWebCorForm(nullptr, nullptr, false, "http://a/", Handler(), nullptr);
    windows::TMainForm* b =
        windows::CreateWebCorForm(nullptr, nullptr, false, "http://b/", Handler(), nullptr);
    EXPECT_EQ(main->SubFormCount(), 2);
    // One of two windows goes, so the count is still above zero and nothing may end yet.
    forms::Application().FreeForm(a);
    EXPECT_TRUE(exitCodes.empty());
    ::SendMessageW(b->Handle(), WM_CLOSE, 0, 0);
    // The form is freed only when messages are processed, after WM_CLOSE has returned. From here
    // on b is just an address to look up and must not be dereferenced.
    forms::Application().ProcessMessages();  // freed after its close
    EXPECT_FALSE(windows::IsLiveForm(b));
    EXPECT_EQ(main->SubFormCount(), 0);
    EXPECT_EQ(exitCodes.size(), c.ends ? 1u : 0u);
    // The next round creates its own framework main window and must not count windows or parents
    // of this one.
    windows::ResetFrameworkWindows();
  }
}

TEST_F(MainWindowTest, ApplicationAdoptsTheHostWindowWithAnEmptyTitle) {
  HWND host = ::CreateWindowExW(0, L"STATIC", L"host title", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                nullptr, nullptr);
  EXPECT_EQ(windows::InitApplicationWindow(host, ::GetModuleHandleW(nullptr)), host);
  // Filled with "x" first, so an empty string afterwards shows that the title was really read and
  // is empty.
  wchar_t title[32] = L"x";
  ::GetWindowTextW(host, title, 32);
  EXPECT_STREQ(title, L"");
  EXPECT_EQ(windows::LibraryMainInstance(), ::GetModuleHandleW(nullptr));
  windows::CreateFrameworkMainWindow(
      true);  // as the main form: the host window loses its taskbar button
  EXPECT_EQ(forms::Application().MainForm(), windows::FrameworkMainWindow());
  EXPECT_NE(::GetWindowLongW(host, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  EXPECT_FALSE(forms::Application().ShowMainForm);
  // The main browser window is then a window of its own, opened by the framework main window.
  HWND h = windows::OpenMainBrowserWindow(true, nullptr, Handler());
  ASSERT_TRUE(h);
  EXPECT_NE(h, windows::FrameworkMainHandle());
  EXPECT_TRUE(
      windows::FrameworkMainWindow()->IsRegisteredSubForm(reinterpret_cast<windows::TMainForm*>(
          ::SendMessageW(h, windows::wm::WM_WEB_GET_FORM, 0, 0))));
}

namespace {

// Stands for a page window that runs scripts itself: it answers the script message with 100, which
// ExecuteScript takes as done.
LRESULT CALLBACK PageWindow(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == windows::wm::WM_WEB_EXECUTE_SCRIPT) return 100;
  return ::DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

TEST_F(MainWindowTest, ExecuteScriptRunsInTheOwnPageOnlyWhenTheWebIdDoesNot) {
  windows::CreateFrameworkMainWindow(false);
  windows::TMainForm* form =
      windows::CreateWebCorForm(nullptr, nullptr, false, "http://e/", Handler(), nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = &PageWindow;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TestPageWindow";
  ::RegisterClassW(&wc);
  HWND page = ::CreateWindowExW(0, L"TestPageWindow", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                wc.hInstance, nullptr);
  // Three cases: the page window takes the script, so the result is true; the form's own handle
  // does not, so the result is false and the script runs in the form's page; an empty script gives
  // false.
  EXPECT_TRUE(form->ExecuteScript(page, "a()"));
  EXPECT_FALSE(form->ExecuteScript(form->Handle(), "b()"));
  EXPECT_FALSE(form->ExecuteScript(page, ""));
  const auto calls = CallsOf(form->Handle());
  // The log proves where the scripts ran: a() never reached the form's own page, b() reached it
  // exactly once.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "script:a()"), 0);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "script:b()"), 1);
  ::DestroyWindow(page);
}

// Child, run as a copy in a folder with a loading page: the class-room mode opens new windows
// on the filled loading page, and records the window handle in the file the running-instance
// check reads (the frame code made safe for a file name, never a path of its own).
TEST_F(MainWindowTest, DISABLED_ChildOpensTheLoadingPage) {
  // Set before the framework main window is created, because the record checked below is already
  // there once it exists.
  services.params.gUserTamberkClassRoom = true;
  services.params.gsFrameCode = L"B/7";
  windows::CreateFrameworkMainWindow(false);
  windows::TMainForm* main = windows::FrameworkMainWindow();
  // The slash is dropped from the frame code, so "B/7" gives ZQBrowser_B7.cfg in the program's own
  // folder and not a file in a subfolder.
  const std::wstring record = testing_support::ExeDir() + rules::RunningInstanceFileName(L"B/7");
  EXPECT_EQ(record, testing_support::ExeDir() + L"ZQBrowser_B7.cfg");
  // The section is the window's class name. A missing file or key gives the default 0, which no
  // live window has as its handle, so the check fails then.
  EXPECT_EQ(::GetPrivateProfileIntW(main->ClassName().c_str(), L"Handle", 0, record.c_str()),
            static_cast<UINT>(reinterpret_cast<std::uintptr_t>(main->Handle())));
  main->MutableOpenFormSet().iOpenStat = rules::OSNewWindow;
  windows::TOpenNewFormSet rec = windows::EmptyOpenNewFormSet();
  rec.bNeedShow = 1;
  windows::TMainForm* opened = nullptr;
  const std::string url = "http://x/\"><script>alert(1)</script>";
  ASSERT_TRUE(main->showUrlInNewForm(url, rec, Handler(), &opened));
  // The new window's address is the filled local copy of the page, not the requested URL, which
  // now stands only inside that page.
  const std::string loaded = opened->Url();
  EXPECT_NE(loaded.find("Temp\\Loading_"), std::string::npos) << loaded;
  const std::string page = testing_support::ReadFileBytes(win::AnsiToWide(loaded));
  EXPECT_EQ(page, "<a href=\"http://x/%22%3E%3Cscript%3Ealert(1)%3C/script%3E\">wait</a>");
  // The picture is copied into Temp as well, the folder that holds the filled page.
  EXPECT_TRUE(win::FileExists(testing_support::ExeDir() + L"Temp\\loading.gif"));
  ::ExitProcess(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(LoadingPageFile, ClassRoomWindowsOpenOnTheEscapedLoadingPage) {
  // The scratch folder must outlive the child, which runs from it and writes its record and Temp
  // files there.
  testing_support::ScratchDir dir;
  testing_support::WriteFileBytes(dir / L"Loading.html", "<a href=\"#targetURL#\">wait</a>");
  testing_support::WriteFileBytes(dir / L"loading.gif", "GIF89a");
  testing_support::ChildOptions o;
  // The child runs from a copy of the program in this folder, so its ExeDir() is where the two
  // files above lie, and other tests do not see them.
  o.exeCopyDir = dir.path();
  const auto code =
      testing_support::RunTestInChild("MainWindowTest.DISABLED_ChildOpensTheLoadingPage", o);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0u);
}
