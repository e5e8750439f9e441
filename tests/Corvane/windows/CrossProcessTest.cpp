// Requests from other processes: windows opened through the shared block (3026), parents
// registered (3031), and a workbench window that embeds the main browser window.
#include <cstring>

#include "Win/Ansi.h"
#include "WindowsFixture.h"
#include "forms/Application.h"
#include "support/TestSupport.h"
#include "windows/BrowserWindowOpener.h"
#include "windows/FrameworkWindows.h"
#include "windows/WorkbenchApp.h"
#include "windows/WorkbenchMessages.h"

using testing_support::EnvVar;

namespace {

// Does nothing; the tests need only the address of a callback with this signature, which Handler()
// puts into the event record.
void __stdcall HostHandler(void*, HWND, void*, int, const char*, IAppContext*) {}
corvane::TProcWebBrowserEventEx Handler() {
  return {reinterpret_cast<void*>(&HostHandler), nullptr};
}

// A window handle has only 32 significant bits on Windows, even in a 64-bit process, so the cast
// loses nothing. The number fits the 32-bit record fields and can travel as decimal text to a
// child.
std::uint32_t AsNumber(HWND h) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(h));
}
// Reverses AsNumber after its trip through the environment. Text that is not a number gives 0,
// hence a null window.
HWND AsWindow(const std::wstring& text) {
  return reinterpret_cast<HWND>(
      static_cast<std::uintptr_t>(std::wcstoul(text.c_str(), nullptr, 10)));
}

// Runs the child case while this thread answers its window messages; the child's exit code.
DWORD RunChildPumping(const std::string& filter,
                      std::vector<std::pair<std::wstring, std::wstring>> env,
                      const std::function<void(HANDLE)>& whileRunning = nullptr) {
  testing_support::ChildOptions o;
  o.env = std::move(env);
  win::UniqueHandle child(testing_support::StartTestInChild(filter, o));
  // 0xDEAD stands for "no exit code". It differs from the codes the tests expect, 0 and
  // 0xFFFFFFFF, so a child that did not start fails the comparison.
  if (!child) return 0xDEAD;
  // A plain wait would hang: the child's SendMessage calls block until this thread handles
  // messages.
  PumpUntil(
      [&] {
        // Runs before the exit check, so messages that arrived just before the child ended are
        // still looked at once.
        if (whileRunning) whileRunning(child.get());
        return ::WaitForSingleObject(child.get(), 0) == WAIT_OBJECT_0;
      },
      30000);
  return testing_support::WaitForChild(child.get(), filter, 0).value_or(0xDEAD);
}

class CrossProcessTest : public WindowsTest {};

}  // namespace

// Child: asks the parent's framework main window for a window, as another framework instance.
TEST(CrossProcessChild, DISABLED_RequestsAWindowAndRegistersAsParent) {
  // The parent passes its window and process id as decimal text. The DISABLED_ prefix keeps this
  // case out of normal runs; the parent starts it by name.
  const HWND target = AsWindow(EnvVar(L"WT_TARGET"));
  const DWORD parentPid = std::wcstoul(EnvVar(L"WT_PARENT_PID").c_str(), nullptr, 10);
  // The name is built from the parent's process id, so both processes reach the same block.
  shell::TShareMem block(TestBlockName("browser", parentPid), false);
  // The lock is held until both requests are done, because the block carries request and answer in
  // turn and another writer would overwrite them.
  ASSERT_TRUE(block.LockMap(3000));
  ASSERT_TRUE(block.OpenMap());
  // Reset before the request goes out, so that the event found signalled afterwards can only come
  // from this answer.
  block.ReSetKqEvent();
  windows::TOpenNewFormSet rec = windows::EmptyOpenNewFormSet();
  rec.bNeedShow = 1;
  rec.bHideHeadBar = 1;
  rec.bHideToolBar = 1;
  rec.iOpenStat = rules::OSInTAB;
  rec.bHidePageControl = 1;  // with open state 2: becomes 0
  rec.iWidth = 600;
  rec.iHeight = 400;
  rec.RunMode = windows::RMSingleProcInc;
  // Copies the three characters without a terminator; the rest of the field stays as
  // EmptyOpenNewFormSet left it. The parent later expects L"B07".
  std::memcpy(rec.frameCode, "B07", 3);
  rec.SetUrl(win::WideToAnsi(L"http://remote/页面"));
  windows::WriteOpenNewFormSet(block.pData(), rec);
  // SendMessageW returns only after the target has handled the request, so the answer can be read
  // from the block at once. The LParam tells the target which process asks.
  ASSERT_EQ(::SendMessageW(target, windows::wm::WM_FRAME_OPEN_NEW_BROWSER, 0,
                           LPARAM(::GetCurrentProcessId())),
            100);
  EXPECT_TRUE(block.WaitEvent(0));  // signalled by the answering window
  // The answer overwrites the request in the same block: it adds both window handles, and the
  // requested open state OSInTAB comes back as OSInSelf.
  const windows::TOpenNewFormSet answer = windows::ReadOpenNewFormSet(block.pData());
  EXPECT_EQ(answer.MainFormHd, AsNumber(target));
  EXPECT_NE(answer.BrowserFormHd, 0u);
  EXPECT_TRUE(
      ::IsWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(answer.BrowserFormHd))));
  EXPECT_EQ(answer.iOpenStat, rules::OSInSelf);

  // 4242 is a made-up handle number; the parent finds it again in its list of parent processes.
  const windows::TProcInfo me{::GetCurrentProcessId(), 4242};
  std::memcpy(block.pData(), &me, sizeof me);
  EXPECT_EQ(::SendMessageW(target, windows::wm::WM_FRAME_REG_PARENT_PROC, 0, 0), 100);
  // The registration is answered in place too: the target replaces the caller's id and handle with
  // its own.
  windows::TProcInfo back;
  std::memcpy(&back, block.pData(), sizeof back);
  EXPECT_EQ(back.ProcId, parentPid);
  EXPECT_EQ(back.ProcHd, AsNumber(target));
  block.unLockMap();
  ::ExitProcess(::testing::Test::HasFailure() ? 1 : 0);
}

