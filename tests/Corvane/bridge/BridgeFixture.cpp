/*
 * Runs a test scenario in a child process and gives that child a host to drive the engine with.
 * The parent fills a scratch folder, starts the disabled test case there and judges it by its exit
 * code and a marker file. In the child, constructing the host writes that marker and starts the
 * engine; pages are then served, a window is opened and messages are pumped until an awaited event
 * is recorded. Web events arrive through one handler, which copies what the context offers into a
 * list guarded by a mutex. The child finishes through EndChild, whose exit code the parent reads.
 */
#include "BridgeFixture.h"

#include <gtest/gtest.h>

#include <string_view>

#include "LibraryMain.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/FolderEntries.h"
#include "engine/CefLibrary.h"
#include "engine/CefStartup.h"
#include "forms/Application.h"
#include "platform/engine/TestScheme.h"
#include "shell/Quillon.h"
#include "windows/CreateWebCorForm.h"
#include "windows/MainForm.h"

using testing_support::ExeDir;
using testing_support::ReadFileBytes;

namespace bridge_test {
namespace {

// Parent and child both build the file name here, so they agree on it. The child passes its full
// test name, which is why Run adds the DISABLED_ prefix before asking for the marker.
std::wstring Marker(const std::string& suite, const std::string& name) {
  return L"ran." + win::Utf8ToWide(suite + "." + name);
}

// Only text closed by a line feed counts as a line: "a\r\nb" gives just "a". Empty lines are kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

}  // namespace

// ExitProcess does not return, so destructors of the test's locals, the Host among them, do not
// run. An exit code of 1 is what makes Run report the failure in the parent.
void EndChild() {
  engine::TCefEngine::Instance().Shutdown();
  ::ExitProcess(::testing::Test::HasFailure() ? 1 : 0);
}

CefStandinControl* StandinControl() { return FindStandinControl(); }

std::string Ansi(const char* utf8) { return win::Utf8ToAnsi(utf8); }

// program_ is computed from dir_, so dir_ must stay declared before it in the class. File names
// are appended to program_ directly, hence the closing backslash on the sub-folder.
EngineFolder::EngineFolder(RenderMode mode, const std::wstring& programSubFolder)
    : program_(programSubFolder.empty() ? dir_.path() : dir_ / (programSubFolder + L"\\")) {
  win::CreateFolderTree(program_ + L"CefLib");
  // FALSE lets the copy overwrite an existing file.
  EXPECT_TRUE(::CopyFileW((ExeDir() + L"standin\\libcef.dll").c_str(),
                          (program_ + L"CefLib\\libcef.dll").c_str(), FALSE));
  if (mode == RenderMode::SubProcess) {
    AddFake(L"AppSubProc.exe");
    EXPECT_TRUE(::CopyFileW((ExeDir() + L"Corvane.dll").c_str(),
                            (program_ + L"Corvane.dll").c_str(), FALSE));
  }
}

// CopyFileW creates no folders, so a sub-folder named in the target must already exist.
void EngineFolder::AddFake(const std::wstring& name, const std::wstring& as) {
  EXPECT_TRUE(::CopyFileW((ExeDir() + L"fakes\\" + name).c_str(),
                          (program_ + (as.empty() ? name : as)).c_str(), FALSE))
      << win::WideToAnsi(name);
}

void EngineFolder::AddIeStandin() {
  EXPECT_TRUE(::CopyFileW((ExeDir() + L"standin\\IeStandin.dll").c_str(),
                          (program_ + L"IeStandin.dll").c_str(), FALSE));
}

// The folder and time limit set here replace those in extra, while the journal variable is added
// to its environment. Exit code 0 alone is not enough, since a gtest program whose filter matches
// nothing can also end with 0; the marker proves the case was entered.
bool EngineFolder::Run(const std::string& suite, const std::string& name, DWORD timeoutMs,
                       const testing_support::ChildOptions& extra) {
  testing_support::ChildOptions options = extra;
  options.exeCopyDir = program_;
  options.timeoutMs = timeoutMs;
  // The journal lies in the scratch root, not the program folder; the two differ when a sub-folder
  // was asked for. Journal() reads the same path.
  options.env.emplace_back(L"CORVANE_FAKE_JOURNAL", dir_ / L"journal.txt");
  const auto code = testing_support::RunTestInChild(suite + ".DISABLED_" + name, options);
  EXPECT_TRUE(win::FileExists(program_ + Marker(suite, "DISABLED_" + name)))
      << "the child did not run " << name;
  EXPECT_EQ(code, std::optional<DWORD>(0)) << name;
  // An empty code also compares unequal to 0, so a child without an exit code gets its logs
  // printed too.
  if (code != 0u) {
    // What the library logged tells why.
    const std::string logs = DayLogs();
    std::string journal;
    for (const std::string& line : Journal()) journal += line + "\n";
    ADD_FAILURE() << "day log of the child:\n"
                  << logs.substr(logs.size() > 6000 ? logs.size() - 6000 : 0) << "journal:\n"
                  << journal;
  }
  return code == 0u && win::FileExists(program_ + Marker(suite, "DISABLED_" + name));
}

std::vector<std::string> EngineFolder::Journal() const {
  return Lines(ReadFileBytes(dir_ / L"journal.txt"));
}

std::string EngineFolder::DayLogs() const {
  std::string all;
  win::ForEachEntry(program_ + L"Temp", [&](const WIN32_FIND_DATAW& data) {
    if (!std::wstring_view(data.cFileName).ends_with(L".log")) return;
    all += "==== " + win::WideToAnsi(data.cFileName) + "\n" +
           ReadFileBytes(program_ + L"Temp\\" + data.cFileName);
  });
  return all;
}

// The marker is written before anything that can fail, so a child whose engine does not start
// still counts as having run. The control parameters must be set before InitCefCore, which
// receives them.
Host::Host() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  testing_support::WriteFileBytes(ExeDir() + Marker(info->test_suite_name(), info->name()), "ran");
  corvane::WireLibrary();
  shell::TQuillon& q = shell::GetQuillon();
  q.ControlParams.gIsUseCef = true;
  q.ControlParams.Browser.SaveCookies = false;
  started_ = engine::TCefEngine::Instance().InitCefCore(q);
  EXPECT_TRUE(started_) << "the engine did not start";
}

