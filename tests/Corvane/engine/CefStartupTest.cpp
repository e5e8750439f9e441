// The page engine's start-up in the framework: library search, settings and hooks, the cookie
// store, the message-loop timer and the Internet Explorer feature-control values.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "Win/Ansi.h"
#include "Win/BoundaryGuard.h"
#include "Win/FileSystem.h"
#include "Win/FolderEntries.h"
#include "engine/CefLibrary.h"
#include "engine/CefStandinControl.h"
#include "engine/CefStartup.h"
#include "engine/IeFeatureControl.h"
#include "engine/MessageLoopTimer.h"
#include "platform/engine/PageDriver.h"
#include "platform/engine/TestScheme.h"
#include "rules/CefStartupText.h"
#include "shell/Quillon.h"
#include "support/TestSupport.h"

using namespace testing_support;
using engine_test::Texts;

namespace {

// Runs the disabled test in a child whose program is placed in `dir`, so whatever the caller put
// there first is what the library search finds beside the program. The answer is the child's exit
// code, and an empty answer fails a comparison with 0 just as a wrong code does.
std::optional<DWORD> RunChildIn(const std::string& test, const ScratchDir& dir) {
  ChildOptions options;
  options.exeCopyDir = dir.path();
  return RunTestInChild("CefStartup.DISABLED_" + test, options);
}

}  // namespace

TEST(CefStartup, InitCefCoreStartsTheEngineFoundBesideTheProgram) {
  ScratchDir dir;
  ASSERT_TRUE(CreateDirectoryW((dir / L"CefLib").c_str(), nullptr));
  ASSERT_TRUE(CopyFileW((ExeDir() + L"standin\\libcef.dll").c_str(),
                        (dir / L"CefLib\\libcef.dll").c_str(), FALSE));
  // The child expects --disable-gpu on the engine's command line with this value at 0.
  ASSERT_TRUE(WriteFileBytes(dir / L"config.ini", "[system]\r\ndisable-gpu=0\r\n"));
  EXPECT_EQ(RunChildIn("StartsEngineAndTimerDrivesIt", dir), 0u);
}

