// The Internet Explorer core on Wine's WebBrowser control (no stand-in beside the test program):
// hosted in place in its parent, its events as Wine's control raises them without an HTML
// engine, and its end in the container's order, also while a navigation runs or from inside
// one of its own events.
#include <gtest/gtest.h>
#include <ole2.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "IeEventRecorder.h"
#include "Win/FolderEntries.h"
#include "Win/MessagePump.h"
#include "ie/ControlSite.h"
#include "ie/IeStandinModule.h"
#include "support/TestSupport.h"

using ie_test::FileUrl;
using ie_test::HostWindow;
using ie_test::Recorder;
using testing_support::ScratchDir;

namespace {

constexpr DWORD kHangGuardMs = 15000;  // a hang ends as a failure, not a timing check

class WebBrowserControl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    ASSERT_FALSE(ie::UsesIeStandin()) << "no stand-in lies beside the test program";
    ASSERT_TRUE(testing_support::WriteFileBytes(dir_ / L"a.html", "<title>Page A</title>"));
  }
  void TearDown() override { ::OleUninitialize(); }

  // A page that exists.
  std::wstring PageUrl() const { return FileUrl(dir_ / L"a.html"); }
  // A control in the host window raising `rec`'s events.
  std::unique_ptr<ie::IIeBrowser> NewControl(Recorder& rec) {
    return ie::CreateIeBrowser(host_.get(), &rec);
  }

  ScratchDir dir_;
  HostWindow host_;

  // Where an event of the recorder is, or -1.
  static int IndexOf(const Recorder& rec, const std::string& event) {
    auto at = std::find(rec.events.begin(), rec.events.end(), event);
    return at == rec.events.end() ? -1 : int(at - rec.events.begin());
  }
};

}  // namespace

TEST_F(WebBrowserControl, LivesInPlaceInItsParentFollowsItsBoundsAndKeepsSilentMode) {
  Recorder rec;
  auto ie = NewControl(rec);
  ASSERT_TRUE(ie);
  const HWND window = ie->Window();
  EXPECT_EQ(testing_support::ClassNameOf(window), L"Shell Embedding");
  EXPECT_EQ(::GetParent(window), host_.get());
  for (const RECT& bounds : {RECT{10, 20, 210, 120}, RECT{-2, -2, 302, 152}}) {
    ie->SetBounds(bounds);
    RECT r;
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, host_.get(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, bounds.left);
    EXPECT_EQ(r.top, bounds.top);
    EXPECT_EQ(r.right, bounds.right);
    EXPECT_EQ(r.bottom, bounds.bottom);
  }
  for (const bool silent : {true, false, true}) {
    ie->SetSilent(silent);
    EXPECT_EQ(ie->Silent(), silent);
  }
  EXPECT_TRUE(ie->HasDocument()) << "no page has closed itself";
  ie.reset();
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(ie::ContainerObjectCount::Live(), 0);
}

TEST_F(WebBrowserControl, BeforeNavigate2CarriesTheUrlAndItsCancelStopsTheNavigation) {
  Recorder rec;
  auto ie = NewControl(rec);
  ASSERT_TRUE(ie);
  // The host cancels the first (as the frames cancel a command URL); the second runs, and its
  // end shows that the first raised nothing more.
  ie->Navigate(L"tamberk://blocked/Maximum");
  const std::wstring missing = L"file:///C:/nowhere/missing.html";
  ie->Navigate(missing);
  ASSERT_TRUE(win::PumpUntil([&] { return rec.errors == 1; }, kHangGuardMs));
  ASSERT_FALSE(rec.events.empty());
  EXPECT_EQ(rec.events[0], "before tamberk://blocked/Maximum");
  EXPECT_EQ(std::count_if(rec.events.begin(), rec.events.end(),
                          [](const std::string& e) { return e.find("blocked") != e.npos; }),
            1);
  // Wine's control names a file by its path in BeforeNavigate2, then reports the missing file.
  const int before = IndexOf(rec, "before C:\\nowhere\\missing.html");
  const int begin = IndexOf(rec, "download-begin");
  const int end = IndexOf(rec, "download-complete");
  const int error = IndexOf(rec, "error " + std::to_string(int(0x800C0005)) + " " +
                                     text::WideToUtf8(missing));  // INET_E_RESOURCE_NOT_FOUND
  EXPECT_TRUE(before == 1 && before < begin && begin < end && end < error)
      << ::testing::PrintToString(rec.events);
  EXPECT_NE(IndexOf(rec, "back 0"), -1);
  EXPECT_FALSE(ie->Busy());
}

