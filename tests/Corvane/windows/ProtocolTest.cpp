/*
 * Sends the framework's own window messages to real windows and checks both the answers and the
 * effects: window state, shared memory, logged calls and newly opened windows. The fixture creates
 * the main window and then one browser window, and the tests send to either. A request carries its
 * data in the message parameters, as addresses in this or another module, or in a shared block
 * that has to be filled before the send. SendMessageW returns only once the message is handled, so
 * most checks can follow it directly.
 */
#include <algorithm>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "Win/HandleFields.h"
#include "WindowsFixture.h"
#include "corvane/CorvaneApi.h"
#include "forms/Application.h"
#include "scripthost/PSScriptMgnt.h"
#include "support/TestSupport.h"
#include "windows/BrowserWindowOpener.h"
#include "windows/CreateWebCorForm.h"
#include "windows/FrameworkWindows.h"
#include "windows/ScopedRecord.h"
#include "windows/SubBrowser.h"

namespace {

// Does nothing, since no test here looks at what the host is told; its address only fills the
// handler record.
void __stdcall HostHandler(void*, HWND, void*, int, const char*, IAppContext*) {}
// The function goes in as a plain pointer, so the compiler cannot check its signature: it has to
// be kept in step with what the library calls.
corvane::TProcWebBrowserEventEx Handler() {
  return {reinterpret_cast<void*>(&HostHandler), nullptr};
}

class ProtocolTest : public WindowsTest {
 protected:
  void SetUp() override {
    windows::CreateFrameworkMainWindow(false);
    main = windows::FrameworkMainWindow();
    windows::TOpenNewFormSet rec = windows::EmptyOpenNewFormSet();
    rec.bNeedShow = 1;
    rec.iWidth = 500;
    rec.iHeight = 400;
    // This state lets a show-URL request open a further window. With OSInTAB the window takes the
    // URL itself, and with OSInSelf or OSAuto the request is refused.
    rec.iOpenStat = rules::OSNewWindow;
    form = windows::CreateSubBrowser(Handler(), rec);
    h = form->Handle();
  }
  // The browser windows other than `form`.
  std::vector<windows::TMainForm*> Others() {
    // Keeps the order of BrowserWindows(), on which the self-test check relies when it takes
    // back() as the newest window. The main window is not in that list: a test expects an empty
    // result while both fixture windows exist.
    std::vector<windows::TMainForm*> out;
    for (windows::TMainForm* f : BrowserWindows()) {
      if (f != form) out.push_back(f);
    }
    return out;
  }
  void WriteWide(size_t offset, const std::wstring& text) {
    shell::TShareMem& block = services.BrowserBlock();
    ASSERT_TRUE(block.OpenMap());
    // The offset counts bytes and the terminator is copied too. L"go()" at offset 4 fills bytes 4
    // to 13: five characters of two bytes each.
    std::memcpy(block.pData() + offset, text.c_str(), (text.size() + 1) * 2);
  }
  // This class frees neither window; `h` is the handle of `form`.
  windows::TMainForm* main = nullptr;
  windows::TfrmSubBrowser* form = nullptr;
  HWND h = nullptr;
};

}  // namespace

TEST_F(ProtocolTest, SimpleMessagesAnswerTheirResults) {
  struct Case {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    LRESULT result;
  } cases[] = {
      {windows::wm::WM_FRAME_PING, 0, 0, 100},
      {windows::wm::kWmFrameRequestNoOp, 0, 0, 0},
      {windows::wm::kWmFrameShapeNoOp, 0, 0, 0},
      {windows::wm::kWmFrameResized, 0, 0, 0},
      {windows::wm::WM_FRAME_CLEAR_TEMP, 0, 0, 0},
      {windows::wm::WM_WEB_FOCUS, 0, 0, 0},
      {windows::wm::WM_FRAME_SET_SIZE, 300, 200, 0},
      {windows::wm::WM_FRAME_SET_BOUNDS, 320, 240, 101},
      {windows::wm::WM_FRAME_LAYOUT_BUTTONS, 0, 1, 0},
      {windows::wm::WM_FRAME_MODAL_RESULT, 5, 0, 0},
      {windows::wm::WM_FRAME_CLOSE_WEB, 12345, 0, 0},
      {windows::wm::WM_FRAME_AUTO_TEST, 0, 0, 0},
      {windows::wm::WM_FRAME_SET_OPEN_STATE, 1, 0x102, 100},
      {windows::wm::WM_WEB_NAVIGATE, 0, 77, 100},  // unknown kind
  };
  // The rows run in order on one window, so the checks after the loop see what the last change
  // left: the width is 320 from WM_FRAME_SET_BOUNDS, no longer the 300 of WM_FRAME_SET_SIZE.
  for (const auto& c : cases) {
    EXPECT_EQ(::SendMessageW(h, c.msg, c.wp, c.lp), c.result) << c.msg;
  }
  EXPECT_EQ(form->OpenFormSet().iOpenStat, 2);  // the low byte of 0x102
  EXPECT_EQ(form->ModalResult(), 5);
  RECT r;
  ::GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 320);
  // This answer is an object address and has a meaning only inside this process.
  EXPECT_EQ(::SendMessageW(h, windows::wm::WM_WEB_GET_FORM, 0, 0), reinterpret_cast<LRESULT>(form));
  const HWND webId = reinterpret_cast<HWND>(::SendMessageW(h, windows::wm::WM_WEB_GET_WEBID, 0, 0));
  // The page window may lie deeper than a direct child, so its root window is compared, not its
  // parent.
  EXPECT_TRUE(webId && ::GetAncestor(webId, GA_ROOT) == h);
  EXPECT_EQ(::SendMessageW(main->Handle(), windows::wm::WM_FRAME_PING, 0, 0), 100);
}

