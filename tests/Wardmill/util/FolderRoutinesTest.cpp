// Paths, folder routines, INI files, logs: links are never followed, a path that cannot be
// combined is a failure, INI texts are ANSI (code page 936).
#include <gtest/gtest.h>

#include "Wardmill/support/DaemonTestSupport.h"
#include "Win/Ansi.h"
#include "predownload/PreDownload.h"
#include "util/DaemonLog.h"
#include "util/FileTree.h"
#include "util/Folders.h"
#include "util/Ini.h"
#include "util/MoveAside.h"

namespace wardmill {
namespace {

using namespace wardmill_test;

TEST(DaemonPaths, CombineTable) {
  EXPECT_EQ(CombinePath(L"C:\\A\\B\\", L"..\\C\\d.txt"), L"C:\\A\\C\\d.txt");
  EXPECT_EQ(CombinePath(L"C:\\A\\", L".\\x"), L"C:\\A\\x");
  EXPECT_EQ(CombinePath(L"C:\\A\\", L"D:\\abs"), L"D:\\abs");
  // The folder's 5 characters and the 300 of the name make 305, over MAX_PATH (260), so the result
  // has to be nullopt.
  const std::wstring longName(300, L'x');
  EXPECT_EQ(CombinePath(L"C:\\A\\", longName), std::nullopt);  // never an empty path
  EXPECT_EQ(WithTrailingBackslash(L"C:\\A"), L"C:\\A\\");
  EXPECT_EQ(WithTrailingBackslash(L"C:\\A\\"), L"C:\\A\\");
}

// The drive is just a letter and a colon, with no backslash. That is why each expected folder adds
// its own leading one, and why ServiceFolder and SharedProgramFolder end in a backslash while
// KeeperProgram names a file.
TEST(DaemonPaths, SystemFolders) {
  const Folders f = Folders::OfSystem(L"重要");
  EXPECT_EQ(f.systemDrive.size(), 2u);
  EXPECT_EQ(f.systemDrive[1], L':');
  EXPECT_EQ(f.ServiceFolder(), f.systemDrive + L"\\Tamberk\\ZQEnvUpdate\\");
  EXPECT_EQ(f.KeeperProgram(), f.systemDrive + L"\\Tamberk\\重要\\Tamberkbgup.exe");
  EXPECT_EQ(f.SharedProgramFolder(), f.systemDrive + L"\\Tamberk\\CommonFiles\\Wardmill\\");
  EXPECT_EQ(f.LogPath().substr(f.LogPath().size() - 4), L".log");
  EXPECT_EQ(f.TracePath().substr(f.TracePath().size() - 6), L"_1.log");
}

// A link inside the tree points at a folder beside it. Listing, copying and deleting each run over
// that tree, and each must leave the target folder alone.
TEST(FolderRoutines, ListCopyDeleteNeverFollowLinks) {
  Sandbox box;
  const std::wstring root = box.Root();
  PutFile(root + L"outside\\precious.txt", "not ours");
  PutFile(root + L"tree\\a.TXT", "a");
  PutFile(root + L"tree\\b.bin", "b");
  PutFile(root + L"tree\\sub\\c.txt", "c");
  // Declared after the sandbox, so it is destroyed first, while the scratch folder still exists.
  testing_support::UnixFolderLink link(root + L"tree\\link", root + L"outside");
  ASSERT_TRUE(link.made());

  std::vector<std::wstring> all, txt;
  ListFiles(root + L"tree", all);
  // The mask ignores case: a.TXT matches *.txt, which with sub\c.txt gives two names. The folder
  // is passed with a trailing backslash here and without one above; both forms must work.
  ListFiles(root + L"tree\\", txt, L"*.txt");
  EXPECT_EQ(all.size(), 3u);  // nothing through the link
  ASSERT_EQ(txt.size(), 2u);
  EXPECT_EQ(txt[1], root + L"tree\\sub\\c.txt");  // a folder's own files first

  EXPECT_TRUE(CopyTree(root + L"tree", root + L"copy").empty());
  // Snapshots list folders as well as files, so a copied link would show up as an extra entry even
  // if it were empty.
  EXPECT_EQ(TakeSnapshot(root + L"copy"),
            SnapshotOf({{L"a.TXT", "a"}, {L"b.bin", "b"}, {L"sub\\c.txt", "c"}}));

  DeleteDirTree(root + L"tree\\");
  EXPECT_EQ(GetFile(root + L"outside\\precious.txt"), "not ours");
  EXPECT_FALSE(Exists(root + L"tree\\a.TXT"));
  EXPECT_FALSE(Exists(root + L"tree\\sub"));
}

TEST(FolderRoutines, DeleteFailuresGoToTheTrace) {
  Sandbox box;
  const std::wstring file = box.Root() + L"busy\\held.txt";
  PutFile(file, "x");
  // Share mode 0 denies every other open, including the one a delete needs, so this file cannot be
  // removed while the handle is open.
  HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  DeleteDirTree(box.Root() + L"busy\\");
  ::CloseHandle(held);
  // One failure gives two lines: first the file that is in use, then its folder, which cannot go
  // because it is not empty. The handle is closed before this fatal check, so a failure here does
  // not leave the file locked.
  ASSERT_EQ(box.traces.size(), 2u);
  EXPECT_EQ(box.traces[0], L"删除文件 " + file + L" 失败.");
  EXPECT_NE(box.traces[1].find(L"删除文件夹"), std::wstring::npos);
}

TEST(FolderRoutines, AsideNamesAreUnique) {
  Sandbox box;
  const std::wstring base = box.Root() + L"f.20240101000000000";
  EXPECT_EQ(UniqueName(base, L".delete"), base + L".delete");
  PutFile(base + L".delete", "1");
  PutFile(base + L"_1.delete", "2");
  // The counter goes between the base and the extension. With the plain name and _1 both taken,
  // the next free one is _2.
  EXPECT_EQ(UniqueName(base, L".delete"), base + L"_2.delete");
}

TEST(DaemonIni, AnsiTextAndKeys) {
  Sandbox box;
  const std::wstring file = box.Root() + L"t.ini";
  EXPECT_EQ(IniRead(file, L"s", L"k", L"d").found, false);
  EXPECT_EQ(IniRead(file, L"s", L"k", L"d").value, L"d");
  // The value holds an equals sign itself, so reading must split at the first one only.
  ASSERT_TRUE(IniWrite(file, L"节", L"键", L"值=C:\\测试"));
  // An empty value still makes a key: IniKeys must list it below, in the order of writing.
  ASSERT_TRUE(IniWrite(file, L"节", L"second", L""));
  EXPECT_NE(GetFile(file).find(Ansi(L"键=值=C:\\测试")), std::string::npos);  // code page 936
  EXPECT_EQ(IniRead(file, L"节", L"键", L"").value, L"值=C:\\测试");
  EXPECT_EQ(IniRead(file, L"节", L"missing", L"d").value, L"d");
  EXPECT_EQ(IniKeys(file, L"节"), (std::vector<std::wstring>{L"键", L"second"}));
  EXPECT_TRUE(IniEraseSection(file, L"节"));
  EXPECT_TRUE(IniKeys(file, L"节").empty());
}

TEST(DaemonLog, SwitchDecidesAndLinesAreAnsi) {
  Sandbox box;
  // The lines have to reach real files in this test, so the capture in memory is switched off
  // first.
  CaptureDaemonLogs(nullptr);
  const std::wstring switchFile = DebugSwitchFile(box.folders);
  EXPECT_EQ(switchFile, box.folders.systemDrive + L"\\Tamberk\\Common\\ZQConfig.ini");

  OpenDaemonLogs(box.folders);  // no switch file: off, but its folder is made
  Log(L"invisible");
  EXPECT_TRUE(Exists(box.folders.systemDrive + L"\\Tamberk\\Common"));
  EXPECT_FALSE(Exists(box.folders.LogPath()));

  IniWrite(switchFile, L"system", L"debugswitch", L"1");
  // The logs are opened again after each change of the switch, as opening is the step after which
  // the new value must hold.
  OpenDaemonLogs(box.folders);
  Log(L"预部署器 line");
  Trace(L"trace line");
  const std::string log = GetFile(box.folders.LogPath());
  // rfind with position 0 can match only at the start, so this checks how the file begins.
  EXPECT_EQ(log.rfind(Ansi(L"【"), 0), 0u);
  EXPECT_NE(log.find(Ansi(L"】预部署器 line\r\n")), std::string::npos);
  EXPECT_NE(GetFile(box.folders.TracePath()).find(":  trace line\r\n"), std::string::npos);

  IniWrite(switchFile, L"system", L"debugswitch", L"2");
  OpenDaemonLogs(box.folders);
  Log(L"after");
  // The value 2 means off, as a missing switch file does: the bytes are the same as before the
  // last Log call.
  EXPECT_EQ(GetFile(box.folders.LogPath()), log);
  OpenDaemonLogs(Folders{});  // leave the process's logs off
}

TEST(DaemonLog, FormatFillsInOrder) {
  // Placeholders take the arguments in order, and %d accepts text too. The third has no argument
  // left and becomes empty.
  EXPECT_EQ(Fmt(L"a %s b %d c %s", {L"1", L"2"}), L"a 1 b 2 c ");
  EXPECT_EQ(Fmt(L"100%", {}), L"100%");
  EXPECT_EQ(NowStamp().size(), 18u);
  EXPECT_EQ(NowText().size(), 19u);
}

TEST(PreDownloadPaths, ValueThatCannotBeMadeAbsoluteStays) {
  Sandbox box;
  const std::wstring cfg = box.Root() + L"PreDownload.cfg";
  // With its 4 leading characters the value is 284 long, already over MAX_PATH before any base
  // folder is added, so the conversion fails and the entry must stay as written.
  const std::wstring longValue = L"sub\\" + std::wstring(280, L'y');
  IniWrite(cfg, L"PreDownload", L"PreDownloadPath", longValue);
  IniWrite(cfg, L"PreDownload", L"PreDownloadVer", L"..\\v\\[pid]\\ver.ini");
  ConvertPathToAbsolut(cfg, L"PreDownload", L"PreDownloadPath", true, L"7", box.Root() + L"a\\");
  ConvertPathToAbsolut(cfg, L"PreDownload", L"PreDownloadVer", true, L"7", box.Root() + L"a\\");
  EXPECT_EQ(IniRead(cfg, L"PreDownload", L"PreDownloadPath", L"").value, longValue);
  EXPECT_EQ(IniRead(cfg, L"PreDownload", L"PreDownloadVer", L"").value,
            box.Root() + L"v\\7\\ver.ini");
}

}  // namespace
}  // namespace wardmill
