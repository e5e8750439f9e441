// The web-login forms' page methods through the plug-in's exports, against the module's double
// (loaded by the test, as the framework would): registration, forms, the modal form job and the
// module's events reaching page callbacks.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "Binders/KQWebLoginIntf.h"
#include "BridgePage.h"
#include "Text/Utf.h"
#include "Win/Handle.h"

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

namespace {

TEST(WebFormUnavailable, MethodsThatNeedTheModuleAreRefused) {
  pluginhost::PageCalls page;
  EXPECT_FALSE(page.Bool(L"WebFormEnable"));
  for (const wchar_t* method : {L"WebFormOnAddCompany", L"WebFormOnUpdateUserInfo",
                                L"WebFormOnGetMessage", L"WebFormGetCompanyBindType"}) {
    EXPECT_EQ(bridges_test::Refusal(page, method), L"server error: WebForm不可用！")
        << text::WideToUtf8(method);
  }
  // A form of no size is neither shown nor started.
  EXPECT_EQ(page.Text(L"WebFormShow", {{L"url", L"x"}, {L"width", L"0"}, {L"height", L"5"}}), L"0");
  EXPECT_FALSE(page.Bool(L"WebFormShowModal", {{L"url", L"x"}, {L"height", L"5"}}));
}

class WebForm : public bridges_test::BridgePage {
 protected:
  void SetUp() override {
    module = LoadFake(L"KQWebLogin.dll");
    ASSERT_TRUE(module);
  }
  // The page object lets the module go while it is still loaded.
  void TearDown() override { FreeBridges(); }
  std::vector<std::string> Journal() const {
    return BridgePage::Journal(dir.path(), L"KQWebLogin");
  }
  bool Modal(pluginhost::PageCalls& on, const std::wstring& answer, const std::wstring& onDone) {
    return on.Bool(L"WebFormShowModal", {{L"url", L"C:\\forms\\m.html?answer=" + answer},
                                         {L"width", L"400"},
                                         {L"height", L"300"},
                                         {L"onDone", onDone}});
  }
  win::UniqueModule module;
};

TEST_F(WebForm, FormsAreShownWithThePagesSettings) {
  page.Call(L"SetAreaCode", {{L"value", L"44"}});
  EXPECT_TRUE(page.Bool(L"WebFormEnable"));
  page.Call(L"WebFormSetCompanyBindType", {{L"bindType", L"2"}});
  EXPECT_EQ(page.Text(L"WebFormGetCompanyBindType"), L"2");
  EXPECT_EQ(page.Text(L"WebFormShow", {{L"url", L"C:\\forms\\f.html"},
                                       {L"width", L"300"},
                                       {L"height", L"200"},
                                       {L"styles", L"{\"stayOnTop\":true}"}}),
            L"1");
  EXPECT_THAT(Journal(),
              ElementsAre("load", "attach", "init", "provider set", "event addcompany set",
                          "event userinfo set", "event message set", "debug 0", "bindtype 2",
                          "show C:/forms/f.html 300 200 1", "areacode 440000"));
  FreeBridges();  // the page object withdraws its registrations
  EXPECT_THAT(Journal(), IsSupersetOf({"provider cleared", "event addcompany cleared",
                                       "event userinfo cleared", "event message cleared"}));
}

// A modal form's answer reaches the page that opened it: a whole number as a number, a JSON
// text as its value. Two forms started one after the other keep their own pages.
TEST_F(WebForm, ModalFormsAnswerTheirOwnPages) {
  pluginhost::PageCalls other;
  ASSERT_TRUE(Modal(page, L"7", L"done"));
  ASSERT_TRUE(Modal(other, L"{\"k\":\"v\"}", L"done"));
  EXPECT_EQ(
      page.Await(L"done"),
      json({{"url", "C:/forms/m.html?answer=7"}, {"width", 400}, {"height", 300}, {"result", 7}}));
  EXPECT_EQ(other.Await(L"done"), json({{"url", "C:/forms/m.html?answer={\"k\":\"v\"}"},
                                        {"width", 400},
                                        {"height", 300},
                                        {"result", {{"k", "v"}}}}));
  EXPECT_EQ(page.CallsOf(L"done").size(), 1u);
  EXPECT_EQ(other.CallsOf(L"done").size(), 1u);
}

// The second form opens inside the first one's modal loop, so both are open at once; each still
// answers the page that opened it.
TEST_F(WebForm, TwoModalFormsOpenAtOnceAnswerTheirOwnPages) {
  const std::wstring hold = L"CorvaneModalHold" + std::to_wstring(::GetCurrentProcessId());
  win::UniqueHandle release(::CreateEventW(nullptr, TRUE, FALSE, hold.c_str()));
  std::atomic<bool> bothOpen{false};
  // Closes the forms once the module shows both (or after a while, when it never does).
  std::thread closer([&] {
    const ULONGLONG end = ::GetTickCount64() + 20000;
    while (!bothOpen && ::GetTickCount64() < end) {
      size_t open = 0;
      for (const std::string& line : Journal()) open += line.rfind("modaltext ", 0) == 0;
      bothOpen = open == 2;
      if (!bothOpen) ::Sleep(20);
    }
    ::SetEvent(release.get());
  });
  const std::wstring url = L"C:\\forms\\m.html?hold=" + hold + L"&answer=";
  pluginhost::PageCalls other;
  auto start = [&](pluginhost::PageCalls& on, const std::wstring& answer) {
    return on.Bool(
        L"WebFormShowModal",
        {{L"url", url + answer}, {L"width", L"400"}, {L"height", L"300"}, {L"onDone", L"done"}});
  };
  // One request comes from another thread: whichever form opens first, its modal loop does not
  // keep the other request from reaching the main thread (the page's calls run there).
  std::atomic<bool> secondStarted{false};
  std::thread asker([&] { secondStarted = start(other, L"{\"k\":\"v\"}"); });
  const bool firstStarted = start(page, L"7");
  const json first = page.Await(L"done");
  asker.join();
  const json second = other.Await(L"done");
  closer.join();
  ASSERT_TRUE(firstStarted && secondStarted);
  EXPECT_TRUE(bothOpen);
  const std::string slashed = "C:/forms/m.html?hold=" + text::WideToUtf8(hold) + "&answer=";
  EXPECT_EQ(first, json({{"url", slashed + "7"}, {"width", 400}, {"height", 300}, {"result", 7}}));
  EXPECT_EQ(second, json({{"url", slashed + "{\"k\":\"v\"}"},
                          {"width", 400},
                          {"height", 300},
                          {"result", {{"k", "v"}}}}));
  EXPECT_EQ(page.CallsOf(L"done").size(), 1u);
  EXPECT_EQ(other.CallsOf(L"done").size(), 1u);
}

// Without the text-answering interface the module's integer answer is taken.
TEST_F(WebForm, AModuleWithoutTheTextAnswerGivesItsNumber) {
  ::SetEnvironmentVariableW(L"CORVANE_FAKE_WEBLOGIN_NOMODALTEXT", L"1");
  ASSERT_TRUE(Modal(page, L"12", L"done"));
  EXPECT_EQ(page.Await(L"done").value("result", 0), 12);
  ::SetEnvironmentVariableW(L"CORVANE_FAKE_WEBLOGIN_NOMODALTEXT", nullptr);
  EXPECT_THAT(Journal(), ::testing::Contains("modal C:/forms/m.html?answer=12 400 300"));
}

// The module's texts run in the page as script only when they are JSON; others arrive as
// strings. An event without its data reaches nobody.
TEST_F(WebForm, EventsReachTheirCallbacksAsValues) {
  ASSERT_TRUE(page.Bool(L"WebFormOnAddCompany", {{L"callback", L"company"}}));
  ASSERT_TRUE(page.Bool(L"WebFormOnGetMessage", {{L"callback", L"message"}}));
  auto fire = [&](const std::wstring& what) {
    page.Call(L"WebFormShow", {{L"url", L"fire:" + what}, {L"width", L"1"}, {L"height", L"1"}});
  };
  fire(L"addcompany:{\"id\":7}");
  fire(L"addcompany:alert(document.cookie)");
  fire(L"nodata:addcompany:lost");
  fire(L"message:Title:{\"a\":[1]}");
  fire(L"message:Title:plain");
  const auto company = page.CallsOf(L"company");
  ASSERT_EQ(company.size(), 2u);
  EXPECT_EQ(company[0], L"{\"id\":7}");
  EXPECT_EQ(company[1], pluginhost::HostQuoted(L"alert(document.cookie)"));
  const auto messages = page.CallsOf(L"message");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(pluginhost::TwoValues(messages[0]).second, json({{"a", {1}}}));
  EXPECT_EQ(pluginhost::TwoValues(messages[1]).second, "plain");
}

// An event the module raises on another thread (one that shows a form there) reaches the page
// on the main thread.
TEST_F(WebForm, EventsRaisedOnAnotherThreadReachThePageOnTheMainThread) {
  ASSERT_TRUE(page.Bool(L"WebFormOnAddCompany", {{L"callback", L"company"}}));
  std::thread other(
      [] { binders::WebLoginModule()->ShowForm(L"fire:addcompany:{\"id\":7}", 1, 1, 0); });
  other.join();
  EXPECT_EQ(page.Await(L"company"), json({{"id", 7}}));
  EXPECT_THAT(page.CallThreadsOf(L"company"), ElementsAre(page.MainThreadId()));
}

// The module faults while the page object withdraws its registrations, so it keeps them; its
// later calls (a form shown on another thread, then on this one, asking for the area code and
// raising an event) reach no freed object: they are logged and end there.
TEST_F(WebForm, EventsAfterAFaultedWithdrawalReachNothingOfTheGoneObject) {
  ASSERT_TRUE(page.Bool(L"WebFormOnAddCompany", {{L"callback", L"company"}}));
  Faults(dir.path(), L"KQWebLogin",
         "SetAreaCodeProvider\r\nSetAddCompanyEvent\r\nSetUpdateUserInfoEvent\r\n"
         "SetMessageEvent\r\n");
  FreeBridges();
  Faults(dir.path(), L"KQWebLogin", "");
  auto show = [] { binders::WebLoginModule()->ShowForm(L"fire:addcompany:{\"id\":7}", 1, 1, 0); };
  std::thread other(show);
  other.join();
  show();
  const std::vector<std::string> lines = BoundaryLines();
  for (const char* where : {"TWebFormMethods.ProvideAreaCode", "TWebFormMethods.AddCompany"}) {
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         std::string(where) + ": the page object it was registered for is gone"),
              2)
        << where;
  }
  EXPECT_TRUE(page.CallsOf(L"company").empty());
}

// "debug" = "1" in [system] of the host program's "config.ini" turns the module's debug flag on;
// a child runs from a folder of the test's own with the module beside it.
TEST(WebFormDebugFlag, TheHostProgramsConfigurationTurnsItOn) {
  testing_support::ScratchDir dir;
  ASSERT_TRUE(testing_support::CopyFake(L"KQWebLogin.dll", dir / L"KQWebLogin.dll"));
  ASSERT_TRUE(testing_support::WriteFileBytes(dir / L"config.ini", "[system]\r\ndebug=1\r\n"));
  testing_support::ChildOptions child;
  child.exeCopyDir = dir.path();
  ASSERT_EQ(testing_support::RunTestInChild("WebFormDebugFlag.DISABLED_Child", child), 0u);
  EXPECT_THAT(testing_support::JournalLines(dir.path(), L"KQWebLogin"),
              ::testing::Contains("debug 1"));
}

TEST(WebFormDebugFlag, DISABLED_Child) {
  pluginhost::PageCalls page;
  EXPECT_TRUE(page.Bool(L"WebFormEnable"));
}

}  // namespace
