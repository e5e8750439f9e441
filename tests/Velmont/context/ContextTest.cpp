// The main context: its manifest, its event handler, the splash time-out and the messages its
// window answers.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "Text/JsonMembers.h"
#include "Velmont/support/ActionsFixture.h"
#include "Win/Ansi.h"
#include "actions/Settings.h"
#include "context/VeskContext.h"
#include "crypto/AesString.h"
#include "crypto/KeyTexts.h"
#include "framework/Corvane.h"
#include "framework/StartupTimes.h"
#include "logic/AppKeyRules.h"
#include "splash/SplashForm.h"

namespace {

using velmont::context::TVeskContext;
using velmont_test::ActionsFixture;
using velmont_test::FrameWindow;
using velmont_test::PageCall;
using velmont_test::ProgramFolder;

LRESULT SendCopyData(HWND window, const std::string& bytes, DWORD length) {
  COPYDATASTRUCT data{0, length, const_cast<char*>(bytes.data())};
  return ::SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

TEST(VeskContext, ManifestIsRequiredButMayBeBroken) {
  testing_support::ScratchDir empty;
  EXPECT_THROW(TVeskContext(empty.path(), nullptr), velmont::context::EManifestMissing);
  ProgramFolder broken("{ not json");
  TVeskContext context(broken.Path(), nullptr);
  EXPECT_EQ(context.ManifestText(), L"");
  ProgramFolder good(R"({"AppID": "X1", "indexpage": "a.html"})");
  TVeskContext withManifest(good.Path(), nullptr);
  EXPECT_EQ(withManifest.ManifestText(), LR"({"AppID":"X1","indexpage":"a.html"})");
}

// A signed-in user handed over by another program: the text is read within the length the
// sender gave, and only the window itself can ask for the update it leads to.
TEST(VeskContext, LoginHandOverByCopyData) {
  ActionsFixture f;
  const HWND window = f.context->Handle();
  const std::string valid = R"({"token":"t9","loginInfo":{"accountId":"A1"}})";
  const struct {
    std::string bytes;
    DWORD length;
    LRESULT answer;
  } cases[] = {
      {valid + "GARBAGE-WITHOUT-TERMINATOR", DWORD(valid.size()), 100},
      {R"({"token":"t","loginInfo":{"accountId":""}})", 0, 205},
      {R"({"token":"t"})", 0, 204},
      {R"({"token":"","loginInfo":{"accountId":"A1"}})", 0, 203},
      {"not json", 0, 202},
      {"", 0, 202},
  };
  for (const auto& c : cases) {
    const DWORD length = c.length ? c.length : DWORD(c.bytes.size() + 1);
    EXPECT_EQ(SendCopyData(window, c.bytes, length), c.answer) << c.bytes;
  }
  // The update message with an id the window never gave out changes nothing.
  EXPECT_EQ(::SendMessageW(window, velmont::context::WM_CTX_UPDATE_LOGIN_USER, 12345, 12345),
            velmont::context::kCtxLoginNotUpdated);
  const auto journal = f.folder.Journal(L"KQAccount");
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "UserFromJson|A1"), 1);
}

// The splash goes, and the main window shows, at the first document complete or the time-out,
// whichever comes first, and only once.
TEST(VeskContext, MainWindowShowsOnceAtDocumentCompleteOrTimeout) {
  ProgramFolder folder;
  FrameWindow mainForm;
  auto& times = velmont::framework::StartupTimes();
  {
    TVeskContext context(folder.Path(), nullptr);
    context.SetMainFormHD(mainForm.Handle());
    context.SetSplash(std::make_unique<velmont::splash::TfrmSplashFrm>(folder.Path()));
    times.StartTick = ::GetTickCount();
    context.OnMainFormEvent(nullptr, nullptr, 3, "", nullptr);
    EXPECT_EQ(mainForm.ShowCount(), 1);
    EXPECT_FALSE(context.HasSplash());
    EXPECT_TRUE(context.IsInited());
    context.OnMainFormEvent(nullptr, nullptr, 3, "", nullptr);
    EXPECT_EQ(mainForm.ShowCount(), 1);
  }
  {
    velmont::actions::PutSetting("DyncConfig", "DyncParams", "splashWait", L"1");
    TVeskContext context(folder.Path(), nullptr);
    context.SetMainFormHD(mainForm.Handle());
    context.SetSplash(std::make_unique<velmont::splash::TfrmSplashFrm>(folder.Path()));
    context.SetCheckFlashTime();
    ASSERT_TRUE(velmont_test::PumpUntil([&] { return mainForm.ShowCount() == 2; }));
    times.LoadTime = 0;
    times.StartTick = ::GetTickCount() - 10;
    context.OnMainFormEvent(nullptr, nullptr, 3, "", nullptr);  // after the time-out
    EXPECT_EQ(mainForm.ShowCount(), 2);
    EXPECT_GE(times.LoadTime.load(), 10u);  // the load time is still taken
  }
  for (const wchar_t* wait : {L"0", L"-5", L"abc"}) {
    velmont::actions::PutSetting("DyncConfig", "DyncParams", "splashWait", wait);
    TVeskContext context(folder.Path(), nullptr);
    context.SetCheckFlashTime();
    EXPECT_FALSE(::KillTimer(context.Handle(), 1)) << wait;  // no timer was armed
  }
}