TEST(CefStartup, DISABLED_StartsEngineAndTimerDrivesIt) {
  shell::TQuillon q;
  q.ControlParams.Browser.proxy_server = L"127.0.0.1:3128";
  q.ControlParams.Browser.cache_path = L"C:\\cachex";
  // Port 0 counts as unset: the settings below are expected to show 8079.
  q.ControlParams.Browser.remote_debugging_port = 0;
  q.ControlParams.Browser.SaveCookies = true;
  ASSERT_TRUE(engine::TCefEngine::Instance().InitCefCore(q));
  CefStandinControl* control = FindStandinControl();
  ASSERT_TRUE(control);
  std::string settings = control->GetSettingsText().ToString();
  std::string folder = CefString(ExeDir()).ToString();
  // Each expected line ends with its line break so that the whole value is compared; without it,
  // port 8079 would also match 80790.
  for (std::string line :
       {"browser_subprocess_path=" + folder + "AppSubProc.exe\n",
        std::string("cache_path=C:\\cachex\n"), std::string("remote_debugging_port=8079\n"),
        std::string("ignore_certificate_errors=1\n"), std::string("single_process=0\n"),
        std::string("multi_threaded_message_loop=0\n"),
        // The test environment runs Wine in Chinese (code page 936).
        std::string("locale=zh-CN\n")})
    EXPECT_NE(settings.find(line), std::string::npos) << line << settings;
  std::string cl = control->GetCommandLineString().ToString();
  // One joined string, so the order of the switches and the single spaces between them are checked
  // as well.
  EXPECT_NE(cl.find(" --disable-gpu --disable-web-security --proxy-server=127.0.0.1:3128"),
            std::string::npos)
      << cl;
  std::vector<CefString> schemes;
  control->GetCustomSchemes(schemes);
  EXPECT_EQ(Texts(schemes), std::vector<std::string>{"native 0 1 0"});
  EXPECT_EQ(control->GetCookieStoragePath().ToString(), folder + "cookies");
  EXPECT_TRUE(control->GetCookiePersistSessionCookies());
  EXPECT_TRUE(win::FolderExists(ExeDir() + L"plugins"));
  engine::TCefEngine::Instance().FlushCookies();
  EXPECT_EQ(control->GetCookieFlushCount(), 1);

  // The 10 ms timer alone drives the engine while a client handler lives.
  CefRegisterSchemeHandlerFactory(
      "page", "", new engine_test::TestSchemeFactory([](auto&, auto&, auto&) {
        return engine_test::Answer{200, "text/html", "<title>timer</title>"};
      }));
  CefRefPtr<engine_test::TestClient> client = new engine_test::TestClient;
  // The test's client does not report itself to the timer, so the test does it by hand. This call
  // starts the timer and needs its counterpart below to stop it.
  engine::cef_timer::ClientHandlerCreated();
  EXPECT_TRUE(engine::cef_timer::TimerRunning());
  CefWindowInfo info;
  info.SetAsPopup(nullptr, "timer");
  // SetAsPopup asks for a visible window; clearing the bit keeps the test from showing one.
  info.style &= ~WS_VISIBLE;
  ASSERT_TRUE(
      CefBrowserHost::CreateBrowser(info, client.get(), "page://site/", CefBrowserSettings{}));
  // The unsigned difference stays right when the tick count wraps. GetMessageW blocks, so the 15 s
  // limit is only looked at between messages; it is the timer's own messages that keep the loop
  // turning.
  DWORD start = GetTickCount();
  MSG msg;
  while (!client->Has("loading 0") && GetTickCount() - start < 15000 &&
         GetMessageW(&msg, nullptr, 0, 0) > 0)
    DispatchMessageW(&msg);
  EXPECT_TRUE(client->Has("title timer"));
  engine::cef_timer::ClientHandlerDestroyed();
  EXPECT_FALSE(engine::cef_timer::TimerRunning());
  // The engine requires browser references to be released before CefShutdown, and the client still
  // holds one.
  client->browser = nullptr;
  CefShutdown();
}

TEST(CefStartup, InASubProcessTheEngineDoesItsWorkAndAnswersFalse) {
  ScratchDir dir;
  ASSERT_TRUE(CreateDirectoryW((dir / L"CefLib").c_str(), nullptr));
  ASSERT_TRUE(CopyFileW((ExeDir() + L"standin\\libcef.dll").c_str(),
                        (dir / L"CefLib\\libcef.dll").c_str(), FALSE));
  // This child is started by hand rather than through RunChildIn, because it needs an extra --type
  // switch. The program and its runtime DLLs therefore have to be copied here too.
  std::vector<std::wstring> files{L"engine_startup_tests.exe"};
  files.insert(files.end(), std::begin(testing_support::kRuntimeDlls),
               std::end(testing_support::kRuntimeDlls));
  for (const std::wstring& file : files)
    ASSERT_TRUE(CopyFileW((ExeDir() + file).c_str(), (dir / file).c_str(), FALSE))
        << win::WideToAnsi(file);
  // Started as the engine starts its sub-processes: with a process type on the command line.
  std::wstring exe = dir / L"engine_startup_tests.exe";
  // Kept in a non-const string because CreateProcessW may write into the command-line buffer it is
  // given.
  std::wstring cmd = L"\"" + exe +
                     L"\" --gtest_also_run_disabled_tests "
                     L"--gtest_filter=CefStartup.DISABLED_AnswersFalseAsSubProcess"
                     L" --type=renderer";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             dir.path().c_str(), &si, &pi));
  // Owned at once, so that a failing assertion below still closes both handles.
  win::UniqueHandle process(pi.hProcess), thread(pi.hThread);
  ASSERT_EQ(WaitForSingleObject(process.get(), 60000), WAIT_OBJECT_0);
  // Starts as a failure, so an exit code that cannot be read does not pass for 0.
  DWORD code = 1;
  GetExitCodeProcess(process.get(), &code);
  EXPECT_EQ(code, 0u);
}

