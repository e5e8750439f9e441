// The update trigger against the doubles of the update library ("ZQSqsj.dll") and of the
// daemon's boot program ("WardmillBoot.exe"): the three calls with their exact texts, the boot
// program started when installed, a library that raises (a C++ exception or an access
// violation) answering -1 while the process goes on, the binder without the library, its
// parameter buffer, and GetUpdateRequestInfo.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "Win/FolderEntries.h"
#include "Win/Handle.h"
#include "Win/ModulePath.h"
#include "native/MainThreadWnd.h"
#include "shell/ConfigFiles.h"
#include "shell/Quillon.h"
#include "support/TestSupport.h"
#include "update/AsyUpdate.h"
#include "update/ZQAuthorize.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

constexpr const wchar_t* kBootFolder = L"drive\\Tamberk\\CommonFiles\\Wardmill\\";

// A host program's folder for a child: the update library's double with its script, and a
// folder that stands for the system drive.
class HostFolder {
 public:
  std::wstring operator/(const std::wstring& name) const { return dir_ / name; }
  const std::wstring& path() const { return dir_.path(); }
  void AddLibrary(const std::string& script = "") {
    EXPECT_TRUE(testing_support::CopyFake(L"ZQSqsj.dll", dir_ / L"ZQSqsj.dll"));
    WriteFileBytes(dir_ / L"ZQSqsj.script.ini", script);
  }
  void AddBootProgram() {
    win::CreateFolderTree(dir_ / kBootFolder);
    EXPECT_TRUE(
        testing_support::CopyFake(L"WardmillBoot.exe", dir_ / kBootFolder + L"WardmillBoot.exe"));
  }
  bool Run(const std::string& name) {
    testing_support::ChildOptions options;
    options.exeCopyDir = dir_.path();
    // One journal for the library's double and the boot program it starts.
    options.env = {{L"CORVANE_FAKE_JOURNAL", dir_ / L"update.journal.txt"},
                   {L"UPDATE_DRIVE", dir_ / L"drive"}};
    return testing_support::RunTestInChild("UpdateTriggerChild.DISABLED_" + name, options) == 0u;
  }
  std::vector<std::string> Journal() const {
    return testing_support::JournalLines(dir_.path(), L"update");
  }
  // What the library's double wrote beside itself (calls made in this process).
  std::vector<std::string> LibraryJournal() const {
    return testing_support::JournalLines(dir_.path(), L"ZQSqsj");
  }
  std::string DayLog() const {
    std::string all;
    win::ForEachEntry(dir_ / L"Temp\\", [&](const WIN32_FIND_DATAW& d) {
      all += ReadFileBytes(dir_ / L"Temp\\" + d.cFileName);
    });
    return all;
  }

 private:
  testing_support::ScratchDir dir_;
};

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string ExeName() {
  const std::wstring exe = win::ModulePath(nullptr);
  return win::WideToAnsi(exe.substr(exe.find_last_of(L'\\') + 1));
}

// Runs the update thread's work as UpdateApp's thread does, with the test's system drive.
int RunUpdateHere() {
  update::UpdatePlaces places = update::UpdatePlaces::OfProcess();
  places.systemDrive = testing_support::EnvVar(L"UPDATE_DRIVE");
  const update::TAsyUpdate job{L"P1", L"11234000000", L"Tax=Desk;2", L"2.0"};
  return update::RunUpdate(job, places, update::GetZQAuthorize());
}

}  // namespace

