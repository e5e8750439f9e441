/*
 * Runs the real process functions against a small helper program, so that a written file, an exit
 * code and a process id can be checked from outside. The helper's first argument selects whether
 * it writes a file and ends, ends with a given code, or blocks until it is killed. Tests that
 * search by path or change resources work on copies in a scratch folder, which leaves the shared
 * helper untouched. The last test starts no program of its own: it only has path names and
 * prepared copies judged.
 */
#include <gtest/gtest.h>

#include "OsTools/FileFacts.h"
#include "OsTools/ProcessTools.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "support/TestSupport.h"

namespace {

using testing_support::ExeDir;
using testing_support::ReadFileBytes;
using testing_support::ScratchDir;

// The name is appended without a separator, so ExeDir has to end with a backslash.
std::wstring HelperPath() { return ExeDir() + L"nimpub_helper.exe"; }

TEST(ProcessTools, ExecAndWaitFileWaitsForTheProgramToEnd) {
  ScratchDir dir;
  const std::wstring marker = dir / L"marker.txt";
  // The marker path is quoted because a space in the scratch folder's path would otherwise split
  // it over several arguments of the helper.
  EXPECT_TRUE(nimbrel::ostools::ExecAndWaitFile(HelperPath(), L"write \"" + marker + L"\"", SW_HIDE,
                                                false));
  EXPECT_EQ(ReadFileBytes(marker), "done");  // written before the program ended

  // A program that cannot be started has to give false.
  EXPECT_FALSE(nimbrel::ostools::ExecAndWaitFile(dir / L"missing.exe", L"", SW_HIDE, false));
}

TEST(ProcessTools, ShellExecuteFileGivesTheProcessHandle) {
  win::UniqueHandle process =
      nimbrel::ostools::ShellExecuteFile(HelperPath(), L"exit 7", SW_HIDE, true);
  ASSERT_TRUE(process);
  ASSERT_EQ(::WaitForSingleObject(process.get(), 30000), WAIT_OBJECT_0);
  // The code is read only after the wait, since a process that still runs would report 259
  // (STILL_ACTIVE) instead of its 7.
  DWORD code = 0;
  ::GetExitCodeProcess(process.get(), &code);
  EXPECT_EQ(code, 7u);
}

TEST(ProcessTools, FindAndKillAProcessByItsFullPath) {
  ScratchDir dir;
  // A copy in its own folder has a path that no other running helper shares, so the search and the
  // kill below can only hit this process.
  const std::wstring copy = dir / L"nimpub_helper.exe";
  ASSERT_TRUE(::CopyFileW(HelperPath().c_str(), copy.c_str(), FALSE));
  win::UniqueHandle process = nimbrel::ostools::ShellExecuteFile(copy, L"wait", SW_HIDE, false);
  ASSERT_TRUE(process);
  // Whatever happens below, the helper does not outlive the test.
  struct Reaper {
    // Borrowed from process, which is declared earlier and therefore closed later: the handle is
    // still open when the destructor runs.
    HANDLE h;
    ~Reaper() { ::TerminateProcess(h, 1); }
  } reaper{process.get()};

  // A process that has only just been started may not show its module path yet.
  DWORD id = 0;
  // At most 500 tries with 10 ms between them, about five seconds; the loop ends at the first hit.
  for (int i = 0; i < 500 && !nimbrel::ostools::FindProcessByPath(win::WideToAnsi(copy), id); ++i)
    ::Sleep(10);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(id, ::GetProcessId(process.get()));
  EXPECT_TRUE(
      win::AnsiEqualsNoCase(nimbrel::ostools::GetProcessExePath(id), win::WideToAnsi(copy)));
  // The same file name in another folder is a different program.
  EXPECT_FALSE(
      nimbrel::ostools::FindProcessByPath(win::WideToAnsi(dir / L"other\\nimpub_helper.exe"), id));
  // The id still held the running process from the search above, so this shows that a failed
  // search sets it back to 0.
  EXPECT_EQ(id, 0u);

  EXPECT_TRUE(nimbrel::ostools::KillProcessByPath(win::WideToAnsi(copy)));
  ASSERT_EQ(::WaitForSingleObject(process.get(), 30000), WAIT_OBJECT_0);
  // Starts at 1 so that a failed query cannot pass. The expected 0 belongs to the kill: the helper
  // would end with 3 by itself, and the Reaper uses 1.
  DWORD code = 1;
  ::GetExitCodeProcess(process.get(), &code);
  EXPECT_EQ(code, 0u);
  // The ended process must no longer be found, although its handle is still open here.
  EXPECT_FALSE(nimbrel::ostools::KillProcessByPath(win::WideToAnsi(copy)));
}

// Puts a manifest resource with id 1 into a copy of the helper program.
bool CopyWithManifest(const std::wstring& copy, const std::string& manifest) {
  if (!::CopyFileW(HelperPath().c_str(), copy.c_str(), FALSE)) return false;
  // FALSE keeps the resources that the copy already has.
  HANDLE update = ::BeginUpdateResourceW(copy.c_str(), FALSE);
  if (!update) return false;
  const BOOL added = ::UpdateResourceW(update, RT_MANIFEST, MAKEINTRESOURCEW(1),
                                       MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                       const_cast<char*>(manifest.data()), DWORD(manifest.size()));
  // The update is closed in either case; when adding failed, the second argument discards the
  // changes. True needs both steps to succeed.
  return ::EndUpdateResourceW(update, !added) && added;
}

std::string ManifestWithLevel(const char* level) {
  return std::string(
             "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">"
             "<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\"><security>"
             "<requestedPrivileges><requestedExecutionLevel level=\"") +
         level + "\" uiAccess=\"false\"/></requestedPrivileges></security></trustInfo></assembly>";
}

TEST(ProcessTools, NeedsAdminRightsByNameManifestFileOrEmbeddedManifest) {
  ScratchDir dir;
  const std::wstring admin = dir / L"admin.exe";
  const std::wstring invoker = dir / L"invoker.exe";
  const std::wstring beside = dir / L"beside.exe";
  ASSERT_TRUE(CopyWithManifest(admin, ManifestWithLevel("requireAdministrator")));
  ASSERT_TRUE(CopyWithManifest(invoker, ManifestWithLevel("asInvoker")));
  ASSERT_TRUE(::CopyFileW(HelperPath().c_str(), beside.c_str(), FALSE));
  // This manifest names no execution level, so the expected true for beside.exe rests on the
  // file's presence alone.
  ASSERT_TRUE(testing_support::WriteFileBytes(beside + L".manifest", "<assembly/>"));

  // The first two names differ only in the case of one letter, which shows that the name test is
  // case-sensitive. For admin.exe and invoker.exe the name says nothing and the embedded level
  // decides.
  const std::pair<std::wstring, bool> cases[] = {
      {L"C:\\T\\MySetup.exe", true},
      {L"C:\\T\\mysetup.exe", false},
      {L"C:\\T\\Installer.exe", true},
      {L"C:\\T\\AutoUpdate.exe", true},
      {L"C:\\Setup\\tool.exe", false},  // only the file name counts
      {admin, true},
      {invoker, false},
      {beside, true},
  };
  for (const auto& [path, needed] : cases) {
    EXPECT_EQ(nimbrel::ostools::NeedsAdminRights(win::WideToAnsi(path)), needed)
        << win::WideToAnsi(path);
  }
}

}  // namespace