TEST_F(WebBrowserControl, WithoutAnHtmlEngineAPageEndsInANavigateErrorAndNoDocument) {
  Recorder rec;
  auto ie = NewControl(rec);
  ASSERT_TRUE(ie);
  ie->Navigate(PageUrl());
  ASSERT_TRUE(win::PumpUntil([&] { return rec.errors == 1; }, kHangGuardMs));
  // The page is read; the document object it needs is the engine's, which is switched off
  // (REGDB_E_CLASSNOTREG): no engine is fetched and no dialog is shown.
  EXPECT_NE(IndexOf(rec, "download-complete"), -1);
  EXPECT_NE(rec.events.back().find("error " + std::to_string(int(0x80040154)) + " "),
            std::string::npos)
      << rec.events.back();
  EXPECT_EQ(rec.documents, 0);
  EXPECT_FALSE(rec.statusTexts.empty());
  EXPECT_NE(ie->LocationURL().find(L"a.html"), std::wstring::npos);
  EXPECT_TRUE(ie->HasDocument()) << "a page that never came has not closed itself";
  ie->ExecScript(L"document.title = 'x';", L"JavaScript");  // no document: nothing runs
  ie->Refresh();
  ie->Stop();
  ie->GoBack();  // no history: nothing happens
  ie->GoForward();
  win::PumpUntil([] { return false; }, 300);
}

TEST_F(WebBrowserControl, IsFreedWithoutLeakMidNavigationAndFromItsOwnEvent) {
  {
    // Freed while its navigation is under way: nothing reaches the recorder afterwards.
    Recorder rec;
    auto ie = NewControl(rec);
    ASSERT_TRUE(ie);
    const HWND window = ie->Window();
    ie->Navigate(PageUrl());
    win::PumpUntil([&] { return !rec.events.empty(); }, kHangGuardMs);
    ie.reset();
    EXPECT_FALSE(::IsWindow(window));
    const size_t seen = rec.events.size();
    win::PumpUntil([] { return false; }, 500);
    EXPECT_EQ(rec.events.size(), seen) << ::testing::PrintToString(rec.events);
  }
  {
    // Freed by the handler of its own BeforeNavigate2 (a page's command closes its window).
    Recorder rec;
    auto ie = NewControl(rec);
    ASSERT_TRUE(ie);
    rec.onBefore = [&] { ie.reset(); };
    ie->Navigate(PageUrl());
    ASSERT_TRUE(win::PumpUntil([&] { return !ie; }, kHangGuardMs));
    win::PumpUntil([] { return false; }, 500);
    EXPECT_EQ(rec.events.size(), 1u) << ::testing::PrintToString(rec.events);
  }
  EXPECT_EQ(ie::ContainerObjectCount::Live(), 0) << "a control kept its site or event sink";
}

TEST(WebBrowserControlFailure, AControlThatCannotBeMadeIsLoggedWithItsErrorCode) {
  ScratchDir program;
  testing_support::ChildOptions options;
  options.exeCopyDir = program.path();
  ASSERT_EQ(testing_support::RunTestInChild(
                "WebBrowserControlFailure.DISABLED_ChildMakesOneWithoutCom", options),
            0u);
  std::string logs;
  win::ForEachEntry(program / L"Temp", [&](const WIN32_FIND_DATAW& data) {
    logs += testing_support::ReadFileBytes(program / (L"Temp\\" + std::wstring(data.cFileName)));
  });
  // CO_E_NOTINITIALIZED: the thread never initialised COM.
  EXPECT_NE(logs.find("WebBrowser control cannot be made: CoCreateInstance(CLSID_WebBrowser) "
                      "failed: 0x800401F0"),
            std::string::npos)
      << logs;
}

TEST(WebBrowserControlFailure, DISABLED_ChildMakesOneWithoutCom) {
  Recorder rec;
  bool made = true;
  std::thread([&] { made = ie::CreateIeBrowser(nullptr, &rec) != nullptr; }).join();
  EXPECT_FALSE(made);
}