// What the messages that answer only 0 do.
TEST_F(ProtocolTest, FocusCloseWebAndAutoTestHaveTheirEffects) {
  // 2037: the page browser takes the keyboard focus.
  focused.clear();
  EXPECT_EQ(::SendMessageW(h, windows::wm::WM_WEB_FOCUS, 0, 0), 0);
  // The whole list is compared, so exactly one focus call is expected. That is why it is emptied
  // before the send.
  EXPECT_EQ(focused, std::vector<HWND>{h});

  // 6034: the window-close event of the window's own frame, named by its address.
  EXPECT_EQ(::SendMessageW(h, windows::wm::WM_FRAME_CLOSE_WEB, 12345, 0), 0);
  // 12345 is not the address of this window's frame. The answer is 0 either way, so only the call
  // log tells a refused request from a granted one.
  EXPECT_NE(CallsOf(h).back(), "close-event");
  const auto frame = reinterpret_cast<WPARAM>(form->getCurrentCef(false));
  EXPECT_EQ(::SendMessageW(h, windows::wm::WM_FRAME_CLOSE_WEB, frame, 0), 0);
  EXPECT_EQ(CallsOf(h).back(), "close-event");

  // 6029: nothing without the debug switch; with it, each pass of the self test opens the
  // window's URL in a new window, and the last pass asks whether to go on.
  const size_t before = Others().size();
  EXPECT_EQ(::SendMessageW(h, windows::wm::WM_FRAME_AUTO_TEST, 0, 0), 0);
  EXPECT_EQ(Others().size(), before);
  services.debug = true;
  // With a count of 2 the first message opens a window without asking, and the second one brings
  // the question.
  services.params.Browser.AutoTestCnt = 2;
  windows::TOpenNewFormSet rec = windows::EmptyOpenNewFormSet();
  rec.bNeedShow = 1;
  windows::TMainForm* tested =
      windows::CreateSubBrowser(Handler(), rec);  // counts its passes from its creation
  tested->SetUrl("http://auto/");
  EXPECT_EQ(::SendMessageW(tested->Handle(), windows::wm::WM_FRAME_AUTO_TEST, 0, 0), 0);
  const std::vector<windows::TMainForm*> afterPass = Others();
  ASSERT_EQ(afterPass.size(), before + 2);  // `tested` and the window of the pass
  EXPECT_EQ(afterPass.back()->Url(), "http://auto/");
  EXPECT_TRUE(questions.empty());
  // The question is asked and answered inside SendMessageW, so the reply has to be in place before
  // the send.
  questionAnswer = IDABORT;
  EXPECT_EQ(::SendMessageW(tested->Handle(), windows::wm::WM_FRAME_AUTO_TEST, 0, 0), 0);
  EXPECT_EQ(questions, std::vector<std::wstring>{L"测试完毕，请选择？"});
  EXPECT_EQ(Others().size(), before + 2);  // aborted: no further window
}

// gtest skips this test in a normal run because of its DISABLED_ prefix. It sets up services and
// windows itself and deletes a real folder beside the module, so it is meant to be started through
// RunTestInChild from a copied executable.
TEST(ClearTempChild, DISABLED_ClearsTheLibrarysTempFolderInClassRoomMode) {
  TestWindowServices services;
  windows::SetWindowServices(&services);
  windows::SetWindowOpener(&windows::BrowserWindowOpener());
  windows::CreateFrameworkMainWindow(false);
  const HWND main = windows::FrameworkMainHandle();
  const std::wstring file = win::GetModuleDir() + L"Temp\\sub\\page.html";
  ASSERT_TRUE(win::CreateFolderTree(win::GetModuleDir() + L"Temp\\sub"));
  ASSERT_TRUE(testing_support::WriteFileBytes(file, "x"));
  EXPECT_EQ(::SendMessageW(main, windows::wm::WM_FRAME_CLEAR_TEMP, 0, 0), 0);
  EXPECT_TRUE(win::FileExists(file)) << "only in the class-room mode";
  // Nothing but this switch changes between the two sends, which ties the deletion to it.
  services.params.gUserTamberkClassRoom = true;
  EXPECT_EQ(::SendMessageW(main, windows::wm::WM_FRAME_CLEAR_TEMP, 0, 0), 0);
  EXPECT_FALSE(win::FileExists(file));
  EXPECT_FALSE(win::FolderExists(win::GetModuleDir() + L"Temp\\sub"));
  // The windows go first, while the opener and services they use are still set. The services
  // pointer is cleared last, before the local object behind it goes out of scope.
  windows::ResetFrameworkWindows();
  windows::SetWindowOpener(nullptr);
  windows::SetWindowServices(nullptr);
}