TEST(UpdateTrigger, DrivesTheLibraryWithItsTextsAndStartsTheBootProgram) {
  HostFolder host;
  host.AddLibrary();
  host.AddBootProgram();
  ASSERT_TRUE(host.Run("RunsTheUpdate"));
  const std::string folder = win::WideToAnsi(host.path());
  std::vector<std::string> journal;
  // The boot program is not waited for: its mark may come a moment later.
  for (int i = 0; i < 100 && journal.size() < 4; ++i, ::Sleep(50)) journal = host.Journal();
  EXPECT_TRUE(Contains(journal, "InitializeAuthorize|ShowUpdateUI=1;"));
  EXPECT_TRUE(Contains(journal, "RegBackgroundUpdate|" + folder + "|" + ExeName() + "|" + folder +
                                    "Corvane.dll|ShowUpdateUI=1;ProductName=Tax&eq%Desk&lim%2"));
  EXPECT_TRUE(Contains(journal, "UpgradeOnline|P1|P1=V2.0||mainProductID=P1;SWJG_DM=11234000000;"));
  EXPECT_EQ(
      std::count_if(journal.begin(), journal.end(),
                    [](const std::string& l) { return l.rfind("WardmillBoot.exe|", 0) == 0; }),
      1);
  const std::string log = host.DayLog();
  EXPECT_NE(log.find(win::Utf8ToAnsi("线程调用升级：sGlobalTitle=Tax=Desk;2, swjgdm=11234000000, "
                                     "sProductCode=P1, sversion=2.0")),
            std::string::npos);
  EXPECT_NE(log.find(win::Utf8ToAnsi("线程升级调用成功!")), std::string::npos);
}

TEST(UpdateTriggerChild, DISABLED_RunsTheUpdate) { EXPECT_EQ(RunUpdateHere(), 0); }

TEST(UpdateTrigger, ARaisingLibraryFailsTheUpdateAndTheProcessGoesOn) {
  HostFolder host;
  host.AddLibrary(
      "[InitializeAuthorize]\r\nDo=throw\r\n[RegBackgroundUpdate]\r\nDo=fault\r\n"
      "[UpgradeOnline]\r\nDo=throw\r\n");
  ASSERT_TRUE(host.Run("RaisingLibrary"));
  // Every call reached the library, also the ones after a fault.
  EXPECT_EQ(host.Journal().size(), 4u);
  EXPECT_NE(host.DayLog().find(win::Utf8ToAnsi("线程升级调用失败!")), std::string::npos);
}

TEST(UpdateTriggerChild, DISABLED_RaisingLibrary) {
  EXPECT_EQ(RunUpdateHere(), -1);
  // The process lives on and the library can still be called.
  std::string params = "again";
  EXPECT_EQ(update::GetZQAuthorize().Established(params), 0);
}

// The thread works from the frame object's four texts, each in its own place (the start line
// names them all).
TEST(UpdateTrigger, UpdateAppAnswersAtOnceWithNothingInstalled) {
  HostFolder host;
  ASSERT_TRUE(host.Run("UpdateAppAlone"));
  const std::string log = host.DayLog();
  EXPECT_NE(log.find(win::Utf8ToAnsi("线程调用升级：sGlobalTitle=Title7, swjgdm=15678000000, "
                                     "sProductCode=P7, sversion=7.1")),
            std::string::npos);
  EXPECT_NE(log.find(win::Utf8ToAnsi("线程升级调用失败!")), std::string::npos);
  EXPECT_TRUE(host.Journal().empty());
}

TEST(UpdateTriggerChild, DISABLED_UpdateAppAlone) {
  rules::TControlParams& cp = shell::GetQuillon().ControlParams;
  cp.ProductCode = L"P7";
  cp.version = L"7.1";
  cp.sGlobalTitle = L"Title7";
  cp.AreaCode = L"5678";
  update::StartUpdate();
  const std::string failed = win::Utf8ToAnsi("线程升级调用失败!");
  bool logged = false;
  for (int i = 0; i < 200 && !logged; ++i, ::Sleep(50)) {
    std::string all;
    win::ForEachEntry(win::GetModuleDir() + L"Temp\\", [&](const WIN32_FIND_DATAW& d) {
      all += ReadFileBytes(win::GetModuleDir() + L"Temp\\" + d.cFileName);
    });
    logged = all.find(failed) != std::string::npos;
  }
  EXPECT_TRUE(logged);
}

