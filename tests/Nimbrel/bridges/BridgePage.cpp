/*
 * Points SYSTEMDRIVE at a scratch folder while one test case runs, so the folders filled through
 * Folder, Install and Script lie under the drive the plug-in reads. The constructor saves the old
 * value and the trace file's length; the destructor frees the bridges and puts the value back. The
 * free functions make page calls and check their answers or refusals.
 */
#include "BridgePage.h"

#include "Text/Utf.h"
#include "Win/FileSystem.h"
#include "Win/ModulePath.h"
#include "ops/NativeMethod.h"
#include "workers/TraceLog.h"

namespace bridges_test {
namespace {

std::wstring TraceFile() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return nimbrel::workers::TraceLogFile(win::ModulePath(nullptr), now);
}

}  // namespace

// Fields are initialised in the header's order, all before the body runs, so savedDrive_ holds the
// value from before the change. The last character of the scratch path, its backslash, is cut
// because Folder adds its own.
BridgePage::BridgePage()
    : drive_(dir.path().substr(0, dir.path().size() - 1)),
      savedDrive_(testing_support::EnvVar(L"SYSTEMDRIVE")),
      traceStart_(testing_support::ReadFileBytes(TraceFile()).size()) {
  ::SetEnvironmentVariableW(L"SYSTEMDRIVE", drive_.c_str());
}

// The bridges go first, while the variable still names the scratch drive and dir, a member
// destroyed after this body, still exists.
BridgePage::~BridgePage() {
  FreeBridges();
  ::SetEnvironmentVariableW(L"SYSTEMDRIVE", savedDrive_.c_str());
}

std::vector<std::string> BridgePage::BoundaryLines() const { return boundary_.Lines(); }

void BridgePage::Faults(const std::wstring& folder, const std::wstring& module,
                        const std::string& names) {
  ASSERT_TRUE(testing_support::ScriptFaults(folder, module, names));
}

void BridgePage::FreeBridges() { nimbrel::ops::ReleaseNativeInstance(); }

std::wstring BridgePage::Folder(const std::wstring& sub) const {
  const std::wstring folder = drive_ + L"\\Tamberk\\" + sub + L"\\";
  win::CreateFolderTree(folder);
  return folder;
}

// A failed ASSERT leaves only this function, so InstallSibling still returns its folder after a
// failed copy.
void BridgePage::Install(const std::wstring& fake, const std::wstring& folder,
                         const std::wstring& as) {
  ASSERT_TRUE(testing_support::CopyFake(fake, folder + as)) << text::WideToUtf8(fake);
}

std::wstring BridgePage::InstallSibling() {
  const std::wstring folder = Folder(L"CommonFiles\\Wardmill");
  Install(L"KwbApi_610.dll", folder, L"KWBAppAPI.dll");
  return folder;
}

void BridgePage::Script(const std::wstring& file, const std::string& ini) {
  ASSERT_TRUE(testing_support::WriteFileBytes(file, ini));
}

void SiblingPage::SiblingScript(const std::string& ini) {
  Script(library + L"KWBAppAPI.script.ini", "[KWB]\r\n" + ini);
}

// EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void.
win::UniqueModule BridgePage::LoadFake(const std::wstring& fake) {
  EXPECT_TRUE(testing_support::CopyFake(fake, dir / fake)) << text::WideToUtf8(fake);
  return win::UniqueModule(::LoadLibraryW((dir / fake).c_str()));
}

// Cuts by byte length: 120 bytes at the start and 150 now give the last 30; a file that has not
// grown gives an empty string.
std::string BridgePage::NewTraceLines() const {
  const std::string all = testing_support::ReadFileBytes(TraceFile());
  return all.size() > traceStart_ ? all.substr(traceStart_) : std::string();
}

void ExpectAnswers(pluginhost::PageCalls& page, const std::vector<AnswerCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(page.Text(c.method, c.args), c.answer) << text::WideToUtf8(c.method);
  }
}

std::string Violation(const std::string& where) { return testing_support::FaultText(where); }

std::wstring Refusal(pluginhost::PageCalls& page, const std::wstring& method,
                     pluginhost::Args args) {
  const pluginhost::Answer answer = page.Call(method, args);
  EXPECT_EQ(answer.status, 500) << text::WideToUtf8(method);
  return answer.statusText;
}

void ExpectFaultRefusal(pluginhost::PageCalls& page, const std::wstring& method,
                        const std::string& where, pluginhost::Args args) {
  const std::string refusal = text::WideToUtf8(Refusal(page, method, args));
  EXPECT_NE(refusal.find(Violation(where)), std::string::npos) << refusal;
}

}  // namespace bridges_test
