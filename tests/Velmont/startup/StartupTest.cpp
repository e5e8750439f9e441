// The start-up steps: single instance, the hand-over to another product, the help service, the
// install record and the emergency program.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "Binders/KQAppRepoAPIHelper.h"
#include "Binders/KQSvcAPIHelper.h"
#include "Velmont/support/ActionsFixture.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "Win/MessagePump.h"
#include "actions/Settings.h"
#include "context/VeskContext.h"
#include "framework/Application.h"
#include "Binders/KwbBinder.h"
#include "startup/HandOff.h"
#include "startup/InstanceGuard.h"
#include "startup/StartupSteps.h"
#include "support/TestSupport.h"

namespace {

using ::testing::ElementsAre;
using velmont_test::ProgramFolder;

// Runs the start-up steps against doubles installed in a temporary program folder, then reads what
// happened from the doubles' journals, from window messages, exit codes and the registry. Started
// programs and the second instance are processes of their own, so the tests wait for them while
// pumping messages. The instance tests initialise the application before they make the guard,
// which takes the application window's handle. The hand-over tests begin with the conditions met
// and then take some away.
std::vector<std::string> WaitForJournal(const std::wstring& folder, const std::wstring& name) {
  std::vector<std::string> lines;
  velmont_test::PumpUntil([&] {
    lines = testing_support::JournalLines(folder, name);
    return !lines.empty();
  });
  return lines;
}

// The second instance of one application ID: its mutex is taken already, its broadcast reaches
// the first, which answers (1, its main window) to the second's application window; the second
// handles that by ending itself.
TEST(InstanceGuard, SecondInstanceForwardsToTheFirstAndEnds) {
  ProgramFolder folder;
  velmont::framework::Application().Initialize();
  velmont::context::TVeskContext context(folder.Path(), nullptr);
  velmont_test::FrameWindow mainForm;
  context.SetMainFormHD(mainForm.Handle());
  // The process ID makes the mutex and message names of this run its own. The child cannot build
  // the same text from its own ID, so it gets it through the environment.
  const std::wstring appId = L"VelmontInstanceTest" + std::to_wstring(::GetCurrentProcessId());
  velmont::startup::TInstanceGuard guard(appId, velmont::framework::Application().Handle(),
                                         context);
  // Has to come before the child starts: otherwise the child could take the mutex itself and leave
  // with code 3.
  ASSERT_TRUE(guard.TakeInstance());

  testing_support::ChildOptions child;
  child.env.emplace_back(L"VELMONT_INSTANCE_ID", appId);
  // The second instance is the disabled test below, which ordinary runs skip and which is started
  // here by its name.
  win::UniqueHandle second(
      testing_support::StartTestInChild("InstanceGuard.DISABLED_SecondInstance", child));
  ASSERT_TRUE(second);
  // Polls with a zero timeout between messages. A blocking wait would keep this thread from
  // handling the child's broadcast, and the child would never get its answer.
  ASSERT_TRUE(velmont_test::PumpUntil(
      [&] { return ::WaitForSingleObject(second.get(), 0) == WAIT_OBJECT_0; }));
  DWORD code = 0;
  ::GetExitCodeProcess(second.get(), &code);
  // This is -1 as an unsigned exit code, distinct from the child's own 3 (it became the first
  // instance) and 4 (nobody answered).
  EXPECT_EQ(code, 0xFFFFFFFFu);  // ended itself on the first instance's answer
}

// The child: a second instance that waits for the first's answer.
TEST(InstanceGuard, DISABLED_SecondInstance) {
  ProgramFolder folder;
  velmont::framework::Application().Initialize();
  velmont::context::TVeskContext context(folder.Path(), nullptr);
  // Takes the parent's application ID, so both processes compete for the same mutex and use the
  // same message.
  velmont::startup::TInstanceGuard guard(testing_support::EnvVar(L"VELMONT_INSTANCE_ID"),
                                         velmont::framework::Application().Handle(), context);
  if (guard.TakeInstance()) std::exit(3);  // the mutex should have been taken
  // The condition never holds, so this pumps until the time limit. The answer is handled inside
  // the loop and ends the process there; the line below is reached only without one.
  velmont_test::PumpUntil([] { return false; });
  std::exit(4);  // no answer came
}

// The instance message's other kinds: 3 answers the sender's window with the main context's
// window; 4 runs "isNeedHelp();" in the page that called an action first and brings the main
// window back from the taskbar to the front.
TEST(InstanceGuard, BroadcastIsAnsweredAndHelpRequestBringsTheMainWindowForward) {
  ProgramFolder folder;
  velmont::framework::Application().Initialize();
  velmont::context::TVeskContext context(folder.Path(), nullptr);
  const std::wstring appId = L"VelmontKindsTest" + std::to_wstring(::GetCurrentProcessId());
  // The mutex is not taken in this test: the guard handles the messages from its construction on.
  velmont::startup::TInstanceGuard guard(appId, velmont::framework::Application().Handle(),
                                         context);
  // Windows gives the same number for the same text, so registering the application ID again
  // yields the message the guard listens for.
  const UINT instanceMessage = ::RegisterWindowMessageW(appId.c_str());

  // The sender's window: the reply waits in its queue.
  HWND sender = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  nullptr, nullptr);
  ::SendMessageW(velmont::framework::Application().Handle(), instanceMessage, 3,
                 reinterpret_cast<LPARAM>(sender));
  MSG reply{};
  // SendMessageW returned only after the guard had handled the message, so the reply is already
  // queued and one look without waiting is enough.
  ASSERT_TRUE(::PeekMessageW(&reply, sender, velmont::startup::WM_INSTANCE_REPLY,
                             velmont::startup::WM_INSTANCE_REPLY, PM_REMOVE));
  EXPECT_EQ(reply.wParam, WPARAM(3));
  EXPECT_EQ(reply.lParam, reinterpret_cast<LPARAM>(context.Handle()));
  ::DestroyWindow(sender);