// The binder in this process: without the library, and its parameter buffers.
TEST(UpdateBinder, WithoutTheLibraryOnlyTheDaemonProgramCounts) {
  testing_support::ScratchDir neither;
  update::TZQAuthorize none(neither.path());
  std::string params = "x";
  EXPECT_EQ(none.Initialize(params), 99);

  testing_support::ScratchDir daemonOnly;
  WriteFileBytes(daemonOnly / L"ZqEnvUpdate.exe", "");
  update::TZQAuthorize daemon(daemonOnly.path());
  EXPECT_FALSE(daemon.Loaded());
  EXPECT_EQ(daemon.Initialize(params), 0);
  EXPECT_EQ(daemon.RegBackgroundUpdate("a", "b", "c", params), -1);
  EXPECT_EQ(daemon.UpgradeOnline("a", "b", "", params), -1);
  EXPECT_EQ(params, "x");
}

TEST(UpdateBinder, ParameterBuffersAreCutTerminatedAndReadBackBounded) {
  HostFolder host;
  host.AddLibrary(
      "[InitializeAuthorize]\r\nReply=answered=1;\r\n[Established]\r\nFillBytes=102400\r\n"
      "[CheckUpdateInfo]\r\nUpdateList=P1=V2.1\r\n[DecryptFBFile]\r\nDo=fail\r\nResult=7\r\n");
  update::TZQAuthorize binder(host.path());
  ASSERT_TRUE(binder.Loaded());
  std::string params = "ShowUpdateUI=1;";
  EXPECT_EQ(binder.Initialize(params), 0);
  EXPECT_EQ(params, "answered=1;");
  // 200,000 bytes go in as 102,399 and a terminator; a buffer the library filled to its end
  // comes back as its 102,400 bytes.
  params = std::string(200000, 'p');
  EXPECT_EQ(binder.Established(params), 0);
  EXPECT_EQ(params, std::string(102400, 'x'));
  std::string list = "stale";
  params = "q";
  EXPECT_EQ(binder.CheckUpdateInfo("P1", "P1=V2.0", params, list), 0);
  EXPECT_EQ(list, "P1=V2.1");
  EXPECT_EQ(binder.DecryptFBFile("a.fb", "b.txt"), 7);
  EXPECT_EQ(host.LibraryJournal(), (std::vector<std::string>{
                                       "InitializeAuthorize|ShowUpdateUI=1;",
                                       "Established|<102399 bytes>",
                                       "CheckUpdateInfo|P1|P1=V2.0|q|",
                                       "DecryptFBFile|a.fb|b.txt",
                                   }));
}

TEST(UpdateRequestInfo, AnswersProductVersionAndTaxOfficeCode) {
  shell::TQuillon& q = shell::GetQuillon();
  q.ControlParams.ProductCode = L"P1";
  q.ControlParams.version = L"2.0";
  q.ControlParams.AreaCode = L"1234";
  char product[64] = {}, withVersion[64] = {}, office[64] = {};
  update::GetUpdateRequestInfo(product, withVersion, office);
  EXPECT_STREQ(product, "P1");
  EXPECT_STREQ(withVersion, "P1=V2.0");
  EXPECT_STREQ(office, "11234000000");

  // Without a product code the manifest is read first.
  q.ControlParams.ProductCode.clear();
  q.ControlParams.sMainFestContent =
      LR"({"productcode": "M7", "version": "3.1", "areacode": "4321"})";
  update::GetUpdateRequestInfo(product, withVersion, office);
  EXPECT_STREQ(product, "M7");
  EXPECT_STREQ(withVersion, "M7=V3.1");
  EXPECT_STREQ(office, "14321000000");
  EXPECT_TRUE(shell::IsDebugEnabled());

  // A product code the manifest takes from a configuration it names: read from that file, which
  // the process's own store does not take in.
  testing_support::ScratchDir dir;
  WriteFileBytes(dir / L"product.ini", "[Product]\r\nCode=R5\r\n");
  std::wstring ini = dir / L"product.ini";
  for (std::size_t at = 0; (at = ini.find(L'\\', at)) != std::wstring::npos; at += 2)
    ini.insert(at, 1, L'\\');
  q.ControlParams.ProductCode.clear();
  q.ControlParams.sMainFestContent = L"{\"configs\": {\"ProductIni\": \"" + ini +
                                     L"\"}, \"productcode\": \"ProductIni,Product,Code\"}";
  update::GetUpdateRequestInfo(product, withVersion, office);
  EXPECT_STREQ(product, "R5");
  EXPECT_STREQ(withVersion, "R5=V2.0");
  EXPECT_EQ(shell::GetConfigsManage().GetConfig(L"ProductIni"), nullptr);
}