TEST(CefStartup, DISABLED_AnswersFalseAsSubProcess) {
  shell::TQuillon q;
  EXPECT_FALSE(engine::TCefEngine::Instance().InitCefCore(q));
  // This tells the false answer apart from the one for a missing or unusable library, where
  // nothing stays loaded.
  EXPECT_TRUE(cef_library::IsLoaded());  // found and loaded; its sub-process work has ended
}

// The frame object then runs with the Internet Explorer core.
TEST(CefStartup, InitCefCoreAnswersFalseWithoutAUsableLibrary) {
  struct Case {
    const char* name;
    const wchar_t* copyFrom;  // nullptr: no library at all
  } cases[] = {{"none", nullptr},
               {"another library", L"libwinpthread-1.dll"},
               {"an engine that lacks one export", L"engines\\libcef_missing.dll"}};
  for (auto& c : cases) {
    ScratchDir dir;
    if (c.copyFrom) {
      // Whatever its real name, the file is copied as libcef.dll directly beside the program, so
      // the search finds it by name and only loading it can fail.
      ASSERT_TRUE(CopyFileW((ExeDir() + c.copyFrom).c_str(), (dir / L"libcef.dll").c_str(), FALSE));
    }
    EXPECT_EQ(RunChildIn("AnswersFalse", dir), 0u) << c.name;
    std::string logs;
    win::ForEachEntry(dir / L"Temp", [&](const WIN32_FIND_DATAW& data) {
      logs += testing_support::ReadFileBytes(dir / (L"Temp\\" + std::wstring(data.cFileName)));
    });
    // Compares two Booleans: the message must be logged for both unusable files and must be absent
    // when there was no library at all.
    EXPECT_EQ(logs.find("Invalid CEF Library version") != std::string::npos, c.copyFrom != nullptr)
        << c.name << "\n"
        << logs;
  }
}

TEST(CefStartup, DISABLED_AnswersFalse) {
  shell::TQuillon q;
  EXPECT_FALSE(engine::TCefEngine::Instance().InitCefCore(q));
  EXPECT_FALSE(cef_library::IsLoaded());
}

// Calls the loader directly. The message is checked by catching the error, since EXPECT_THROW
// compares only the type; a file that does not exist raises the same type.
TEST(CefStartup, WrongLibraryIsRefusedAsInvalidVersion) {
  try {
    cef_library::Load(ExeDir() + L"libwinpthread-1.dll");
    FAIL() << "loaded";
  } catch (const cef_library::LoadError& e) {
    EXPECT_STREQ(e.what(), "Invalid CEF Library version");
  }
  EXPECT_FALSE(cef_library::IsLoaded());
  EXPECT_THROW(cef_library::Load(ExeDir() + L"no-such.dll"), cef_library::LoadError);
}

