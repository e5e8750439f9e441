#pragma once
// Helpers of the main program's tests: a program folder of the test's own, page calls built as
// the framework's page bridge builds them (with the framework's own context classes), and a
// frame window that records what the program sends to pages.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/ContextRefs.h"
#include "support/TestSupport.h"

namespace velmont_test {

namespace framework = velmont::framework;

// A scratch folder laid out as the program's folder ("MainFest.cfg" and what a test adds).
class ProgramFolder {
 public:
  explicit ProgramFolder(const std::string& manifest = R"({"AppID":"VelmontTest"})");
  const std::wstring& Path() const { return dir_.path(); }
  std::wstring operator/(const std::wstring& name) const { return dir_ / name; }
  void Write(const std::wstring& name, const std::string& bytes) const;
  // Copies a double of the fakes folder into the folder under `as`.
  void InstallFake(const std::wstring& fake, const std::wstring& as) const;
  // The account module double with one user: login "alice", password "pw-1", account "A1",
  // token "tok-<unique>" (returned).
  std::wstring InstallAccountModule() const;
  std::vector<std::string> Journal(const std::wstring& module) const;

 private:
  testing_support::ScratchDir dir_;
};

// A page call: the framework's context with the caller number, the frame window, the function
// name and text arguments.
framework::ComPtr<IAppContext> PageCall(const std::string& name, int callerNo = 0,
                                        HWND webId = nullptr,
                                        const std::vector<std::string>& args = {});
// The result text a synchronous call left in its call object.
std::string RetData(IAppContext& call);

// A frame window as the framework's frame answers: it records results (2029), scripts (2025)
// and show requests (2039) and answers 100. Main thread; Wait* pump messages.
class FrameWindow {
 public:
  FrameWindow();
  ~FrameWindow();
  HWND Handle() const { return hwnd_; }
  struct Result {
    int callerNo;
    std::string text;
  };
  const std::vector<Result>& Results() const { return results_; }
  const std::vector<std::string>& Scripts() const { return scripts_; }
  int ShowCount() const { return shows_; }
  // Handles messages until `count` results arrived (at most a minute); false when they did not.
  bool WaitForResults(std::size_t count);

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  HWND hwnd_ = nullptr;
  std::vector<Result> results_;
  std::vector<std::string> scripts_;
  int shows_ = 0;
};

// Handles messages until `done()` holds (at most a minute); its last answer.
bool PumpUntil(const std::function<bool()>& done);

}  // namespace velmont_test
