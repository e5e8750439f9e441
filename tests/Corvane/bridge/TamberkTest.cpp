// Command URLs of the tamberk scheme from pages of both cores: window commands, programs and
// libraries started for the page, settings written, and the library names that are refused.
#include <gtest/gtest.h>

#include "BridgeFixture.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "frame/MyBrowser.h"
#include "ie/IeStandinModule.h"
#include "windows/MainForm.h"

using namespace bridge_test;
using testing_support::ExeDir;
using testing_support::ReadFileBytes;

namespace {

std::string JournalText() {
  wchar_t path[MAX_PATH] = {};
  ::GetEnvironmentVariableW(L"CORVANE_FAKE_JOURNAL", path, MAX_PATH);
  return ReadFileBytes(path);
}

bool JournalHas(Host& host, const std::string& text) {
  return host.Pump([&] { return JournalText().find(text) != std::string::npos; }, 15000);
}

std::string ProgramFolderAnsi() { return win::WideToAnsi(ExeDir()); }

}  // namespace

TEST(Tamberk, CommandUrlsOfBothCores) {
  // The program lies in "app": its parent, the scratch folder, is the test's own.
  EngineFolder folder(RenderMode::Thread, L"app");
  folder.AddFake(L"recorder.exe");
  folder.AddFake(L"recorder.exe", L"ZQBrowser.exe");
  folder.AddFake(L"PageLib.dll");
  win::CreateFolderTree(folder / L"sub");
  folder.AddFake(L"PageLib.dll", L"sub\\PageLib.dll");
  ASSERT_TRUE(::CopyFileW((testing_support::ExeDir() + L"fakes\\PageLib.dll").c_str(),
                          (folder.root() + L"ParentLib.dll").c_str(), FALSE));
  folder.AddFake(L"PageLib.dll", L"FaultLib.dll");
  testing_support::WriteFileBytes(folder / L"FaultLib.faults.txt", "Run\r\n");
  // The IE windows' pages load through the stand-in.
  folder.AddIeStandin();
  testing_support::WriteFileBytes(folder / L"ie.html", "<title>ie page</title>");
  testing_support::WriteFileBytes(folder / L"ie2.html", "<title>ie two</title>");
  testing_support::WriteFileBytes(folder / L"ie3.html", "<title>ie three</title>");
  testing_support::WriteFileBytes(folder / L"ie4.html", "<title>ie four</title>");
  ASSERT_TRUE(folder.Run("TamberkChild", "CommandUrls"));
  const std::string ini = ReadFileBytes(folder.root() + L"AppComs\\Main\\UserConfig.ini");
  EXPECT_NE(ini.find("[SysCofig]"), std::string::npos);
  EXPECT_NE(ini.find("theme=dark"), std::string::npos);
  EXPECT_EQ(ini.find("nokey"), std::string::npos);
  // Only the libraries below the program folder or its parent were called.
  std::vector<std::string> runs;
  for (const std::string& line : folder.Journal())
    if (line.rfind("Run ", 0) == 0) runs.push_back(line);
  EXPECT_EQ(runs, (std::vector<std::string>{"Run a,b", "Run s", "Run p", "Run q", "Run ie"}));
}