// 2036 deletes the library's "Temp" folder: run by a copy of the tests in a folder of its own.
TEST(ProtocolClearTemp, TheClassRoomModeDeletesTheTempFolder) {
  // Declared first, so the folder outlives the child process that runs in it.
  testing_support::ScratchDir dir;
  testing_support::ChildOptions options;
  options.exeCopyDir = dir.path();
  // Failures inside the child reach this process only through the number compared here.
  EXPECT_EQ(testing_support::RunTestInChild(
                "ClearTempChild.DISABLED_ClearsTheLibrarysTempFolderInClassRoomMode", options),
            0u);
}

TEST_F(ProtocolTest, SetOpenStateTogglesRecordFlags) {
  EXPECT_EQ(::SendMessageW(h, windows::wm::WM_FRAME_SET_OPEN_STATE, 2, 1), 100);
  EXPECT_EQ(::SendMessageW(h, windows::wm::WM_FRAME_SET_OPEN_STATE, 3, 1), 100);
  // WParam selects the record field: 1 is the open state, as in the table of simple messages, and
  // 2 and 3 are these two flags. Any nonzero value counts as set.
  EXPECT_NE(form->OpenFormSet().bHideToolBar, 0);
  EXPECT_NE(form->OpenFormSet().bHidePageControl, 0);
}

TEST_F(ProtocolTest, ShowHideMovesOffScreenAndBack) {
  ::SetWindowPos(h, nullptr, 10, 20, 500, 400, SWP_NOZORDER);
  EXPECT_EQ(::SendMessageW(h, windows::wm::WM_FRAME_SHOW_HIDE, 2, 0), 0);
  RECT r;
  ::GetWindowRect(h, &r);
  EXPECT_FALSE(::IsWindowVisible(h));
  // The window moves left by its width of 500 plus 100. Its right edge is then at -100, so nothing
  // of it reaches the primary screen even if it were visible.
  EXPECT_EQ(r.left, -(500 + 100));
  // WParam 0 shows the window again. The 10 expected below is the left edge set at the start, so
  // the position from before the hiding has to be remembered.
  EXPECT_EQ(::SendMessageW(h, windows::wm::WM_FRAME_SHOW_HIDE, 0, 0), 0);
  ::GetWindowRect(h, &r);
  EXPECT_TRUE(::IsWindowVisible(h));
  EXPECT_EQ(r.left, 10);
}

TEST_F(ProtocolTest, NavigateTakesAnAnsiUrlByAddress) {
  const std::string url = "http://nav/";
  const std::string empty;
  EXPECT_EQ(
      ::SendMessageW(h, windows::wm::WM_WEB_NAVIGATE, reinterpret_cast<WPARAM>(url.c_str()), 10),
      100);
  // LParam 10 marks WParam as the address of a narrow text. An empty text is answered with 0,
  // which is neither the 100 of success nor the failure value for a bad address.
  EXPECT_EQ(
      ::SendMessageW(h, windows::wm::WM_WEB_NAVIGATE, reinterpret_cast<WPARAM>(empty.c_str()), 10),
      0);
  // Checked after the empty text was sent, so it also shows that this request left the URL alone.
  EXPECT_EQ(form->Url(), url);
}

namespace {

// The foreign_sender module (ForeignSender.cpp): messages whose addresses point into its memory.
class ForeignSender {
 public:
  ForeignSender()
      : dll_(::LoadLibraryW((testing_support::ExeDir() + L"foreign_sender.dll").c_str())),
        send_(reinterpret_cast<Send*>(
            reinterpret_cast<void*>(::GetProcAddress(dll_.get(), "SendWithOwnMemory")))) {}
  bool Loaded() const { return send_ != nullptr; }
  // There is no second buffer here: `lp` travels in the size parameter beside a null pointer, so a
  // plain number such as 10 can be the LParam.
  LRESULT Text(HWND h, UINT msg, const std::string& text, LPARAM lp) const {
    return send_(h, msg, text.c_str(), text.size() + 1, nullptr, SIZE_T(lp), nullptr);
  }
  // `bytes` is both input and output, and the answer overwrites it. Its size is the size of the
  // buffer, so the caller has to give it its full length beforehand.
  LRESULT TextAndBytes(HWND h, UINT msg, const std::string& text, std::string& bytes) const {
    return send_(h, msg, text.c_str(), text.size() + 1, bytes.data(), bytes.size(), bytes.data());
  }

 private:
  using Send = LRESULT __stdcall(HWND, UINT, const void*, SIZE_T, const void*, SIZE_T, void*);
  // Declared before `send_`, because members are initialised in this order and `send_` is looked
  // up in this module. It also keeps the code behind `send_` loaded.
  win::UniqueModule dll_;
  Send* send_;
};

// Pages of this test with a chosen protection, released at the end.
class Pages {
 public:
  // Reserves two pages but commits at most the first by default, so a read past byte 4096 would
  // fault instead of finding more text. With `committed` 0 nothing is committed or filled, and the
  // address is merely reserved.
  Pages(DWORD protect, std::size_t committed = 4096)
      : base_(static_cast<char*>(::VirtualAlloc(nullptr, 2 * 4096, MEM_RESERVE, PAGE_NOACCESS))) {
    ::VirtualAlloc(base_, committed, MEM_COMMIT, PAGE_READWRITE);
    std::memset(base_, 'a', committed);  // no terminator up to the reserved page after it
    // The protection changes only after the fill, since the page may end up read-only or without
    // any access.
    DWORD old = 0;
    ::VirtualProtect(base_, committed, protect, &old);
  }
  // MEM_RELEASE requires size 0 and the base address, and gives back the whole reservation.
  ~Pages() { ::VirtualFree(base_, 0, MEM_RELEASE); }
  WPARAM Address() const { return reinterpret_cast<WPARAM>(base_); }

