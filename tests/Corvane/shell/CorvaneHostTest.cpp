// The library started as a host program starts it: from a folder of its own, with the host's
// INI file, command line and manifest.
#include <gtest/gtest.h>

#include "HostFolder.h"
#include "Win/Ansi.h"
#include "support/TestSupport.h"

using shell_test::HostFolder;

namespace {

// The probe splits this text at ';' into items and each item at '|' into configuration, section
// and key. It repeats the whole item in front of its answer, so the tests look answers up by
// exactly these spellings.
const wchar_t kSummaryQuery[] =
    L"Quillon|System|Core;Quillon|System|IndexPage;Quillon|System|Title;Quillon|System|ver;"
    L"Quillon|System|AppID;Quillon|System|RunMode;Quillon|Net|Mac";

// The probe writes its answers in the ANSI code page, so expected texts take the same conversion
// before they are compared.
std::string A(const std::wstring& w) { return win::WideToAnsi(w); }

// Gives each case a folder of its own, so files left by one case cannot influence the next. The
// trailing backslash is required by HostFolder, which appends file names directly.
std::wstring SubFolder(const testing_support::ScratchDir& scratch, int i) {
  const std::wstring f = scratch / (L"case" + std::to_wstring(i) + L"\\");
  ::CreateDirectoryW(f.c_str(), nullptr);
  return f;
}

}  // namespace

// The rows add one source at a time: nothing, the INI file, the command line, then the manifest.
// The title shows the order, going from empty to IniTitle, CmdTitle and finally the manifest's
// text. The last two rows give only a core on the command line, so the other values stay those of
// the INI file. "ie" in lower case ends as CEF although the INI's Core=1 alone gives IE.
TEST(ShellHost, StartupMergesIniCommandLineAndManifestByPrecedence) {
  const std::string ini = "[system]\r\nCore=1\r\nurl=ini.html\r\nTitle=IniTitle\r\nversion=1.0\r\n";
  struct Case {
    const char* ini;
    const wchar_t* args;
    const wchar_t* manifest;  // nullptr: none
    const char *core, *index, *title, *ver;
  } cases[] = {
      {nullptr, L"", nullptr, "CEF", "", "", ""},
      {ini.c_str(), L"", nullptr, "IE", "ini.html", "IniTitle", "1.0"},
      {ini.c_str(), L"CEF cmd%20page.html \"Title=CmdTitle;Version=2.0\"", nullptr, "CEF",
       "cmd page.html", "CmdTitle", "2.0"},
      {ini.c_str(), L"CEF cmd%20page.html \"Title=CmdTitle;Version=2.0\"",
       LR"({"indexpage":"$(AppDir)m.html","apptitle":"中文标题","core":"IE","version":"3.0"})",
       "IE", "<folder>m.html", "中文标题", "3.0"},
      {ini.c_str(), L"IE", nullptr, "IE", "ini.html", "IniTitle", "1.0"},
      {ini.c_str(), L"ie", nullptr, "CEF", "ini.html", "IniTitle", "1.0"},
  };
  testing_support::ScratchDir scratch;
  int i = 0;
  for (const auto& c : cases) {
    // The trace formats its message here, so it carries the case number from before the increment
    // on the next line.
    SCOPED_TRACE(i);
    HostFolder host(SubFolder(scratch, i++));
    // The INI file has the base name of the probe's executable and must be in place before the
    // probe starts.
    if (c.ini) host.Write(L"corvane_host_probe.ini", c.ini);
    shell_test::Env env = {{L"CORVANE_PROBE_QUERY", kSummaryQuery}};
    // The variable is left out entirely when there is no manifest: the probe then passes a null
    // pointer to InitWebCore, while an empty variable would count as an empty manifest.
    if (c.manifest) env.emplace_back(L"CORVANE_PROBE_MANIFEST", c.manifest);
    ASSERT_EQ(host.Run(c.args, env), 0u);
    auto answers = host.Answers();
    EXPECT_EQ(answers["InitWebCore"], "1");
    EXPECT_EQ(answers["Quillon|System|Core"], c.core);
    std::string index = A(win::Utf8ToWide(c.index));
    // "<folder>" is 8 characters long, so "<folder>m.html" becomes the case's folder followed by
    // "m.html". That is what $(AppDir) in the manifest must expand to, with the backslash already
    // included.
    if (index.rfind("<folder>", 0) == 0) index = A(host.path()) + index.substr(8);
    EXPECT_EQ(answers["Quillon|System|IndexPage"], index);
    EXPECT_EQ(answers["Quillon|System|Title"], A(win::Utf8ToWide(c.title)));
    EXPECT_EQ(answers["Quillon|System|ver"], c.ver);
    EXPECT_EQ(answers["Quillon|System|AppID"], "");
    EXPECT_EQ(answers["Quillon|System|RunMode"], "Application");
    // The address differs between machines, so only its presence is tested. A key missing from the
    // answers also reads as an empty string and fails here.
    EXPECT_NE(answers["Quillon|Net|Mac"], "");
  }
}