TEST_F(CrossProcessTest, AnotherProcessOpensAWindowThroughTheSharedBlock) {
  windows::CreateFrameworkMainWindow(false);
  windows::TMainForm* main = windows::FrameworkMainWindow();
  // Returns after the child has ended, so everything below looks at what its two requests left
  // behind in this process.
  const DWORD code =
      RunChildPumping("CrossProcessChild.DISABLED_RequestsAWindowAndRegistersAsParent",
                      {{L"WT_TARGET", std::to_wstring(AsNumber(main->Handle()))},
                       {L"WT_PARENT_PID", std::to_wstring(::GetCurrentProcessId())}});
  EXPECT_EQ(code, 0u);
  const auto windows = BrowserWindows();
  ASSERT_EQ(windows.size(), 1u);
  windows::TMainForm* f = windows[0];
  EXPECT_EQ(f->Url(), win::WideToAnsi(L"http://remote/页面"));
  EXPECT_EQ(CallsOf(f->Handle()).back(), "load:" + win::WideToAnsi(L"http://remote/页面"));
  EXPECT_FALSE(f->CanClose());  // closed by request only
  EXPECT_EQ(f->OpenFormSet().bNeedShow, 1);
  EXPECT_EQ(f->OpenFormSet().bHidePageControl, 0);
  EXPECT_EQ(f->OpenFormSet().iWidth, 600);
  EXPECT_EQ(f->OpenFormSet().RunMode, windows::RMSingleProcInc);
  EXPECT_FALSE(f->HeadBarVisible());
  EXPECT_TRUE(::IsWindowVisible(f->Handle()));
  // The frame code from the record has become a parameter of the whole process, not just of the
  // new window.
  EXPECT_EQ(services.params.gsFrameCode, L"B07");
  EXPECT_NE(f->CallerExePath(), L"");
  ASSERT_EQ(main->ParentProcesses().size(), 1u);
  EXPECT_EQ(main->ParentProcesses()[0].ProcHd, 4242u);
  // With a parent registered, closing the last window keeps the process.
  ::SendMessageW(main->Handle(), windows::wm::WM_FRAME_CLOSE_FORM, 484848, LPARAM(f->Handle()));
  EXPECT_TRUE(exitCodes.empty());
}

// Child: the host program inside a workbench (tab mode).
TEST(WorkbenchChild, DISABLED_EmbedsItsMainWindow) {
  // This is a plain TEST without the fixture, so it installs services and opener itself, before
  // the first window is created.
  TestWindowServices services;
  windows::SetWindowServices(&services);
  windows::SetWindowOpener(&windows::BrowserWindowOpener());
  const std::wstring wb = EnvVar(L"WT_WORKBENCH");
  // The fields after "WBParams=" are separated by semicolons: the workbench window, the mode, the
  // number 7 and the window again. The 7 comes back as the WParam of the registration.
  windows::Workbench().SetArguments({L"CEF", L"WBParams=" + wb + L";tab;7;" + wb});
  windows::CreateFrameworkMainWindow(false);
  windows::OpenMainBrowserWindow(false, nullptr, Handler());
  windows::RunApplication();  // ends the process when the workbench closes the main window
  ::ExitProcess(3);
}

