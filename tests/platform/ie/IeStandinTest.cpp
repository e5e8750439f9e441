// The Internet Explorer stand-in module as Corvane uses it: found beside the program, it makes
// the controls, which raise the control's events in order; a module of another kind is passed
// over for the WebBrowser control. Each case runs in a child whose program folder is laid out
// for it.
#include <gtest/gtest.h>
#include <ole2.h>

#include <string>
#include <vector>

#include "IeEventRecorder.h"
#include "Win/MessagePump.h"
#include "ie/IeStandinModule.h"
#include "support/TestSupport.h"

using ie_test::FileUrl;
using ie_test::Recorder;
using testing_support::ExeDir;
using testing_support::ScratchDir;

namespace {

constexpr DWORD kHangGuardMs = 15000;  // a hang ends as a failure, not a timing check

// Runs the child case in a program folder holding `module` (from bin\) as IeStandin.dll.
void RunBeside(const std::wstring& module, const std::string& childCase) {
  ScratchDir program;
  ASSERT_TRUE(
      ::CopyFileW((ExeDir() + module).c_str(), (program / L"IeStandin.dll").c_str(), FALSE));
  testing_support::ChildOptions options;
  options.exeCopyDir = program.path();
  EXPECT_EQ(testing_support::RunTestInChild("IeStandinChild.DISABLED_" + childCase, options), 0u);
}

}  // namespace

TEST(IeStandin, NavigationRaisesEventsInOrderAndErrors) {
  RunBeside(L"standin\\IeStandin.dll", "Navigation");
}

TEST(IeStandinChild, DISABLED_Navigation) {
  ASSERT_TRUE(ie::UsesIeStandin());
  ScratchDir dir;
  ASSERT_TRUE(testing_support::WriteFileBytes(dir / L"a.html", "<title>Page A</title>"));
  Recorder rec;
  auto ie = ie::CreateIeBrowser(nullptr, &rec);
  ASSERT_TRUE(ie);
  ASSERT_NE(ie::IeStandinControlOf(ie.get()), nullptr);
  const std::string a = text::WideToUtf8(FileUrl(dir / L"a.html"));
  ie->Navigate(FileUrl(dir / L"a.html"));
  EXPECT_TRUE(ie->Busy());
  ASSERT_TRUE(win::PumpUntil([&] { return rec.documents == 1; }, kHangGuardMs));
  EXPECT_EQ(rec.events, (std::vector<std::string>{"before " + a, "download-begin",
                                                  "download-complete", "complete2 " + a,
                                                  "title Page A", "back 0", "document " + a}));
  EXPECT_EQ(text::WideToUtf8(ie->LocationName()), "Page A");
  EXPECT_FALSE(ie->Busy());

  rec.events.clear();
  ie->Navigate(L"file:///C:/blocked/page.html");  // cancelled by the host
  const std::string missing = text::WideToUtf8(FileUrl(dir / L"missing.html"));
  ie->Navigate(FileUrl(dir / L"missing.html"));
  ASSERT_TRUE(win::PumpUntil([&] { return rec.documents == 2; }, kHangGuardMs));
  EXPECT_EQ(rec.events.front(), "before file:///C:/blocked/page.html");
  EXPECT_EQ(rec.events[1], "before " + missing);
  EXPECT_EQ(rec.events[4], "error " + std::to_string(int(0x800C0005)) + " " + missing);
  EXPECT_EQ(rec.events.back(), "document res://ieframe.dll/http_404.htm#" + missing);

  ie->GoBack();
  ASSERT_TRUE(win::PumpUntil([&] { return rec.documents == 3; }, kHangGuardMs));
  EXPECT_EQ(text::WideToUtf8(ie->LocationURL()), a);
}

TEST(IeStandin, NewWindowScriptCloseAndAFailingHandler) {
  RunBeside(L"standin\\IeStandin.dll", "NewWindowAndScriptClose");
}

TEST(IeStandinChild, DISABLED_NewWindowAndScriptClose) {
  ScratchDir dir;
  ASSERT_TRUE(testing_support::WriteFileBytes(dir / L"p.html", "<title>Popup</title>"));
  Recorder rec, popupRec;
  auto ie = ie::CreateIeBrowser(nullptr, &rec);
  auto popup = ie::CreateIeBrowser(nullptr, &popupRec);
  ASSERT_TRUE(ie && popup);
  auto* control = ie::IeStandinControlOf(ie.get());
  ASSERT_NE(control, nullptr);
  control->RaiseNewWindow(FileUrl(dir / L"p.html"));  // no target: cancelled
  rec.newWindowTarget = popup.get();
  // A handler that throws is stopped at the module's boundary: the control goes on.
  popupRec.throwOnTitle = true;
  control->RaiseNewWindow(FileUrl(dir / L"p.html"));
  ASSERT_TRUE(win::PumpUntil([&] { return popupRec.documents == 1; }, kHangGuardMs));
  EXPECT_EQ(text::WideToUtf8(popup->LocationName()), "Popup");
  EXPECT_TRUE(ie->HasDocument());
  control->RaiseScriptClose();
  EXPECT_FALSE(ie->HasDocument());
  EXPECT_EQ(rec.events, (std::vector<std::string>{"new-window", "new-window", "closing"}));
}

TEST(IeStandin, AModuleOfAnotherKindIsPassedOverForTheControl) {
  RunBeside(L"fakes\\PageLib.dll", "OtherModule");
}

TEST(IeStandinChild, DISABLED_OtherModule) {
  ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
  EXPECT_FALSE(ie::UsesIeStandin());
  ie_test::HostWindow host;
  Recorder rec;
  auto ie = ie::CreateIeBrowser(host.get(), &rec);
  ASSERT_TRUE(ie);
  EXPECT_EQ(ie::IeStandinControlOf(ie.get()), nullptr);
  EXPECT_EQ(testing_support::ClassNameOf(ie->Window()), L"Shell Embedding");
  ie.reset();
  ::OleUninitialize();
}