// Every step runs in the same folder and takes away the source that won the step before: first the
// text passed by the host, then MainFest.Dat. The order of the steps therefore matters.
TEST(ShellHost, ManifestIsTheHostsTextElseMainFestDatElseMainFestCfg) {
  testing_support::ScratchDir scratch;
  HostFolder host(scratch.path());
  host.Write(L"MainFest.Dat", R"({"apptitle":"dat"})");
  host.Write(L"MainFest.cfg", R"({"apptitle":"cfg"})");
  const shell_test::Env query = {{L"CORVANE_PROBE_QUERY", L"Quillon|System|Title"}};
  struct Step {
    const wchar_t* text;
    bool deleteDat;
    const char* title;
  } steps[] = {
      {L"{\"apptitle\":\"text\"}", false, "text"}, {nullptr, false, "dat"}, {nullptr, true, "cfg"}};
  for (const auto& s : steps) {
    if (s.deleteDat) ::DeleteFileW((host.path() + L"MainFest.Dat").c_str());
    // A fresh copy for each step keeps the manifest text of the first step out of the later ones.
    auto env = query;
    if (s.text) env.emplace_back(L"CORVANE_PROBE_MANIFEST", s.text);
    ASSERT_EQ(host.Run(L"", env), 0u);
    EXPECT_EQ(host.Answers()["Quillon|System|Title"], s.title);
  }
}

TEST(ShellHost, PreStartedAndBrowserSubProcessesReadNothing) {
  testing_support::ScratchDir scratch;
  HostFolder host(scratch.path());
  host.Write(L"corvane_host_probe.ini", "[system]\r\nurl=ini.html\r\n");
  host.Write(L"MainFest.cfg", "not even JSON");  // would end the process if it were read
  for (const wchar_t* args : {L"CEF prerun", L"--type=renderer /prefetch:1"}) {
    SCOPED_TRACE(args);
    ASSERT_EQ(host.Run(args, {{L"CORVANE_PROBE_QUERY", L"Quillon|System|IndexPage"}}), 0u);
    auto answers = host.Answers();
    EXPECT_EQ(answers["InitWebCore"], "1");
    EXPECT_EQ(answers["Quillon|System|IndexPage"], "<none>");  // nothing was published
  }
}

// Both files must stop the start, but only the one cut off in the middle produces a parser
// message. "[1, 2]" is well-formed JSON that is not an object, so it gets the box without the log
// entry.
TEST(ShellHost, BrokenManifestEndsTheProcessAfterAMessageBox) {
  struct Case {
    const char* file;  // MainFest.cfg contents
    bool logged;       // a parser message goes to the day log
  } cases[] = {{"[1, 2]", false}, {"{\"indexpage\": ", true}};
  testing_support::ScratchDir scratch;
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    HostFolder host(SubFolder(scratch, i++));
    host.Write(L"MainFest.cfg", c.file);
    // Start is used instead of Run because the probe stays blocked in its message box until the
    // test closes it, and Run would wait for its end first.
    win::UniqueHandle process = host.Start(L"");
    ASSERT_TRUE(process);
    std::wstring title, text;
    ASSERT_TRUE(shell_test::CloseMessageBoxOf(process.get(), &title, &text));
    EXPECT_EQ(title, L"错误");
    EXPECT_EQ(text, L"MainFest.cfg配置有错误，请检查！");
    // The exit code is final only after the process has ended; before that GetExitCodeProcess
    // reports it as still active.
    ASSERT_EQ(::WaitForSingleObject(process.get(), 60000), WAIT_OBJECT_0);
    DWORD code = 0;
    ::GetExitCodeProcess(process.get(), &code);
    // This is -1 seen as an unsigned DWORD.
    EXPECT_EQ(code, 0xFFFFFFFFu);
    // The probe writes its answers after InitWebCore returns, so an empty result shows that the
    // process ended inside that call.
    EXPECT_EQ(testing_support::ReadFileBytes(host.path() + L"answers.txt"), "");
    const bool logged =
        host.DayLogs().find(A(L"MainFest.cfg配置有错误，请检查！")) != std::string::npos;
    EXPECT_EQ(logged, c.logged);
  }
}