TEST(CefStartup, IeFeatureValuesAreWrittenOnceAndKeepExistingOnes) {
  // The values go into the machine's real registry, so the process id in the name keeps them apart
  // from real programs and from other test runs.
  const std::wstring name =
      L"corvane_engine_test_" + std::to_wstring(GetCurrentProcessId()) + L".exe";
  const std::wstring base = L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\";
  const std::wstring wow =
      L"Software\\Wow6432Node\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\";
  // A missing value gives nullopt rather than 0, which matters for the zone-elevation check, where
  // 0 is the expected value.
  auto read = [&](const std::wstring& key) -> std::optional<DWORD> {
    DWORD v = 0, size = sizeof v;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &v,
                     &size) != ERROR_SUCCESS)
      return std::nullopt;
    return v;
  };
  // An existing zone-elevation value of the program is never overwritten.
  DWORD zero = 0;
  ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, (base + L"FEATURE_ZONE_ELEVATION").c_str(),
                            name.c_str(), REG_DWORD, &zero, sizeof zero),
            ERROR_SUCCESS);
  // Zeroed, so that a version that cannot be read becomes the empty text for IeEmulationValue.
  wchar_t version[64] = {};
  DWORD size = sizeof version;
  RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Internet Explorer", L"Version",
               RRF_RT_REG_SZ, nullptr, version, &size);
  EXPECT_TRUE(engine::WriteIeFeatureValues(HKEY_LOCAL_MACHINE, name));
  EXPECT_EQ(read(base + L"FEATURE_BROWSER_EMULATION"), rules::IeEmulationValue(version));
  EXPECT_EQ(read(wow + L"FEATURE_BROWSER_EMULATION"), rules::IeEmulationValue(version));
  EXPECT_EQ(read(base + L"FEATURE_ZONE_ELEVATION"), 0u);
  EXPECT_EQ(read(base + L"FEATURE_DISABLE_NAVIGATION_SOUNDS"), 1u);
  EXPECT_FALSE(engine::WriteIeFeatureValues(HKEY_LOCAL_MACHINE, name));  // nothing left to change
  // The checks after the first write are EXPECT, not ASSERT, so a failed one still reaches this
  // removal.
  for (const std::wstring& key :
       {base + L"FEATURE_BROWSER_EMULATION", wow + L"FEATURE_BROWSER_EMULATION",
        base + L"FEATURE_ZONE_ELEVATION", base + L"FEATURE_DISABLE_NAVIGATION_SOUNDS"})
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), name.c_str());
}

namespace {
// Globals, because the loop work and the log sink are set as plain function pointers and cannot
// carry state.
int gTicks = 0;
bool gThrow = false;
bool gThrowOther = false;  // not a std::exception
std::vector<std::string> gLogged;
void CollectLine(const std::string& line) { gLogged.push_back(line); }
// Counts before it ticks again, so a nested tick that was not skipped would show in gTicks. The
// throws come after the nested tick, while the outer one is still under way.
void NestedWork() {
  ++gTicks;
  engine::cef_timer::TimerProc(nullptr, 0, 0, 0);  // a nested tick (modal loop inside the work)
  if (gThrow) throw std::runtime_error("boom");
  if (gThrowOther) throw 42;
}
}  // namespace

TEST(CefStartup, TimerTickSkipsNestedTicksAndSurvivesFailures) {
  win::SetBoundaryLogSink(&CollectLine);
  engine::cef_timer::SetLoopWork(&NestedWork);
  engine::cef_timer::TimerProc(nullptr, 0, 0, 0);
  EXPECT_EQ(gTicks, 0);  // no client handler alive
  // This starts the real timer too, but the test dispatches no messages, so only the direct calls
  // below count.
  engine::cef_timer::ClientHandlerCreated();
  engine::cef_timer::TimerProc(nullptr, 0, 0, 0);
  EXPECT_EQ(gTicks, 1);
  gThrow = true;
  engine::cef_timer::TimerProc(nullptr, 0, 0, 0);  // logged, not raised
  gThrow = false;
  gThrowOther = true;
  engine::cef_timer::TimerProc(nullptr, 0, 0, 0);
  gThrowOther = false;
  // Shows that a failed tick does not leave the nesting guard set. The count runs 1 for the plain
  // tick, 2 and 3 for the two that throw, and 4 here; a guard left set by the first throw would
  // stop it at 2.
  engine::cef_timer::TimerProc(nullptr, 0, 0, 0);
  EXPECT_EQ(gTicks, 4);
  engine::cef_timer::ClientHandlerDestroyed();
  EXPECT_EQ(engine::cef_timer::LiveClientHandlers(), 0);
  // Both hooks are process-wide and are put back so that later tests do not run NestedWork or log
  // into gLogged.
  engine::cef_timer::SetLoopWork(nullptr);
  win::SetBoundaryLogSink(nullptr);
  const std::string prefix = win::WideToAnsi(L"异常 TimerProc CefDoMessageLoopWork ：");
  // Exactly two lines: the skipped nested ticks and the successful ones log nothing.
  EXPECT_EQ(gLogged, (std::vector<std::string>{prefix + "boom", prefix + "unknown exception"}));
}