  velmont_test::FrameWindow page;
  auto call = velmont_test::PageCall("none.thing", 0, page.Handle());
  // Has to happen before the help request, whose script goes to the page remembered here.
  context.OnMainFormEvent(nullptr, nullptr, 10, "none.thing", call.Get());  // the first caller
  // A real overlapped window, because the test minimises it and expects it to be restored.
  HWND main = ::CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
  context.SetMainFormHD(main);
  ::ShowWindow(main, SW_SHOWMINIMIZED);
  ASSERT_TRUE(::IsIconic(main));
  ::SendMessageW(velmont::framework::Application().Handle(), instanceMessage, 4, 0);
  EXPECT_THAT(page.Scripts(), ElementsAre("isNeedHelp();"));
  EXPECT_FALSE(::IsIconic(main));
  EXPECT_TRUE(win::PumpUntil([&] { return ::GetForegroundWindow() == main; },
                             testing_support::kDesktopWaitMs));
  ::DestroyWindow(main);
}

// The repository's product, the sibling product's version and taxpayer decide the hand-over;
// versions compare as whole triplets.
class HandOff : public ::testing::Test {
 protected:
  // Sets up all conditions but the versions: the area and application ID, the repository module,
  // the product's program, the sibling library and a taxpayer. A test has to call Script before
  // Try to supply the versions.
  void SetUp() override {
    ASSERT_TRUE(win::CreateFolderTree(folder / L"Config"));
    folder.Write(L"Config\\EnviParams.cfg",
                 R"({"EnviParams":{"areaCode":"130100","appID":"HB_VESK_YQHS"}})");
    ASSERT_TRUE(win::CreateFolderTree(folder / L"repo"));
    ASSERT_TRUE(win::CreateFolderTree(folder / L"app"));
    folder.InstallFake(L"KQAppRepo.dll", L"repo\\KQAppRepo.dll");
    folder.InstallFake(L"recorder.exe", L"app\\product.exe");
    folder.InstallFake(L"KwbApi_610.dll", L"KWBAppAPI.dll");
    folder.Write(L"taxpayer.json", R"({"taxpayers":[{"nsrsbh":"91130000X"}]})");
  }
  // Writes the answers of the two library doubles. The repository's record gives the version, the
  // folder, the program to start (Main) and its extra parameter (Exccmd); the sibling's gives its
  // version and the path of the taxpayer file.
  void Script(const std::string& repoVersion, const std::string& siblingVersion) {
    folder.Write(L"repo\\KQAppRepo.records.ini",
                 "[09730100010000]\r\nVersion=" + repoVersion +
                     "\r\nAppPath=" + win::WideToAnsi(folder / L"app") +
                     "\r\nFunParams=Main=product.exe;Exccmd=-fast;\r\n");
    folder.Write(L"KWBAppAPI.script.ini",
                 "[KWB]\r\nversion=" + siblingVersion +
                     "\r\ntaxpayerfile=" + win::WideToAnsi(folder / L"taxpayer.json") + "\r\n");
  }
  // Makes both binders anew on each call, after the scripts are written, and lets them go on
  // return, so a case does not work with the binders of the one before. TryHandOff gets pointers
  // to these locals, which are valid only during the call.
  bool Try(const std::vector<std::wstring>& args) {
    binders::TKQAppRepoAPIHelper repo(win::WideToAnsi(folder / L"repo\\"));
    binders::TKWBExtInterface sibling({folder / L"program\\", folder / L"KWBAppAPI.dll"});
    return velmont::startup::TryHandOff({args, folder.Path(), &repo, &sibling});
  }
  ProgramFolder folder;
};