TEST(TamberkChild, DISABLED_CommandUrls) {
  Host host;
  ASSERT_TRUE(host.started());
  host.Serve({{"t.html", "<title>t</title>"}});
  windows::TMainForm* form = host.Open("page://site/t.html");
  ASSERT_TRUE(form);
  ASSERT_TRUE(host.WaitTitle("t"));
  auto* frame = dynamic_cast<frame::TMyBrowser*>(form->getCurrentCef(false));
  ASSERT_TRUE(frame);
  auto go = [&](const std::string& url) { frame->ExcuteScript("location.href = '" + url + "';"); };
  auto state = [&](forms::TWindowState s) {
    return host.Pump([&] { return form->WindowState() == s; }, 10000);
  };

  go("tamberk://Min");
  EXPECT_TRUE(state(forms::TWindowState::wsMinimized));
  go("tamberk://Restore");
  EXPECT_TRUE(state(forms::TWindowState::wsNormal));
  go("tamberk://Maximum");  // a prefix test: maximises
  EXPECT_TRUE(state(forms::TWindowState::wsMaximized));
  go("tamberk://Max");
  EXPECT_TRUE(state(forms::TWindowState::wsNormal));

  std::string app = ProgramFolderAnsi();
  for (auto& c : app)
    if (c == '\\') c = '/';
  go("tamberk://OpenApp?" + app + "recorder.exe%20x%20y");
  EXPECT_TRUE(JournalHas(host, "recorder.exe|x y|"));
  go("tamberk://OpeURL?zqUrl=" + app + "recorder.exe;");
  EXPECT_TRUE(JournalHas(host, "recorder.exe||"));
  frame->ExcuteScript(
      "document.title = 'apps ' + Quillon.OpenApp('recorder.exe', 'p1') + ' ' + "
      "external.OpenZqbrowser('page://x', false, 'extra');");
  EXPECT_TRUE(host.WaitTitle("apps true true"));
  EXPECT_TRUE(JournalHas(host, "recorder.exe|p1|"));
  EXPECT_TRUE(JournalHas(host, "ZQBrowser.exe|CEF page://x show;extra|"));

  go("tamberk://SetParams/theme?dark");
  go("tamberk://SetParams/nokey");
  // Refused: a way out of the folders, an absolute path, a UNC path; then the allowed ones.
  go("tamberk://DLL/sub\\\\..\\\\PageLib.dll/Run/t1");
  go("tamberk://DLL/..\\\\app\\\\PageLib.dll/Run/t2");
  go("tamberk://DLL/" + ProgramFolderAnsi() + "PageLib.dll/Run/t3");
  go("tamberk://DLL/\\\\\\\\localhost\\\\share\\\\PageLib.dll/Run/t4");
  go("tamberk://DLL/PageLib.dll/Run/a/b");
  EXPECT_TRUE(host.WaitTitle("lib:a,b"));
  go("tamberk://DLL/sub\\\\PageLib.dll/Run/s");
  EXPECT_TRUE(host.WaitTitle("lib:s"));
  go("tamberk://DLL/ParentLib.dll/Run/p");
  EXPECT_TRUE(host.WaitTitle("lib:p"));
  // A library that faults ends only its own call.
  go("tamberk://DLL/FaultLib.dll/Run/f");
  go("tamberk://DLL/PageLib.dll/Run/q");
  EXPECT_TRUE(host.WaitTitle("lib:q"));

  // The Internet Explorer core: the same commands, navigated by the control.
  windows::TMainForm* ie =
      host.Open(win::WideToAnsi(L"file:///" + ExeDir() + L"ie.html"), nullptr, true);
  ASSERT_TRUE(ie);
  ASSERT_TRUE(host.WaitTitle("ie page"));
  windows::IBrowserFrame* ieFrame = ie->getCurrentCef(false);
  ASSERT_TRUE(ieFrame && ieFrame->IeBrowser());
  ieFrame->LoadUrl("tamberk://Maximum");
  EXPECT_TRUE(
      host.Pump([&] { return ie->WindowState() == forms::TWindowState::wsMaximized; }, 10000));
  ieFrame->LoadUrl("tamberk://DLL/PageLib.dll/Run/ie");
  ie::IIeStandinControl* control = ie::IeStandinControlOf(ieFrame->IeBrowser());
  ASSERT_TRUE(control);
  EXPECT_TRUE(host.Pump([&] {
    for (const std::wstring& s : control->ExecutedScripts())
      if (s == L"JavaScript: document.title = 'lib:ie';") return true;
    return false;
  }));
  auto ieTitle = host.Events();
  bool sawIeEvents = false;
  for (HostEvent& e : ieTitle)
    if (e.type == 3 && e.params["IsUserIE"] == "1") sawIeEvents = true;
  EXPECT_TRUE(sawIeEvents);
  EXPECT_TRUE(host.FindEvent(6, "OnDownloadBegin"));
  EXPECT_TRUE(host.FindEvent(7, "OnDownloadComplete"));
  // The status text names the link a page's new window opens; the new window is a framework
  // window of the IE core.
  const std::wstring second = L"file:///" + ExeDir() + L"ie2.html";
  control->RaiseStatusText(second);
  auto status = host.FindEvent(4, "OnStatusTextChange");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->params["Text"], win::WideToAnsi(second));
  control->RaiseNewWindow(second);
  EXPECT_TRUE(host.WaitTitle("ie two"));
  EXPECT_EQ(host.FindEvent(2, "OnNewWindow2")->params["URL"], win::WideToAnsi(second));
  // The new window follows the pop-out rules: its events reach this host as a sub-window's,
  // and a URL the host answers is the one it shows.
  for (HostEvent& e : host.EventsOfType(1))
    if (e.params["Text"] == "ie two") {
      EXPECT_EQ(e.params["isSubWindow"], "1");
    }
  const std::string third = win::WideToAnsi(L"file:///" + ExeDir() + L"ie3.html");
  const std::string fourth = win::WideToAnsi(L"file:///" + ExeDir() + L"ie4.html");
  host.respond = [&](const HostEvent& e, IAppContext* ctx) {
    if (e.type == 2 && e.params.at("URL") == third) SetParam(ctx, "URL", fourth);
  };
  control->RaiseStatusText(win::AnsiToWide(third));
  control->RaiseNewWindow(win::AnsiToWide(third));
  EXPECT_TRUE(host.WaitTitle("ie four"));
  for (HostEvent& e : host.EventsOfType(1)) {
    EXPECT_NE(e.params["Text"], "ie three");
    if (e.params["Text"] == "ie four") {
      EXPECT_EQ(e.params["isSubWindow"], "1");
    }
  }
  host.respond = nullptr;
  EndChild();
}
