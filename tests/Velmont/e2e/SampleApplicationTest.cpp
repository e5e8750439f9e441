// The client end to end under the virtual display, started as a user starts it: Velmont.exe in
// the sample application's folder, the real framework library and the stand-in engine, the
// account module's stand-in beside it.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <objbase.h>

#include <memory>

#include "SampleFixture.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"
#include "support/ScreenCapture.h"
#include "support/TestSupport.h"

namespace {

using namespace velmont_e2e;
using ::testing::HasSubstr;

std::string EnviParams(const std::string& appId) {
  return R"({"EnviParams": {"AppID": ")" + appId + R"("}})";
}

std::string UniqueId(const char* prefix) {
  return prefix + std::to_string(::GetCurrentProcessId());
}

std::string Narrow(const std::wstring& text) { return win::WideToAnsi(text); }

// Every page text of the process, for failure messages.
std::string AllPages(DWORD processId) {
  std::string all;
  for (const PageView& view : PageViews(processId)) all += Narrow(view.text) + "\n----\n";
  return all;
}

std::string RectText(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// The visible top-level windows from the top of the Z order down, for failure messages about
// what covers what on the screen.
std::string VisibleZOrder() {
  std::string all;
  for (HWND w = ::GetTopWindow(nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(w)) continue;
    wchar_t name[128] = {};
    ::GetClassNameW(w, name, 128);
    RECT r{};
    ::GetWindowRect(w, &r);
    all += Narrow(name) + " " + RectText(r) + "\n";
  }
  return all;
}

// Lifts a top-level window to the top of the display's own stack. Under Wine's X11 driver the
// display's stack follows the system's Z order only when a window comes to the top, and a
// layered window whose display window is made anew (a drop shadow, when its image is first set)
// lies above every other until one of them comes to the top again: the main window's shadow
// could then cover the secondary window although the system's Z order puts it below. A pass
// through the topmost band brings the window to the top of both stacks and leaves it there.
void LiftOnTheDisplay(HWND window) {
  constexpr UINT kInPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, kInPlace);
  ::SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, kInPlace);
}

// Waits for a page of the program whose text holds `needle`; its view (no window when none
// came).
PageView AwaitPage(const Running& program, const std::wstring& needle) {
  PageView view;
  WaitUntil([&] {
    view = FindPage(program.Id(), needle);
    return view.topLevel != nullptr;
  });
  return view;
}

