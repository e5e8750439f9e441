#pragma once
// What the page-bridge tests share. A scenario runs in a child process of its own (the engine
// starts once per process) whose program folder is laid out like an installation: the stand-in
// engine in CefLib, in the sub-process render mode the engine's sub-process program with the
// framework library beside it, and where a test asks for it the Internet Explorer stand-in. The
// child is the host program: it wires the library, starts the engine, opens framework windows whose
// frames show "page://site/..." pages, and records every web event its handler receives.
#include <windows.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "corvane/ContextIntf.h"
#include "corvane/HostHandler.h"
#include "engine/CefStandinControl.h"
#include "support/TestSupport.h"

namespace windows {
class TMainForm;
}  // namespace windows

namespace bridge_test {

enum class RenderMode { Thread, SubProcess };
inline const char* ModeName(RenderMode m) {
  return m == RenderMode::Thread ? "Thread" : "SubProcess";
}

// ---- Parent side ----

// A scratch program folder for one child scenario: the scratch folder itself, or a sub-folder of
// it when the test looks at the program folder's parent.
class EngineFolder {
 public:
  explicit EngineFolder(RenderMode mode, const std::wstring& programSubFolder = L"");
  const std::wstring& root() const { return dir_.path(); }
  const std::wstring& path() const { return program_; }
  std::wstring operator/(const std::wstring& name) const { return program_ + name; }
  // Copies a built fake (bin\fakes\<name>) into the folder (or below it).
  void AddFake(const std::wstring& name, const std::wstring& as = L"");
  // Lays the Internet Explorer stand-in beside the program: its IE windows then load pages
  // (without it they host Wine's WebBrowser control, which has no HTML engine).
  void AddIeStandin();
  // Runs the child case DISABLED_<name> of this test program in the folder; true when it ran
  // (it leaves a mark) and passed.
  bool Run(const std::string& suite, const std::string& name, DWORD timeoutMs = 90000,
           const testing_support::ChildOptions& extra = {});
  // The fakes' journal lines.
  std::vector<std::string> Journal() const;
  // What the library wrote to its day logs.
  std::string DayLogs() const;

 private:
  testing_support::ScratchDir dir_;
  std::wstring program_;
};

// ---- Child side ----

// One web event as the host's handler saw it.
struct HostEvent {
  HWND sender = nullptr;
  int type = 0;
  std::string name;
  std::map<std::string, std::string> params;  // the context's window parameters
  int callerNo = 0;
  HWND webId = nullptr;
  std::string funName, json;
  std::vector<std::pair<int, std::string>> args;  // typed arguments of the call object
};

class Host {
 public:
  // Marks the child as ran, wires the library and starts the engine (false: the test fails).
  Host();
  ~Host();
  bool started() const { return started_; }

  corvane::TProcWebBrowserEventEx Handler();
  // Pages of "page://site/<path>" (UTF-8); a path missing from the table answers 404.
  void Serve(const std::map<std::string, std::string>& pages);
  // Opens a framework window showing the URL: an application window, or one bound to a caller
  // window of this process.
  windows::TMainForm* Open(const std::string& url, IControlParamsInf* options = nullptr,
                           bool useIE = false, HWND caller = nullptr);
  // Handles messages until done() or the limit (a hang ends as a failure, not a wait).
  bool Pump(const std::function<bool()>& done, DWORD limitMs = 20000);
  // Waits for a title-change event with this text (the pages report through their titles).
  bool WaitTitle(const std::string& text, DWORD limitMs = 20000);

  std::vector<HostEvent> Events();
  std::vector<HostEvent> EventsOfType(int type);
  std::optional<HostEvent> FindEvent(int type, const std::string& name);

  // Called for every event before it is recorded; may answer through the context.
  std::function<void(const HostEvent&, IAppContext*)> respond;

  // The handler's body (through Handler()).
  void OnEvent(HWND sender, void* user, int type, const char* name, IAppContext* context);

 private:
  std::mutex m_;
  std::vector<HostEvent> events_;
  bool started_ = false;
};

// Ends a child scenario: the engine is shut down (no engine thread may be cut off inside a
// lock while the process ends), then the process ends with the test's verdict.
[[noreturn]] void EndChild();

// The stand-in engine's test-control interface (in the browser process).
CefStandinControl* StandinControl();

// Sets a result text on the event's call object.
void SetRet(IAppContext* context, const std::string& ansi);
// Sets a window parameter of the event's context.
void SetParam(IAppContext* context, const char* key, const std::string& ansi);
// UTF-8 source text as ANSI (code page 936 under the test locale).
std::string Ansi(const char* utf8);

}  // namespace bridge_test