// The first probe is kept alive by an event while further probes run beside it in the same folder.
// Only a start with the same frame code, here none, is turned away.
TEST(ShellHost, ClassRoomModeAllowsOneInstancePerProgramAndFrameCode) {
  testing_support::ScratchDir scratch;
  HostFolder host(scratch.path());
  host.Write(L"corvane_host_probe.ini", "[system]\r\nGroup=TamberkClassRoom\r\n");
  // The process id keeps the event names of test programs running at the same time apart.
  const std::wstring ready = L"probe_ready_" + std::to_wstring(::GetCurrentProcessId());
  const std::wstring hold = L"probe_hold_" + std::to_wstring(::GetCurrentProcessId());
  // Both events must exist before the probe starts, since it only opens them by name and carries
  // on without them when that fails. Manual reset keeps a signal standing even if it comes before
  // the other side waits.
  win::UniqueHandle readyEvent(::CreateEventW(nullptr, TRUE, FALSE, ready.c_str()));
  win::UniqueHandle holdEvent(::CreateEventW(nullptr, TRUE, FALSE, hold.c_str()));

  win::UniqueHandle first =
      host.Start(L"", {{L"CORVANE_PROBE_READY", ready}, {L"CORVANE_PROBE_HOLD", hold}});
  ASSERT_TRUE(first);
  // Waiting on the process as well makes an early end visible at once: the result is then
  // WAIT_OBJECT_0 + 1 and the assertion fails without using up the minute.
  HANDLE waits[] = {readyEvent.get(), first.get()};
  ASSERT_EQ(::WaitForMultipleObjects(2, waits, FALSE, 60000), WAIT_OBJECT_0);
  // The ready event comes after the answer file is closed, so it can be read while the probe still
  // runs. It has to be read now, because the next Run writes the same file.
  EXPECT_EQ(host.Answers()["InitWebCore"], "1");

  // Another frame code is another class room; the same one is refused.
  EXPECT_EQ(host.Run(L"CEF x framecode=B01"), 0u);
  EXPECT_EQ(host.Answers()["InitWebCore"], "1");
  // The exit code is 0 even for a refused start: the probe reports InitWebCore's result in its
  // answers and ends normally.
  EXPECT_EQ(host.Run(L""), 0u);
  EXPECT_EQ(host.Answers()["InitWebCore"], "0");
  EXPECT_NE(host.DayLogs().find(A(L"发现该进程已经存在，本次启动将取消。")), std::string::npos);

  ::SetEvent(holdEvent.get());
  EXPECT_EQ(::WaitForSingleObject(first.get(), 60000), WAIT_OBJECT_0);
  EXPECT_EQ(host.Run(L""), 0u);  // the first instance is gone
  EXPECT_EQ(host.Answers()["InitWebCore"], "1");
}

// The run state in userConfig.ini and the manifest's switchhttps are both set here. Only the
// scheme of the page changes; host, path and fragment stay as they were.
TEST(ShellHost, HttpsIndexPageStartsAsHttpWhenTheRunStateSaysSo) {
  testing_support::ScratchDir scratch;
  HostFolder host(scratch.path());
  ::CreateDirectoryW((host.path() + L"Config").c_str(), nullptr);
  host.Write(L"Config\\userConfig.ini", "[System]\r\nSwithToHttp=1\r\n");
  const shell_test::Env env = {
      {L"CORVANE_PROBE_QUERY", L"Quillon|System|IndexPage"},
      {L"CORVANE_PROBE_MANIFEST",
       LR"({"indexpage":"https://h/#/i","browser":{"switchhttps":true}})"}};
  ASSERT_EQ(host.Run(L"", env), 0u);
  EXPECT_EQ(host.Answers()["Quillon|System|IndexPage"], "http://h/#/i");
}