// The main page's calls reach the actions and answer: synchronously, and through a callback;
// the page reads and writes a setting and opens a secondary window; the main window shows once
// the page is complete. A picture of the screen is kept in <build>/sample-screenshot.png.
TEST(SampleApplication, MainRoadAnswersOnThePage) {
  SampleInstall sample(EnviParams(UniqueId("VelmontSampleE2E")));
  Running velmont{sample.Start()};
  ASSERT_TRUE(velmont.process);
  PageView main, second;
  ASSERT_TRUE(WaitUntil([&] {
    main = FindPage(velmont.Id(), L"sample: done");
    second = FindPage(velmont.Id(), L"secondary window\r\n");
    return main.topLevel && second.topLevel && second.text.find(L"user JSON") != std::wstring::npos;
  })) << AllPages(velmont.Id())
      << sample.DayLogs().substr(0, 6000);

  EXPECT_THAT(Narrow(main.text), HasSubstr("Velmont sample application: every answer received"));
  EXPECT_THAT(Narrow(main.text),
              HasSubstr(R"(app.appinfor (SyncCallFun): {"appId":"VELMONT-SAMPLE")"));
  EXPECT_THAT(Narrow(main.text), HasSubstr("app.areaCode (SyncCallFun): 13010000"));
  EXPECT_THAT(Narrow(main.text), HasSubstr("Quillon setting SampleState/Page/visits: 1"));
  EXPECT_THAT(Narrow(main.text), HasSubstr("sys.Dec (SyncCallFun): hello from the sample page"));
  EXPECT_THAT(main.text,
              HasSubstr(L"app.login (CallFun callback): {\"Logined\":true,\"Msg\":\"登录成功\"}"));
  EXPECT_THAT(Narrow(main.text), HasSubstr("app.GetUserToken (SyncCallFun): a token"));
  EXPECT_THAT(Narrow(second.text),
              HasSubstr("app.AppCenterID (SyncCallFun): VELMONT-SAMPLE-CENTER"));
  // The plug-in beside the program is reached through its page extension: a file written and
  // read back with its Chinese text, a digest, the plug-in's memory store.
  EXPECT_THAT(main.text, HasSubstr(L"nimbrel.saveStrToFile Temp\\sample-note.txt: true"));
  EXPECT_THAT(main.text,
              HasSubstr(L"nimbrel.getFileStr Temp\\sample-note.txt: 样例 note, visit 1"));
  EXPECT_THAT(Narrow(main.text),
              HasSubstr("nimbrel.getStrMd5Code \"hello\": 5d41402abc4b2a76b9719d911017c592"));
  EXPECT_THAT(Narrow(main.text), HasSubstr(R"(nimbrel.memStore: {"visits":1})"));
  // The setting went to the configuration's INI file.
  EXPECT_THAT(testing_support::ReadFileBytes(sample / L"Config\\SampleState.ini"),
              HasSubstr("visits=1"));

  // The main window is shown with its size (until then it is a 0 x 0 window off screen), the
  // splash is gone; the secondary window is shown too.
  RECT shown{};
  ::GetWindowRect(main.topLevel, &shown);
  EXPECT_TRUE(::IsWindowVisible(main.topLevel));
  EXPECT_EQ(shown.right - shown.left, 900);
  EXPECT_TRUE(::IsWindowVisible(second.topLevel));
  EXPECT_EQ(WindowOfClass(velmont.Id(), L"TfrmSplashFrm"), nullptr);

  // The secondary window opens over the middle of the main one; it is moved aside for the
  // picture, which is taken once the main window has painted where the secondary window was
  // (its title band is gone from there) and both windows show their text.
  RECT before{}, mainRect{};
  ::GetWindowRect(second.topLevel, &before);
  ::GetWindowRect(main.topLevel, &mainRect);
  // A pixel of the title band between the title and the buttons.
  const std::uint32_t band =
      testing_support::ScreenPicture().PixelAt(before.right - 100, before.top + 6);
  ::SetWindowPos(second.topLevel, HWND_TOP, 700, 620, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE);
  ::RedrawWindow(main.topLevel, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  RECT oldBand = before, mainText = mainRect, secondRect{};
  oldBand.bottom = oldBand.top + 12;
  mainText.bottom = mainText.top + 150;  // the title and the first answers
  ::GetWindowRect(second.topLevel, &secondRect);
  // The secondary window's page paints its whole client area, also where it lies over the
  // empty (black) screen: an unpainted area would keep what was on the screen before. Painting
  // takes a moment after the move, so the picture is retaken until it is whole and white.
  RECT client{};
  ::GetClientRect(second.topLevel, &client);
  POINT origin{0, 0};
  ::ClientToScreen(second.topLevel, &origin);
  ::OffsetRect(&client, origin.x, origin.y);
  const std::size_t area = std::size_t(client.right - client.left) * (client.bottom - client.top);
  std::unique_ptr<testing_support::ScreenPicture> picture;
  LiftOnTheDisplay(second.topLevel);
  EXPECT_TRUE(WaitUntil([&] {
    picture = std::make_unique<testing_support::ScreenPicture>();
    const bool bandGone = band == 0xFFFFFF || picture->CountColor(oldBand, band) < 20;
    const bool shown = bandGone && picture->DarkPixels(mainText) > 500 &&
                       picture->DarkPixels(secondRect) > 500 &&
                       picture->CountColor(client, 0x000000) < area / 100 &&
                       picture->CountColor(client, 0xFFFFFF) > area * 8 / 10;
    if (!shown) LiftOnTheDisplay(second.topLevel);  // a shadow's display window made meanwhile
    return shown;
  })) << "black in the secondary window's client area "
      << RectText(client) << ": " << RectText(picture->ColorBounds(client, 0x000000))
      << "\nwindows, top first:\n"
      << VisibleZOrder();
  EXPECT_GT(picture->CountColor(client, 0xFFFFFF), area * 8 / 10);
  EXPECT_LT(picture->CountColor(client, 0x000000), area / 100);
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  EXPECT_TRUE(picture->SavePng(testing_support::ExeDir() + L"..\\sample-screenshot.png"));
}

// The login road: a page asks for the login form ("OpenLogin"); the form's page, shipped with the
// sample, signs the demo user in through the form's own handler and ends the form with its
// result, which the main program receives.
TEST(SampleApplication, LoginFormSignsInAndEndsWithItsResult) {
  SampleInstall sample(EnviParams(UniqueId("VelmontLoginE2E")));
  sample.Write(L"web\\index.html",
               "<title>asks for the login form</title>"
               "<script>external.CallFun('OpenLogin');</script>");
  Running velmont{sample.Start()};
  ASSERT_TRUE(velmont.process);
  const PageView login = AwaitPage(velmont, L"app.login (SyncCallFun)");
  ASSERT_TRUE(login.topLevel) << AllPages(velmont.Id());
  EXPECT_THAT(login.text, HasSubstr(L"Velmont sample: login"));
  EXPECT_THAT(login.text, HasSubstr(L"{\"Logined\":true,\"Msg\":\"登录成功\"}"));
  EXPECT_TRUE(WaitUntil([&] {
    return win::AnsiToWide(sample.DayLogs()).find(L"OpenLogin iRet=1") != std::wstring::npos;
  })) << sample.DayLogs().substr(0, 6000);
  EXPECT_THAT(win::AnsiToWide(sample.DayLogs()), HasSubstr(L"app.login为同步返回"));
}

// Without the account module beside the program no business action exists: the page's action
// calls get no answers, while the framework's page functions and the plug-in still answer.
TEST(SampleApplication, WithoutTheAccountModuleActionsAnswerNothing) {
  SampleInstall sample(EnviParams(UniqueId("VelmontNoAccountE2E")));
  ASSERT_TRUE(::DeleteFileW((sample / L"KQAccount.dll").c_str()));
  Running velmont{sample.Start()};
  ASSERT_TRUE(velmont.process);
  const PageView main = AwaitPage(velmont, L"nimbrel.memStore");
  ASSERT_TRUE(main.topLevel) << AllPages(velmont.Id());
  EXPECT_THAT(Narrow(main.text), HasSubstr("app.appinfor (SyncCallFun): \r\n"));
  EXPECT_THAT(Narrow(main.text), HasSubstr("app.areaCode (SyncCallFun): \r\n"));
  EXPECT_THAT(Narrow(main.text), HasSubstr("Quillon setting SampleState/Page/visits: 1"));
  EXPECT_THAT(Narrow(main.text), HasSubstr(R"(nimbrel.memStore: {"visits":1})"));
}

// A second start of the same application forwards to the first instance and ends.
TEST(SampleApplication, SecondInstanceForwardsToTheFirstAndEnds) {
  SampleInstall sample(EnviParams(UniqueId("VelmontSecondE2E")));
  Running first{sample.Start()};
  ASSERT_TRUE(WaitUntil([&] { return FindPage(first.Id(), L"sample: done").topLevel != nullptr; }));
  Running second{sample.Start()};
  ASSERT_TRUE(second.process);
  EXPECT_EQ(WaitForExit(second.process.get()), 0xFFFFFFFFu);  // it ended itself
  EXPECT_TRUE(WaitUntil([&] {
    return win::AnsiToWide(sample.DayLogs()).find(L"收到Restore") != std::wstring::npos;
  }));
  EXPECT_EQ(::WaitForSingleObject(first.process.get(), 0), DWORD(WAIT_TIMEOUT));  // still running
}

// Started as a browser sub-process (last argument with "prefetch:"), the program runs only the
// framework's engine start-up: no emergency program, no account module, no window.
TEST(SampleApplication, SubProcessModeRunsOnlyTheEngineStartUp) {
  SampleInstall sample(EnviParams(UniqueId("VelmontPrefetchE2E")));
  ASSERT_TRUE(testing_support::CopyFake(L"recorder.exe", sample / L"ZQEmergency.exe"));
  Running velmont{sample.Start(L"--type=gpu-process /prefetch:2")};
  ASSERT_TRUE(velmont.process);
  EXPECT_EQ(WaitForExit(velmont.process.get()), 0u);
  const std::wstring logs = win::AnsiToWide(sample.DayLogs());
  EXPECT_NE(logs.find(L"laodCEF"), std::wstring::npos);  // the engine start-up ran
  EXPECT_EQ(logs.find(L"OnMainFormEvent"), std::wstring::npos);
  EXPECT_FALSE(win::FileExists(sample / L"Recorder.journal.txt"));
  EXPECT_FALSE(win::FileExists(sample / L"KQAccount.journal.txt"));
}

}  // namespace
