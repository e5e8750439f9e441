#pragma once
// Runs a page-style script of the fixtures (script-fixtures/<name> beside the test program, UTF-8
// on disk, ANSI to the script host as a page's text is) with the framework's script manager:
// "{TEMP}" in the script becomes the test's folder. The message boxes are answered (MessageDlg's
// "Save?" with No, "Sure?" with Yes, any other with OK) and recorded; the input box answers "Ann"
// to the caption "Name" and appends "+" for any other caption.
#include <memory>
#include <string>
#include <vector>

#include "scripthost/PSScriptMgnt.h"
#include "support/TestSupport.h"

namespace forms {
class TForm;
}

namespace scripthost_test {

struct PageRun {
  bool compiled = false;
  bool executed = false;
  std::vector<std::string> shown;     // the message boxes' texts (ANSI)
  std::vector<std::string> messages;  // the manager's messages
};

// A folder of its own below the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::wstring& Path() const { return path_; }

 private:
  std::wstring path_;
};

std::string FixtureText(const std::string& name);
// Answers the dialogs for the lifetime of the object and records what they showed.
class DialogAnswers {
 public:
  explicit DialogAnswers(std::vector<std::string>& shown);
  ~DialogAnswers();
  DialogAnswers(const DialogAnswers&) = delete;
  DialogAnswers& operator=(const DialogAnswers&) = delete;

 private:
  struct Seams;
  std::unique_ptr<Seams> seams_;
};

// The tests' automation object "CorvaneTest.Calculator", registered for the library beside the
// test program while the object lives (a real registration, as an installer would make it).
// The registration is machine-wide: test processes that hold one take turns.
class RegisteredCalculator {
 public:
  RegisteredCalculator();
  ~RegisteredCalculator();
  RegisteredCalculator(const RegisteredCalculator&) = delete;
  RegisteredCalculator& operator=(const RegisteredCalculator&) = delete;

 private:
  testing_support::MachineLock lock_{L"CorvaneTest.Calculator"};
};

// Compiles and runs the ANSI script text with `manager` (the dialogs answered as above).
PageRun Run(scripthost::TPSScriptMgnt& manager, const std::string& ansiScript);
PageRun RunFixture(const std::string& name, const std::wstring& temp,
                   forms::TForm* owner = nullptr);

}  // namespace scripthost_test