TEST(VeskContext, SynchronousNamesWithoutDot) {
  ActionsFixture f;
  velmont::framework::Corvane().SetControlParams("DyncConfig", "AppCenter", "ProductCode", "C-1");
  velmont::framework::Corvane().SetControlParams(
      "DyncConfig", "DyncParams", "ProductKey",
      crypto::AesEncryptString("pk", crypto::keys::kContextAesKey, 0, 0));
  auto call = PageCall("appKey");
  f.context->OnMainFormEvent(nullptr, nullptr, 10, "appKey", call.Get());
  const std::string json = velmont_test::RetData(*call.Get());
  const auto parsed = text::ParseJsonText(win::AnsiToWide(json));
  ASSERT_TRUE(parsed);
  const std::string stamp = (*parsed)["timeStamp"];
  EXPECT_EQ(json, velmont::logic::AppKeyJson(
                      stamp, velmont::logic::Sha1HexOfThree("C-1", "pk", stamp), "C-1"));

  auto other = PageCall("other");
  velmont_test::framework::JsCallerOf(*other.Get())->SetRetData("before");
  f.context->OnMainFormEvent(nullptr, nullptr, 10, "other", other.Get());
  EXPECT_EQ(velmont_test::RetData(*other.Get()), "");
}

// Dotted names are actions: answered at once through the call object, or later through the
// frame; the first page that called one is the one "isNeedHelp();" runs in.
TEST(VeskContext, ActionCallsAndTheFirstCallingPage) {
  ActionsFixture f;
  FrameWindow first, second;
  auto sync = PageCall("sys.test", 0, first.Handle());
  f.context->OnMainFormEvent(nullptr, nullptr, 10, "sys.test", sync.Get());
  EXPECT_EQ(velmont_test::RetData(*sync.Get()), win::WideToAnsi(L"这是Test的返回值"));

  auto async = PageCall("app.appmac", 5, second.Handle());
  f.context->OnMainFormEvent(nullptr, nullptr, 9, "app.appmac", async.Get());
  ASSERT_TRUE(second.WaitForResults(1));
  EXPECT_EQ(second.Results()[0].callerNo, 5);

  EXPECT_EQ(f.context->MainCallerID(), first.Handle());
  EXPECT_TRUE(f.context->RunNeedHelpScript());
  EXPECT_THAT(first.Scripts(), ::testing::ElementsAre("isNeedHelp();"));
}

TEST(VeskContext, NewWindowsOpenSizedAndThroughThePopUpPage) {
  ActionsFixture f;
  auto plain = PageCall("");
  auto params = velmont_test::framework::ControlParamsOf(*plain.Get());
  params->SetParamValue("URL", "http://x/page.html");
  f.context->OnMainFormEvent(nullptr, nullptr, 2, "", plain.Get());
  EXPECT_STREQ(params->GetParamValue("Width"), "900");
  EXPECT_STREQ(params->GetParamValue("Height"), "600");
  EXPECT_STREQ(params->GetParamValue("URL"), "http://x/page.html");
  EXPECT_STREQ(params->GetParamValue("HideHeadBar"), "");

  f.context->SetPopFormUrl(L"http://host/pop.html");
  auto popped = PageCall("");
  auto popParams = velmont_test::framework::ControlParamsOf(*popped.Get());
  popParams->SetParamValue("URL", "http://x/page.html");
  f.context->OnMainFormEvent(nullptr, nullptr, 2, "", popped.Get());
  const std::string url = popParams->GetParamValue("URL");
  const std::string prefix = "http://host/pop.html?url=";
  ASSERT_EQ(url.rfind(prefix, 0), 0u);
  EXPECT_EQ(f.Sync("sys.Dec", {url.substr(prefix.size())}), "http://x/page.html");
  EXPECT_STREQ(popParams->GetParamValue("HideHeadBar"), "-1");
}

// A finished call queued for the window reaches its page; an id the window never gave out
// does nothing.
TEST(VeskContext, CallResultsTravelByIdOnly) {
  ActionsFixture f;
  FrameWindow frame;
  auto call = std::make_unique<velmont::actions::TCallerContext>(PageCall("x", 3, frame.Handle()));
  call->FRetValue = "done";
  f.context->PostCallResult(std::move(call));
  ASSERT_TRUE(frame.WaitForResults(1));
  EXPECT_EQ(frame.Results()[0].text, "done");
  EXPECT_EQ(::SendMessageW(f.context->Handle(), velmont::context::WM_CTX_CALL_RESULT, 999, 999), 0);
  EXPECT_EQ(frame.Results().size(), 1u);
}

}  // namespace