 private:
  char* base_;
};

}  // namespace

// The host program sends 2029, 3030 with LParam 10 and 6036 from its own module, pointing into
// memory of its own: taken where that memory is readable (writable for the output buffer), read
// only within it, and refused where it is not.
TEST_F(ProtocolTest, AddressesOfAnotherModuleAreTakenWithinReadableMemory) {
  ForeignSender host;
  ASSERT_TRUE(host.Loaded());
  EXPECT_EQ(host.Text(h, windows::wm::WM_WEB_NAVIGATE, "http://foreign/", 10), 100);
  EXPECT_EQ(form->Url(), "http://foreign/");

  // Set explicitly, because the next request opens a window only in this state.
  form->MutableOpenFormSet().iOpenStat = rules::OSNewWindow;
  windows::TOpenNewFormSet rec = windows::EmptyOpenNewFormSet();
  rec.bNeedShow = 1;
  std::string record(sizeof rec, '\0');
  windows::WriteOpenNewFormSet(record.data(), rec);
  const LRESULT opened = host.TextAndBytes(h, windows::wm::WM_FRAME_SHOW_URL_IN_NEW_FORM,
                                           "http://foreign-window/", record);
  // The answer is either kFailed or the address of the new window. Failure is ruled out before the
  // cast, and IsLiveForm is asked before the pointer is first followed.
  ASSERT_NE(opened, windows::wm::kFailed);
  auto* window = reinterpret_cast<windows::TMainForm*>(opened);
  ASSERT_TRUE(windows::IsLiveForm(window));
  EXPECT_EQ(window->Url(), "http://foreign-window/");

  // The factory is state of the whole process. The local `reset` clears it however the test ends,
  // also when an ASSERT_ check returns early.
  shell::SetScriptManagerFactory(&scripthost::MakePSScriptManager);
  struct Reset {
    ~Reset() { shell::SetScriptManagerFactory(nullptr); }
  } reset;
  std::string out(128, '#');
  EXPECT_EQ(host.TextAndBytes(h, windows::wm::WM_FRAME_RUN_SCRIPT, "begin i := ; end.", out),
            windows::wm::kScriptFailed);
  // `out` keeps its 128 characters, with '#' after the answer, so the comparison has to stop at
  // the terminator.
  EXPECT_STREQ(
      out.c_str(),
      ("[Error] (1:7): Unknown identifier 'i'\r\n" + win::WideToAnsi(L"编译有错误！")).c_str());

  // A text without terminator is read up to the end of the readable memory, not beyond.
  const Pages unterminated(PAGE_READONLY);
  EXPECT_EQ(::SendMessageW(h, windows::wm::WM_WEB_NAVIGATE, unterminated.Address(), 10), 100);
  EXPECT_EQ(form->Url(), std::string(4096, 'a'));
  // Addresses that point nowhere readable (or writable, for the output) are refused untouched.
  const Pages noAccess(PAGE_NOACCESS), readOnly(PAGE_READONLY), reserved(PAGE_NOACCESS, 0);
  const std::string script = "fail here";
  // Three kinds of bad address: committed without access, reserved but not committed, and 0x1000,
  // which lies in the lowest 64 KB that Windows does not hand out.
  for (const WPARAM address : {noAccess.Address(), reserved.Address(), WPARAM(0x1000)}) {
    EXPECT_EQ(::SendMessageW(h, windows::wm::WM_WEB_NAVIGATE, address, 10), windows::wm::kFailed);
    EXPECT_EQ(
        ::SendMessageW(h, windows::wm::WM_FRAME_SHOW_URL_IN_NEW_FORM, address, LPARAM(address)),
        windows::wm::kFailed);
    // The output buffer is good here, so the script address alone is the reason for the refusal.
    EXPECT_EQ(::SendMessageW(h, windows::wm::WM_FRAME_RUN_SCRIPT, address, LPARAM(out.data())),
              windows::wm::kScriptFailed);
  }
  // Now the script is readable and the output page cannot be written. The handler has to find that
  // out before it stores a message, or the write would fault.
  EXPECT_EQ(::SendMessageW(h, windows::wm::WM_FRAME_RUN_SCRIPT,
                           reinterpret_cast<WPARAM>(script.c_str()), LPARAM(readOnly.Address())),
            windows::wm::kScriptFailed);
}