Host::~Host() = default;

// The handler is bound to this object's address, so the Host must outlive the windows that report
// to it.
corvane::TProcWebBrowserEventEx Host::Handler() {
  return corvane::MakeEventHandler<Host, &Host::OnEvent>(this);
}

// The table is captured by value, so callers may pass a temporary.
void Host::Serve(const std::map<std::string, std::string>& pages) {
  CefRegisterSchemeHandlerFactory(
      "page", "",
      new engine_test::TestSchemeFactory([pages](const std::string& url, const std::string&,
                                                 const std::string&) {
        std::string path = url.substr(url.find("://site/") + 8);
        const size_t q = path.find_first_of("?#");
        if (q != std::string::npos) path.resize(q);
        auto it = pages.find(path);
        if (it == pages.end())
          return engine_test::Answer{404, "text/html", "<title>missing</title>", ""};
        return engine_test::Answer{
            200,
            path.size() > 4 && path.substr(path.size() - 4) == ".pas" ? "text/plain" : "text/html",
            it->second, ""};
      }));
}

windows::TMainForm* Host::Open(const std::string& url, IControlParamsInf* options, bool useIE,
                               HWND caller) {
  windows::TMainForm* form =
      windows::CreateWebCorForm(caller, this, useIE, url, Handler(), options);
  if (form) form->Show();
  return form;
}

// The condition is tested before the time limit, so one that already holds succeeds even with a
// limit of 0.
bool Host::Pump(const std::function<bool()>& done, DWORD limitMs) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32.
    const DWORD spent = ::GetTickCount() - start;
    // The wait below is capped at 50 ms because done() may turn true through another thread
    // without a message arriving here.
    if (spent >= limitMs) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(limitMs - spent, 50),
                                QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  return true;
}

// Searches the whole recorded list on each pass, so a title that came and went before the call is
// found as well.
bool Host::WaitTitle(const std::string& text, DWORD limitMs) {
  const bool ok = Pump(
      [&] {
        for (const HostEvent& e : Events())
          if (e.type == 1 && e.params.count("Text") && e.params.at("Text") == text) return true;
        return false;
      },
      limitMs);
  if (!ok) {
    std::string seen;
    for (HostEvent& e : Events())
      if (e.type == 1) seen += " [" + e.params["Text"] + "]";
    std::string errors;
    if (CefStandinControl* control = StandinControl()) {
      std::vector<CefString> scripts;
      control->GetExecutedScripts(scripts);
      for (const CefString& s : scripts)
        if (s.ToString().rfind("error:", 0) == 0) errors += "\n  " + s.ToString();
    }
    ADD_FAILURE() << "no title " << text << "; titles:" << seen << "; script errors:" << errors;
  }
  return ok;
}

// Hands out a copy, so callers can walk it without the lock while further events are recorded.
std::vector<HostEvent> Host::Events() {
  std::lock_guard lock(m_);
  return events_;
}

std::vector<HostEvent> Host::EventsOfType(int type) {
  std::vector<HostEvent> out;
  for (const HostEvent& e : Events())
    if (e.type == type) out.push_back(e);
  return out;
}

std::optional<HostEvent> Host::FindEvent(int type, const std::string& name) {
  for (const HostEvent& e : Events())
    if (e.type == type && e.name == name) return e;
  return std::nullopt;
}

void Host::OnEvent(HWND sender, void*, int type, const char* name, IAppContext* context) {
  HostEvent e;
  e.sender = sender;
  e.type = type;
  e.name = name ? name : "";
  if (context) {
    e.callerNo = context->CallerNO();
    e.webId = context->WebID();
    // Stays null when the context supplies no parameters. The interface obtained is released once
    // its values are copied.
    IControlParamsInf* params = nullptr;
    context->ControlParams(&params);
    if (params) {
      for (int i = 0; i < params->GetKeyCount(); ++i) {
        const std::string key = params->GetKey(i);
        e.params[key] = params->GetParamValue(key.c_str());
      }
      params->Release();
    }
    IJsCallerInf* caller = nullptr;
    context->JsCaller(&caller);
    if (caller) {
      e.funName = caller->FunName();
      e.json = caller->JsonParams();
      for (int i = 0; i < caller->FunCount(); ++i)
        e.args.emplace_back(caller->GetFunParamType(i), caller->GetFunParamValue(i));
      caller->Release();
    }
  }
  // Runs outside the lock because the callback may call Events(), and std::mutex cannot be locked
  // twice by one thread. The event was filled in beforehand, so what the callback sets on the
  // context does not show in the record.
  if (respond) respond(e, context);
  std::lock_guard lock(m_);
  events_.push_back(std::move(e));
}

// Does nothing for an event without a call object.
void SetRet(IAppContext* context, const std::string& ansi) {
  IJsCallerInf* caller = nullptr;
  context->JsCaller(&caller);
  if (!caller) return;
  caller->SetRetData(ansi.c_str());
  caller->Release();
}

void SetParam(IAppContext* context, const char* key, const std::string& ansi) {
  IControlParamsInf* params = nullptr;
  context->ControlParams(&params);
  if (!params) return;
  params->SetParamValue(key, ansi.c_str());
  params->Release();
}

}  // namespace bridge_test