TEST_F(HandOff, StartsTheRepositorysProductWhenEverythingHolds) {
  Script("V2.1.1", "V6.1.3");
  ASSERT_TRUE(Try({L"/x;RunMode=QOV"}));
  // A true answer means that the product was started, not that it has already run, so its journal
  // is awaited.
  const auto started = WaitForJournal(folder / L"app\\", L"Recorder");
  // Exactly one start is expected; the check also guards the index below.
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0],
            "product.exe|LaunchedByQOV  /x;RunMode=QOV -fast|" + win::WideToAnsi(folder / L"app"));
}

TEST_F(HandOff, VersionsCompareAsWholeTriplets) {
  // Compared part by part, V10.0.5 would fail against 2.1.1, since its middle part 0 is below 1;
  // as a whole it is newer. V2.0.9 is older, because the middle part decides before the last.
  // "V2.1" lacks a part and "2.1.1" lacks the letter, so neither can be read as a version and both
  // refuse the hand-over.
  const struct {
    const char* repo;
    const char* sibling;
    bool handOff;
  } cases[] = {
      {"v2.1.1", "V6.1.3", true},  {"V10.0.5", "V6.1.3", true},  // 10.0.5 is newer than 2.1.1
      {"V2.1.1", "V7.0.9", true},  {"V2.1", "V6.1.3", false},   {"V2.0.9", "V6.1.3", false},
      {"V2.1.1", "V6.1.2", false}, {"2.1.1", "V6.1.3", false},
  };
  for (const auto& c : cases) {
    Script(c.repo, c.sibling);
    EXPECT_EQ(Try({L"runmode=qov"}), c.handOff) << c.repo << " " << c.sibling;
  }
}

TEST_F(HandOff, NeedsTheSiblingModeTheEnvironmentAndAProgram) {
  // Both versions are exactly the minimum and stay so, which leaves the refusals below to the
  // other conditions.
  Script("V2.1.1", "V6.1.3");
  EXPECT_FALSE(Try({L"other"}));
  folder.Write(L"taxpayer.json", R"({"taxpayers":[]})");
  EXPECT_FALSE(Try({L"runmode=qov"}));
  // Puts a taxpayer back, so that the next refusal comes from the deleted program alone.
  folder.Write(L"taxpayer.json", R"({"taxpayers":[{"nsrsbh":"9"}]})");
  ::DeleteFileW((folder / L"app\\product.exe").c_str());
  EXPECT_FALSE(Try({L"runmode=qov"}));
  folder.Write(L"Config\\EnviParams.cfg",
               R"({"EnviParams":{"areaCode":"440100","appID":"HB_VESK_YQHS"}})");
  EXPECT_FALSE(Try({L"runmode=qov"}));
}