// The manifest step of a caller's thread leaves the frame object to the readers that take no lock
// (the main thread's pop-up menus, the I/O thread's cache folder, the start URL after the switch
// to http): while calls on another thread read the manifest over and over, each read here finds
// the values whole and as they were.
TEST(UpdateRequestInfo, TheManifestStepLeavesTheFrameObjectToItsReaders) {
  shell::TQuillon& q = shell::GetQuillon();
  rules::TControlParams& cp = q.ControlParams;
  std::wstring menus;
  cp.lstPopupMenus.clear();
  for (int i = 0; i < 40; ++i) {
    cp.lstPopupMenus.push_back(L"menu item number " + std::to_wstring(i));
    menus += std::wstring(i ? L"," : L"") + L"\"menu item number " + std::to_wstring(i) + L"\"";
  }
  const std::vector<std::wstring> liveMenus = cp.lstPopupMenus;
  cp.BufferDir = L"C:\\Live\\DataBuffer\\";
  cp.surl = L"http://site.example/index.html";  // switched to http in this session
  cp.ProductCode.clear();
  cp.sMainFestContent =
      L"{\"version\": \"3.1\", \"indexpage\": \"https://site.example/index.html\", "
      L"\"offlineset\": {\"bufferdir\": \"D:\\\\Other\"}, "
      L"\"browser\": {\"popupmenus\": [" +
      menus + L"]}}";
  std::atomic<bool> done{false};
  std::thread caller([&] {
    char product[64], withVersion[64], office[64];
    for (int i = 0; i < 300; ++i) update::GetUpdateRequestInfo(product, withVersion, office);
    EXPECT_STREQ(withVersion, "=V3.1");
    done = true;
  });
  int torn = 0, reads = 0;
  while (!done) {
    ++reads;
    if (cp.lstPopupMenus != liveMenus) ++torn;
    if (cp.BufferDir != L"C:\\Live\\DataBuffer\\") ++torn;
  }
  caller.join();
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_EQ(cp.lstPopupMenus, liveMenus);
  EXPECT_EQ(cp.BufferDir, L"C:\\Live\\DataBuffer\\");
  EXPECT_EQ(q.StartUrl(), L"http://site.example/index.html");
}

// A caller on a worker thread whose main thread waits for it (without handling messages) gets
// its answer: the manifest step runs on the caller's thread, never handed to the main thread.
TEST(UpdateRequestInfo, AnswersAWorkerWhileTheMainThreadWaits) {
  native::MakeMainThreadWindow();  // this thread is the main thread from now on
  shell::TQuillon& q = shell::GetQuillon();
  q.ControlParams.ProductCode.clear();
  q.ControlParams.sMainFestContent =
      LR"({"productcode": "W9", "version": "1.5", "areacode": "2345"})";
  char product[64] = {}, withVersion[64] = {}, office[64] = {};
  win::UniqueHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const HANDLE doneEvent = done.get();
  std::thread worker([&] {
    update::GetUpdateRequestInfo(product, withVersion, office);
    ::SetEvent(doneEvent);
  });
  const bool answered = ::WaitForSingleObject(doneEvent, 10000) == WAIT_OBJECT_0;
  // A worker stuck on the main thread is let go before the test ends.
  while (::MsgWaitForMultipleObjects(1, &doneEvent, FALSE, 50, QS_ALLINPUT) != WAIT_OBJECT_0) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  }
  worker.join();
  native::FreeMainThreadWindow();
  EXPECT_TRUE(answered) << "the worker waited for the main thread";
  EXPECT_STREQ(product, "W9");
  EXPECT_STREQ(withVersion, "W9=V1.5");
  EXPECT_STREQ(office, "12345000000");
}