TEST_F(ProtocolTest, NavigateFromTheBlockChecksTheLength) {
  const std::wstring url = L"http://wide/页";
  WriteWide(0, url);
  // LParam 1 takes the wide URL from the block, and WParam gives its length in characters without
  // the terminator. The text has 13, so 14 is answered with 200 and the URL is not taken.
  EXPECT_EQ(::SendMessageW(h, windows::wm::WM_WEB_NAVIGATE, url.size() + 1, 1), 200);
  EXPECT_NE(form->Url(), "http://wide/");
  EXPECT_EQ(::SendMessageW(h, windows::wm::WM_WEB_NAVIGATE, url.size(), 1), 100);
  // A search from position 0 backwards can match only at the start, so this is a prefix test. The
  // bytes of the last character depend on the narrow encoding and are left out.
  EXPECT_EQ(form->Url().rfind("http://wide/", 0), 0u);

  // Script record: web ID, then the script. A web ID that does not answer 100 runs the script
  // in the window's own page.
  shell::TShareMem& block = services.BrowserBlock();
  // Zero names no window, so nothing can answer 100 for it.
  const std::uint32_t webId = 0;
  std::memcpy(block.pData(), &webId, 4);
  WriteWide(4, L"go()");
  // LParam 2 selects the script record. Its text has 4 characters: a length of 3 is answered with
  // 200, and 4 runs the script.
  EXPECT_EQ(::SendMessageW(h, windows::wm::WM_WEB_NAVIGATE, 3, 2), 200);
  EXPECT_EQ(::SendMessageW(h, windows::wm::WM_WEB_NAVIGATE, 4, 2), 100);
  EXPECT_EQ(CallsOf(h).back(), "script:go()");
}

TEST_F(ProtocolTest, MessagesAnswerMinusOneWhenTheBlockCannotBeOpened) {
  // A name the system refuses for a mapping.
  services.browserBlock =
      std::make_unique<shell::TShareMem>("bad\\name\\" + TestBlockName("x"), false);
  EXPECT_EQ(::SendMessageW(h, windows::wm::WM_WEB_NAVIGATE, 1, 1), -1);
  EXPECT_EQ(::SendMessageW(h, windows::wm::WM_WEB_NAVIGATE, 1, 2), -1);
  EXPECT_EQ(::SendMessageW(main->Handle(), windows::wm::WM_FRAME_OPEN_NEW_BROWSER, 0, 0), -1);
  // WParam 0 selects the browser block, the one that cannot be opened. This request reports that
  // with 0, unlike the -1 of the others.
  EXPECT_EQ(::SendMessageW(main->Handle(), windows::wm::WM_FRAME_REG_PARENT_PROC, 0, 0), 0);
}