TEST(StartupSteps, HelpServiceOnlyUnderItsApplicationId) {
  ProgramFolder folder;
  folder.InstallFake(L"recorder.exe", L"ZQTamberkHelp.exe");
  ASSERT_TRUE(win::CreateFolderTree(folder / L"svc"));
  folder.InstallFake(L"KQService.dll", L"svc\\KQService.dll");
  binders::TKQSvcAPIHelper host(win::WideToAnsi(folder / L"svc\\"));
  velmont::context::TVeskContext context(folder.Path(), nullptr);
  velmont::startup::InitFinished(context, L"OTHER_ID", &host);
  // Under another ID the service module is not called at all: its journal has no line.
  EXPECT_TRUE(testing_support::JournalLines(folder / L"svc\\", L"KQService").empty());
  velmont::startup::InitFinished(context, L"SH_VESK_YQHS", &host);
  // One single call, with the help program's full path in the program folder as the service's
  // binary.
  EXPECT_THAT(testing_support::JournalLines(folder / L"svc\\", L"KQService"),
              ElementsAre("AddService|SH_VESK_YQHS|SvcBin=" +
                          win::WideToAnsi(folder / L"ZQTamberkHelp.exe") + ";EventPlan=180;"));
}

// Reads a text value below the current user's key. A missing value leaves the zeroed buffer as it
// is and so reads as an empty text.
std::wstring RegistryText(const std::wstring& key, const wchar_t* name) {
  wchar_t value[512] = {};
  // In bytes, less one character: the last one stays zero and ends the text.
  DWORD size = sizeof value - sizeof(wchar_t);
  ::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size);
  return value;
}

TEST(StartupSteps, InstallRecordUnderTheProductCode) {
  ProgramFolder folder;
  // A product code of this process gives the test a registry key of its own, which it can delete
  // at the end without touching another product's.
  const std::wstring product = L"VelmontTest" + std::to_wstring(::GetCurrentProcessId());
  // The product code and the version are taken from the settings, so both have to be stored before
  // CheckSoftReg runs.
  velmont::actions::PutSetting("DyncConfig", "DyncParams", "ProductCode", product);
  velmont::actions::PutSetting("Quillon", "System", "ver", L"2.5.1");
  velmont::framework::Application().Initialize();
  ::SetWindowTextW(velmont::framework::Application().Handle(), L"测试应用");
  velmont::startup::CheckSoftReg(folder.Path());
  const std::wstring key = L"SOFTWARE\\Tamberk\\" + product;
  EXPECT_EQ(RegistryText(key, L"InstalledPath"), folder.Path());
  // The value named PID holds the product code, not a process ID.
  EXPECT_EQ(RegistryText(key, L"PID"), product);
  EXPECT_EQ(RegistryText(key, L"Name"), L"测试应用");  // the application's title
  EXPECT_EQ(RegistryText(key, L"Version"), L"2.5.1");
  // The name recorded is that of the running program, here the test program itself.
  EXPECT_EQ(RegistryText(key, L"FileName"), L"velmont_startup_tests.exe");
  ::RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

TEST(StartupSteps, EmergencyProgramStartsHidden) {
  ProgramFolder folder;
  // Without the program the call returns quietly. The count of one start below also covers this
  // call.
  velmont::startup::StartEmergencyHelper(folder.Path());  // not there: nothing
  folder.InstallFake(L"recorder.exe", L"ZQEmergency.exe");
  velmont::startup::StartEmergencyHelper(folder.Path());
  const auto started = WaitForJournal(folder.Path(), L"Recorder");
  ASSERT_EQ(started.size(), 1u);
  // The empty field between the bars shows that the program is started without arguments.
  EXPECT_THAT(started[0], ::testing::StartsWith("ZQEmergency.exe||"));
}

}  // namespace
