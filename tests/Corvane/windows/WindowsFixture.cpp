/*
 * Sets up and takes down the surroundings of a window test. The WindowsTest constructor installs
 * the test's services, the window opener and a factory of recording frames, so windows opened by a
 * test use its parameters and write to its log. The destructor resets the framework windows before
 * it clears the factory, opener and services, so these are still in place during the reset.
 */
#include "WindowsFixture.h"

#include "forms/Application.h"
#include "windows/BrowserWindowOpener.h"
#include "windows/FrameworkWindows.h"
#include "windows/SubBrowser.h"

std::string TestBlockName(const char* role, DWORD pid) {
  // Role "browser" and process 42 give "wintest_browser_42", so test processes running side by
  // side do not share a block.
  return std::string("wintest_") + role + "_" + std::to_string(pid);
}

TestWindowServices::TestWindowServices(DWORD blockPid)
    : browserBlock(std::make_unique<shell::TShareMem>(TestBlockName("browser", blockPid), false)),
      preRunBlock(std::make_unique<shell::TShareMem>(TestBlockName("prerun", blockPid), false)) {
  params.sGlobalTitle = L"T";
  params.gsFrameCode = L"A01";
  params.bWhenCloseNeedAsk = false;
  params.surl = L"http://index/";
}

RecordingFrame::RecordingFrame(const windows::BrowserFrameOptions& o, std::vector<FrameCall>* log,
                               std::vector<HWND>* focused)
    : form_(o.Form), log_(log), focused_(focused) {
  hwnd_ = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, o.Parent, nullptr,
                            nullptr, nullptr);
}

RecordingFrame::~RecordingFrame() { ::DestroyWindow(hwnd_); }

void RecordingFrame::Record(std::string what) {
  // The handle is read from the form at each call, so an entry carries the one the form has at
  // that moment.
  log_->push_back({form_->Handle(), std::move(what)});
}

WindowsTest::WindowsTest()
    : endHandler_([this](UINT code) { exitCodes.push_back(code); }),
      boxHandler_([this](HWND, const std::wstring& text, const std::wstring&, UINT) {
        questions.push_back(text);
        // Read when the question is asked, so a test can change the answer between two questions.
        return questionAnswer;
      }) {
  windows::SetWindowServices(&services);
  windows::SetWindowOpener(&windows::BrowserWindowOpener());
  windows::SetBrowserFrameFactory([this](const windows::BrowserFrameOptions& o) {
    return std::make_unique<RecordingFrame>(o, &frameLog, &focused);
  });
}

WindowsTest::~WindowsTest() {
  windows::ResetFrameworkWindows();
  windows::SetBrowserFrameFactory(nullptr);
  windows::SetWindowOpener(nullptr);
  windows::SetWindowServices(nullptr);
}

std::vector<std::string> WindowsTest::CallsOf(HWND form) const {
  std::vector<std::string> out;
  for (const auto& c : frameLog) {
    if (c.form == form) out.push_back(c.what);
  }
  return out;
}

std::vector<windows::TMainForm*> WindowsTest::BrowserWindows() const {
  std::vector<windows::TMainForm*> out;
  for (forms::TForm* f : forms::Application().Forms()) {
    if (auto* sub = dynamic_cast<windows::TfrmSubBrowser*>(f)) out.push_back(sub);
  }
  return out;
}

void PumpUntil(const std::function<bool()>& done, DWORD maxMs) {
  // The unsigned subtraction below stays right when the tick count wraps: a start of 0xFFFFFFF0
  // and a present value of 0x10 give 32 ms.
  const DWORD start = ::GetTickCount();
  // Running out of time is not reported, so callers must check their condition again afterwards.
  while (!done() && ::GetTickCount() - start < maxMs) {
    forms::Application().ProcessMessages();
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}
