#pragma once
// Page calls of the plug-in's bridges on a machine of the test's own: the environment's system
// drive is a scratch folder, under which the shared service folder, the daemon's folder and the
// usage-tracking module's folder lie; the doubles of the outside modules are copied there. The
// operations object is freed at the end, so every test case makes its bridges anew. The lines
// of the boundary log (faults of outside modules among them) are kept for the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Nimbrel/machine/PageCalls.h"
#include "Win/Handle.h"
#include "support/TestSupport.h"

namespace bridges_test {

class BridgePage : public ::testing::Test {
 protected:
  BridgePage();
  ~BridgePage() override;

  // The system drive as the plug-in reads it (a folder without trailing backslash).
  const std::wstring& Drive() const { return drive_; }
  // "<drive>\Tamberk\<sub>\" (made).
  std::wstring Folder(const std::wstring& sub) const;
  // Copies a double into the folder under the name the plug-in looks for.
  void Install(const std::wstring& fake, const std::wstring& folder, const std::wstring& as);
  // The sibling product's API library, installed in the daemon's folder (version 6.1.0).
  std::wstring InstallSibling();
  // Writes the double's script file (an INI text) beside it.
  void Script(const std::wstring& file, const std::string& ini);
  std::vector<std::string> Journal(const std::wstring& folder, const std::wstring& module) const {
    return testing_support::JournalLines(folder, module);
  }
  // Frees the operations object with its bridges (as unloading the plug-in does).
  void FreeBridges();
  // Copies a module's double into the scratch folder and loads it from there, as another module
  // of the process would have loaded it before the page asks.
  win::UniqueModule LoadFake(const std::wstring& fake);
  // The plug-in's trace lines written since the test began.
  std::string NewTraceLines() const;
  // The lines of the boundary log since the test began.
  std::vector<std::string> BoundaryLines() const;
  // Makes the calls `names` (one a line) of the double `module` in `folder` fault.
  void Faults(const std::wstring& folder, const std::wstring& module, const std::string& names);

  testing_support::ScratchDir dir;
  pluginhost::PageCalls page;

 private:
  testing_support::BoundaryLines boundary_;
  std::wstring drive_;
  std::wstring savedDrive_;
  std::size_t traceStart_ = 0;
};

// Page calls with the sibling product's API library installed in the daemon's folder.
class SiblingPage : public BridgePage {
 protected:
  void SetUp() override { library = InstallSibling(); }
  // Writes the library double's script: `ini` under its "[KWB]" section head.
  void SiblingScript(const std::string& ini);
  std::vector<std::string> Journal() const { return BridgePage::Journal(library, L"KWBAppAPI"); }
  std::wstring library;
};

// A page call and the text it answers.
struct AnswerCase {
  const wchar_t* method;
  pluginhost::Args args;
  const wchar_t* answer;
};
// Expects each call to answer its text.
void ExpectAnswers(pluginhost::PageCalls& page, const std::vector<AnswerCase>& cases);

// What the guard of outside calls says of a double's fault (a write to address 0) in `where`.
std::string Violation(const std::string& where);

// The status text of a refused call ("server error: <message>"), checked to be a refusal.
std::wstring Refusal(pluginhost::PageCalls& page, const std::wstring& method,
                     pluginhost::Args args = {});
// Expects the call refused for a double's fault in `where`.
void ExpectFaultRefusal(pluginhost::PageCalls& page, const std::wstring& method,
                        const std::string& where, pluginhost::Args args = {});

}  // namespace bridges_test