namespace {

// Plays the workbench: its window procedure logs the messages the child sends, and the test reads
// them from the log while it pumps and after the child has ended.
struct FakeWorkbench {
  struct Message {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
  };
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Messages in this range are logged and answered here; only the registration gets 1, the
    // others 0. Everything else takes the default path.
    if (msg >= 2025 && msg <= 2033) {
      log.push_back({msg, wp, lp});
      return msg == windows::wm::kWmRegisterProcess ? 1 : 0;
    }
    return ::DefWindowProcW(h, msg, wp, lp);
  }
  // Static because the window procedure has no object to reach; entries stand in order of arrival.
  static inline std::vector<Message> log;
  // Gives the first message with this number, or null. The pointer goes into the vector, so it
  // must not be kept while more messages can arrive.
  const Message* Find(UINT msg) const {
    for (const auto& m : log) {
      if (m.msg == msg) return &m;
    }
    return nullptr;
  }
};

}  // namespace

TEST(WorkbenchTest, AWorkbenchInAnotherProcessEmbedsTheMainWindow) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &FakeWorkbench::Proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"FakeWorkbench";
  ::RegisterClassW(&wc);
  HWND wb = ::CreateWindowExW(0, L"FakeWorkbench", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              wc.hInstance, nullptr);
  FakeWorkbench fake;
  // The callback runs again and again while pumping; the step lets each stage run once. 0 waits
  // for the registration, 1 for the finished load, 2 means the close was posted.
  int step = 0;
  HWND mainWindow = nullptr;
  LRESULT alive = 0;
  const DWORD code = RunChildPumping(
      "WorkbenchChild.DISABLED_EmbedsItsMainWindow",
      {{L"WT_WORKBENCH", std::to_wstring(AsNumber(wb))}}, [&](HANDLE) {
        if (step == 0 && fake.Find(windows::wm::kWmRegisterProcess)) {
          // The embed and answer messages come before the registration, so both are in the log by
          // now and Find does not return null.
          mainWindow = reinterpret_cast<HWND>(fake.Find(windows::wm::kWmEmbedWindow)->lp);
          HWND answerWindow = reinterpret_cast<HWND>(fake.Find(windows::wm::kWmAnswerWindow)->lp);
          alive = ::SendMessageW(answerWindow, windows::wm::kWmAlive, 0, 0);
          ::PostMessageW(mainWindow, windows::wm::WM_WEB_SHOW, 1, 0);  // the page is ready: show it
          step = 1;
        } else if (step == 1 && fake.Find(windows::wm::kWmLoadFinished)) {
          // Minimising and restoring the embedded window is reported to the workbench.
          ::SendMessageW(mainWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
          ::SendMessageW(mainWindow, WM_SYSCOMMAND, SC_RESTORE, 0);
          ::PostMessageW(mainWindow, WM_CLOSE, 0, 0);
          step = 2;
        }
      });
  EXPECT_EQ(code, 0xFFFFFFFFu);  // closed like any main window
  // Step 2 proves that the registration and the finished load were logged, so the Find results
  // used below are not null.
  ASSERT_EQ(step, 2);
  EXPECT_EQ(alive, 201);
  const auto* reg = fake.Find(windows::wm::kWmRegisterProcess);
  EXPECT_EQ(reg->wp, 7u);
  EXPECT_NE(reg->lp, 0);
  // Order: the window to embed, the answering window, then the registration.
  ASSERT_GE(fake.log.size(), 4u);
  EXPECT_EQ(fake.log[0].msg, windows::wm::kWmEmbedWindow);
  EXPECT_EQ(fake.log[1].msg, windows::wm::kWmAnswerWindow);
  EXPECT_EQ(fake.log[2].msg, windows::wm::kWmRegisterProcess);
  EXPECT_EQ(fake.Find(windows::wm::kWmLoadFinished)->lp, reg->lp);
  // Other messages may lie between the two reports, so they are filtered out first: 101 for
  // minimising, then 102 for restoring.
  std::vector<LPARAM> minRestore;
  for (const auto& m : fake.log) {
    if (m.msg == windows::wm::kWmMinRestore) minRestore.push_back(m.lp);
  }
  EXPECT_EQ(minRestore, (std::vector<LPARAM>{101, 102}));
  ::DestroyWindow(wb);
}