// 6036 runs the script with the script host: compile errors apart from run-time errors, in the
// answer buffer (never beyond the size its sender registered) and in the day log.
TEST_F(ProtocolTest, RunScriptAnswersTheScriptHostsMessagesWithinTheRegisteredBuffer) {
  shell::SetScriptManagerFactory(&scripthost::MakePSScriptManager);
  struct Reset {
    ~Reset() { shell::SetScriptManagerFactory(nullptr); }
  } reset;
  // Braces enclose a comment in Pascal, so the marker does not affect the script. With the process
  // ID in it, the log entries of this run can be told from others of the same day.
  const std::string marker = "{" + std::to_string(::GetCurrentProcessId()) + "}";
  const std::string good = "var i: Integer; begin i := 1; end." + marker;
  // `i` is not declared and stands at column 7, hence the (1:7) in the message. The missing value
  // further on is not reported.
  const std::string syntax = "begin i := ; end." + marker;
  // The divisor is 0 when the fourth line runs, and `div` starts at its column 10, hence the
  // (4:10) in the expected message.
  const std::string runtime =
      "var i: Integer;\r\nbegin\r\n  i := 0;\r\n  i := 1 div i;\r\nend." + marker;
  // A ScopedRecord registers an address with its size while it lives, so these objects have to
  // outlast the sends. The extra byte is the terminator.
  windows::ScopedRecord g(good.c_str(), good.size() + 1), s(syntax.c_str(), syntax.size() + 1),
      r(runtime.c_str(), runtime.size() + 1);
  char buffer[256];
  windows::ScopedRecord out(buffer, sizeof buffer);
  auto send = [&](const std::string& script) {
    // Refilled for each script, so that a remaining '#' shows a byte the handler did not write.
    std::memset(buffer, '#', sizeof buffer);
    return ::SendMessageW(h, windows::wm::WM_FRAME_RUN_SCRIPT,
                          reinterpret_cast<WPARAM>(script.c_str()),
                          reinterpret_cast<LPARAM>(buffer));
  };
  EXPECT_EQ(send(good), 100);
  // A script that succeeds leaves the buffer alone; not even a terminator is stored. A sender has
  // to look at the answer before it reads the text.
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(send(syntax), -100);
  const std::string compileMessages =
      "[Error] (1:7): Unknown identifier 'i'\r\n" + win::WideToAnsi(L"编译有错误！");
  EXPECT_EQ(std::string(buffer), compileMessages);
  EXPECT_EQ(send(runtime), -100);
  // A run-time error follows a successful compilation, so its text starts with the success line.
  // That line sets it apart from a compile error, as the answer is -100 for both.
  const std::string runMessages = win::WideToAnsi(L"成功编译结束！") +
                                  "\r\n[Runtime error] (4:10), bytecode(0:2): Division by zero";
  EXPECT_EQ(std::string(buffer), runMessages);

  SYSTEMTIME now;
  ::GetLocalTime(&now);
  wchar_t date[16];
  swprintf(date, 16, L"%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
  const std::string log = testing_support::ReadFileBytes(win::DayLogFile(L"", date));
  EXPECT_NE(
      log.find(win::WideToAnsi(L"RunScript 编译脚本异常：") + compileMessages + " -> " + syntax),
      std::string::npos);
  EXPECT_NE(log.find(win::WideToAnsi(L"RunScript 执行脚本异常：") + runMessages + " -> " + runtime),
            std::string::npos);

  // A sender that registered 8 bytes gets 7 and the terminator; the byte after stays.
  char small[12];
  std::memset(small, '#', sizeof small);
  // The array has 12 bytes but only 8 are registered, so a write past the limit would land in
  // memory of this test and show up.
  windows::ScopedRecord smallOut(small, 8);
  EXPECT_EQ(
      ::SendMessageW(h, windows::wm::WM_FRAME_RUN_SCRIPT, reinterpret_cast<WPARAM>(syntax.c_str()),
                     reinterpret_cast<LPARAM>(small)),
      -100);
  EXPECT_STREQ(small, "[Error]");
  EXPECT_EQ(small[8], '#');
  // Stray addresses: refused without touching memory.
  EXPECT_EQ(::SendMessageW(h, windows::wm::WM_FRAME_RUN_SCRIPT,
                           reinterpret_cast<WPARAM>(syntax.c_str()), 0x1000),
            -100);
  EXPECT_EQ(
      ::SendMessageW(h, windows::wm::WM_FRAME_RUN_SCRIPT, 0x1000, reinterpret_cast<LPARAM>(buffer)),
      -100);
}

// A host's 6036 buffer has no size in the message: however long the messages, nothing is
// written past the documented bound, the text is terminated within it and ends with a whole
// character (the messages here are Chinese text; both parities of the cut are tried).
TEST_F(ProtocolTest, RunScriptWritesAtMostTheDocumentedBoundIntoAHostBuffer) {
  shell::SetScriptManagerFactory(&scripthost::MakePSScriptManager);
  struct Reset {
    ~Reset() { shell::SetScriptManagerFactory(nullptr); }
  } reset;
  const std::size_t bound = corvane::kRunScriptMessagesSize;
  // As many characters as the bound has bytes, each taking two, make the message about twice as
  // long as allowed, so it must be cut.
  std::wstring chinese(bound, L'\u4E2D');  // 2 bytes each in code page 936
  // One extra byte in front shifts all the two-byte characters, so in one of the two passes the
  // limit falls inside a character.
  for (const char* pad : {"", "x"}) {
    SCOPED_TRACE(pad);
    const std::string script = win::WideToAnsi(L"begin raise Exception.Create('" +
                                               win::AnsiToWide(pad) + chinese + L"'); end.");
    // Twice the bound, so that an overrun stays inside this buffer and is seen as a changed '#'.
    std::vector<char> buffer(bound * 2, '#');
    EXPECT_EQ(::SendMessageW(h, windows::wm::WM_FRAME_RUN_SCRIPT,
                             reinterpret_cast<WPARAM>(script.c_str()),
                             reinterpret_cast<LPARAM>(buffer.data())),
              windows::wm::kScriptFailed);
    const auto end = std::find(buffer.begin(), buffer.end(), '\0');
    ASSERT_LT(static_cast<std::size_t>(end - buffer.begin()), bound);
    // The longest text has bound - 1 bytes, followed by the terminator. When the last of those
    // bytes would be half a character it is dropped, which leaves bound - 2.
    EXPECT_GE(static_cast<std::size_t>(end - buffer.begin()), bound - 2);
    EXPECT_TRUE(std::all_of(buffer.begin() + bound, buffer.end(), [](char c) { return c == '#'; }));
    const std::string written(buffer.begin(), end);
    // `raise` starts at column 7 of the one-line script, hence the (1:7).
    EXPECT_EQ(written.rfind(win::WideToAnsi(L"成功编译结束！\r\n[Runtime error] (1:7)"), 0), 0u);
    EXPECT_EQ(win::WideToAnsi(win::AnsiToWide(written)), written);  // no half character at the end
  }
}

TEST_F(ProtocolTest, ShowUrlInNewFormFromAnotherThreadOpensAWindow) {
  windows::TOpenNewFormSet rec = windows::EmptyOpenNewFormSet();
  rec.bNeedShow = 1;
  windows::TMainForm* opened = nullptr;
  bool ok = false, done = false;
  std::thread worker([&] {
    ok = form->showUrlInNewForm("http://thread/", rec, Handler(), &opened);
    done = true;
  });
  // The window belongs to this thread, so the worker's request is handled only while messages are
  // processed here. Joining first would leave both threads waiting for each other.
  PumpUntil([&] { return done; });
  worker.join();
  ASSERT_TRUE(ok);
  ASSERT_TRUE(windows::IsLiveForm(opened));
  EXPECT_EQ(opened->Url(), "http://thread/");
  // The same message with addresses nobody registered.
  EXPECT_EQ(::SendMessageW(h, windows::wm::WM_FRAME_SHOW_URL_IN_NEW_FORM, 0x1000, 0x2000), -1);
}

TEST_F(ProtocolTest, OpenStatesOfShowUrlInNewForm) {
  windows::TOpenNewFormSet rec = windows::EmptyOpenNewFormSet();
  windows::TMainForm* out = nullptr;
  form->MutableOpenFormSet().iOpenStat = rules::OSInTAB;
  // In this state no window is created: the window loads the URL itself and hands back its own
  // address.
  EXPECT_TRUE(form->showUrlInNewForm("http://tab/", rec, Handler(), &out));
  EXPECT_EQ(out, form);
  EXPECT_EQ(form->Url(), "http://tab/");
  // Both states make the call return false, and the check after the loop shows that no window was
  // opened on the way.
  for (std::uint8_t state : {rules::OSInSelf, rules::OSAuto}) {
    form->MutableOpenFormSet().iOpenStat = state;
    EXPECT_FALSE(form->showUrlInNewForm("http://x/", rec, Handler(), &out));
  }
  EXPECT_TRUE(Others().empty());
}

TEST_F(ProtocolTest, CopyDataOpenCommandReadsOnlyTheDeclaredBytes) {
  const std::string text = "CEF page%20one.html Title=T;X";
  COPYDATASTRUCT cd{windows::wm::COPYDATA_OPEN_COMMAND, DWORD(text.size() - 2),
                    const_cast<char*>(text.data())};  // without ";X", no terminator inside
  EXPECT_EQ(::SendMessageW(h, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cd)), 999);
  ASSERT_EQ(Others().size(), 1u);
  EXPECT_EQ(Others()[0]->Url(), "page one.html");
  EXPECT_EQ(services.params.sGlobalTitle, L"T");
  // SetUp made the window with OSNewWindow, so the command changes the state of the window that
  // receives it too.
  EXPECT_EQ(form->OpenFormSet().iOpenStat, rules::OSInSelf);

  const std::string two = "CEF page.html";
  COPYDATASTRUCT cd2{windows::wm::COPYDATA_OPEN_COMMAND, DWORD(two.size()),
                     const_cast<char*>(two.data())};
  // 999 does not tell whether a window was opened. This text has no options piece, so nothing
  // opens and the count stays at 1.
  EXPECT_EQ(::SendMessageW(h, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cd2)), 999);
  EXPECT_EQ(Others().size(), 1u);
}

TEST_F(ProtocolTest, CloseFormByRequest) {
  // These windows start out not closable, so a CanClose() that is true later is the effect of the
  // request.
  auto open = [&] {
    windows::TMainForm* f =
        windows::CreateWebCorForm(main->Handle(), nullptr, false, "http://c/", Handler(), nullptr);
    EXPECT_FALSE(f->CanClose());
    return f;
  };
  windows::TMainForm* a = open();
  // Only mark closable.
  EXPECT_EQ(::SendMessageW(main->Handle(), windows::wm::WM_FRAME_CLOSE_FORM, 999999999,
                           reinterpret_cast<LPARAM>(a)),
            0);
  EXPECT_TRUE(a->CanClose());
  EXPECT_TRUE(windows::IsLiveForm(a));
  // Free at once, found by its window handle.
  ::SendMessageW(main->Handle(), windows::wm::WM_FRAME_CLOSE_FORM, 484848, LPARAM(a->Handle()));
  // `a` is now just an address to ask about and must not be followed any more.
  EXPECT_FALSE(windows::IsLiveForm(a));
  // Close normally, found by its object.
  windows::TMainForm* b = open();
  ::SendMessageW(main->Handle(), windows::wm::WM_FRAME_CLOSE_FORM, 0, reinterpret_cast<LPARAM>(b));
  // A normal close may need queued messages to finish, so they are handled before the check. The
  // immediate release above is checked without this step.
  forms::Application().ProcessMessages();
  EXPECT_FALSE(windows::IsLiveForm(b));
  // Unknown windows: nothing.
  EXPECT_EQ(::SendMessageW(main->Handle(), windows::wm::WM_FRAME_CLOSE_FORM, 484848, 0x1234), 0);
}

TEST_F(ProtocolTest, ModalShowBy2039EndsWithTheModalResult) {
  ::PostMessageW(h, windows::wm::WM_FRAME_MODAL_RESULT, 42, 0);
  // The result is posted before the window is shown, because this send does not return while the
  // window is modal. The message waits in the queue until the modal loop takes it; 42 then ends
  // the loop and becomes the answer.
  EXPECT_EQ(::SendMessageW(h, windows::wm::WM_WEB_SHOW, 0, 0), 42);
}

TEST_F(ProtocolTest, RegisterParentAnswersByCoreForEitherBlock) {
  struct Case {
    WPARAM block;
    bool cef;
    LRESULT answer;
  } cases[] = {{2, true, 100}, {2, false, 200}, {0, true, 100}};
  // WParam 2 selects the pre-run block and 0 the browser block. The answer depends on the core
  // alone: 100 with CEF, 200 without.
  for (const auto& c : cases) {
    services.params.gIsUseCef = c.cef;
    shell::TShareMem& block = c.block == 2 ? services.PreRunProcBlock() : services.BrowserBlock();
    ASSERT_TRUE(block.OpenMap());
    // The block carries data both ways: the caller's record goes in, and the window writes its own
    // over it. The numbers 77 and 88 are made up, so an unchanged block cannot pass the checks.
    const windows::TProcInfo caller{77, 88};
    std::memcpy(block.pData(), &caller, sizeof caller);
    EXPECT_EQ(::SendMessageW(main->Handle(), windows::wm::WM_FRAME_REG_PARENT_PROC, c.block, 0),
              c.answer);
    windows::TProcInfo answer;
    std::memcpy(&answer, block.pData(), sizeof answer);
    EXPECT_EQ(answer.ProcId, ::GetCurrentProcessId());
    // The field has 32 bits. Window handles carry no more significant bits than that, so the
    // shortened value still names the window.
    EXPECT_EQ(answer.ProcHd,
              static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(main->Handle())));
    // A wait of 0 does not block, so the event has to be set by the time the send returns.
    EXPECT_TRUE(block.WaitEvent(0));
  }
  // All three requests named the same caller, so equal entries are kept and not merged.
  EXPECT_EQ(main->ParentProcesses().size(), 3u);
}

namespace {

// The window object behind a framework window's handle (the forms layer keeps it with the window).
windows::TMainForm* FormOfWindow(HWND window) {
  // The stored pointer is a TForm pointer and is first read as one. The static_cast then makes any
  // adjustment between base and derived class, which a direct reinterpret_cast would leave out.
  // The caller must pass a framework window of this process.
  return static_cast<windows::TMainForm*>(
      reinterpret_cast<forms::TForm*>(::GetWindowLongPtrW(window, GWLP_USERDATA)));
}

// Asks the main window, as another process does through the browser block (with block index
// `wp`), to open `rec`; the answer record, or nullopt when it was not handled.
std::optional<windows::TOpenNewFormSet> OpenThroughBrowserBlock(
    windows::IWindowServices& services, HWND main, WPARAM wp, const windows::TOpenNewFormSet& rec) {
  shell::TShareMem& block = services.BrowserBlock();
  if (!block.OpenMap()) return std::nullopt;
  // Request and answer share the start of the block, so the answer replaces the request and has to
  // be read before the next one is written.
  windows::WriteOpenNewFormSet(block.pData(), rec);
  // LParam names the requesting process, here the test itself. The root folder of the new window
  // is later derived from it.
  if (::SendMessageW(main, windows::wm::WM_FRAME_OPEN_NEW_BROWSER, wp,
                     LPARAM(::GetCurrentProcessId())) != 100)
    return std::nullopt;
  return windows::ReadOpenNewFormSet(block.pData());
}

}  // namespace

// The answer's 32-bit address field names the new window object (the record's 32-bit layout).
TEST_F(ProtocolTest, OpenAnswerCarriesTheNewWindowObjectsAddress) {
  windows::TOpenNewFormSet rec = windows::EmptyOpenNewFormSet();
  rec.SetUrl("http://address/");
  const auto answer = OpenThroughBrowserBlock(services, main->Handle(), 0, rec);
  ASSERT_TRUE(answer);
  // The object is found through the window handle, independently of the address field that is
  // being checked.
  windows::TMainForm* opened = FormOfWindow(win::WindowFromField(answer->BrowserFormHd));
  ASSERT_TRUE(windows::IsLiveForm(opened));
  EXPECT_EQ(answer->BrowserForm, std::uint32_t(reinterpret_cast<std::uintptr_t>(opened)));
}

TEST_F(ProtocolTest, OpenRequestAsPopoutMarksTheNewWindow) {
  windows::TOpenNewFormSet rec = windows::EmptyOpenNewFormSet();
  rec.bNeedShow = 1;
  rec.SetUrl("http://pop/");
  // WParam 2 asks for a pop-out window, while the record still goes through the browser block.
  const auto answer = OpenThroughBrowserBlock(services, main->Handle(), 2, rec);
  ASSERT_TRUE(answer);
  auto* opened = FormOfWindow(win::WindowFromField(answer->BrowserFormHd));
  ASSERT_TRUE(windows::IsLiveForm(opened));
  EXPECT_TRUE(opened->IsPopout());
  EXPECT_FALSE(main->IsPopout());  // the mark is the request's, not the answering window's
  EXPECT_EQ(opened->Url(), "http://pop/");
}

TEST_F(ProtocolTest, NativeRootFolderIsTheRequestingProgramsFolder) {
  windows::TOpenNewFormSet rec = windows::EmptyOpenNewFormSet();
  rec.SetUrl("http://r/");
  const auto answer = OpenThroughBrowserBlock(services, main->Handle(), 0, rec);
  ASSERT_TRUE(answer);
  const HWND opened = win::WindowFromField(answer->BrowserFormHd);
  const HWND page =
      reinterpret_cast<HWND>(::SendMessageW(opened, windows::wm::WM_WEB_GET_WEBID, 0, 0));
  // The test process is the requester, so its own folder is the expected one.
  EXPECT_EQ(windows::NativeRootFolderOf(page), testing_support::ExeDir());
  // The first lookup leaves this property on the page window, holding the handle of its framework
  // window. The second lookup runs with the property in place and has to give the same folder.
  EXPECT_EQ(::GetPropW(page, L"PreGetedHdBuf"), opened);
  EXPECT_EQ(windows::NativeRootFolderOf(page), testing_support::ExeDir());  // remembered
  // A window the process opened for itself has no caller folder.
  const HWND own = reinterpret_cast<HWND>(::SendMessageW(h, windows::wm::WM_WEB_GET_WEBID, 0, 0));
  EXPECT_EQ(windows::NativeRootFolderOf(own), L"");
}
