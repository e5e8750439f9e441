/*
 * Supplies the surroundings of the main program's tests: files in a scratch folder, call objects
 * filled as a page would fill them, and a hidden window that stores incoming messages. The
 * window's lists change only while messages are dispatched, so a test waits through PumpUntil,
 * which alternates between checking a condition and emptying the thread's queue.
 */
#include "VelmontFixture.h"

#include <gtest/gtest.h>

#include <functional>

#include "corvane/HostMessages.h"
#include "shell/CorvaneContext.h"

namespace velmont_test {

ProgramFolder::ProgramFolder(const std::string& manifest) { Write(L"MainFest.cfg", manifest); }

void ProgramFolder::Write(const std::wstring& name, const std::string& bytes) const {
  EXPECT_TRUE(testing_support::WriteFileBytes(dir_ / name, bytes));
}

void ProgramFolder::InstallFake(const std::wstring& fake, const std::wstring& as) const {
  EXPECT_TRUE(testing_support::CopyFake(fake, dir_ / as));
}

std::wstring ProgramFolder::InstallAccountModule() const {
  InstallFake(L"KQAccount.dll", L"KQAccount.dll");
  // Process id and tick count keep the tokens of different runs apart: process 4242 at tick 98765
  // gives "tok-4242-98765". Two calls within one tick return the same token.
  const std::string token =
      "tok-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(::GetTickCount());
  Write(L"KQAccount.users.ini",
        "[alice]\r\nPassword=pw-1\r\nAccountId=A1\r\nToken=" + token + "\r\nName=Alice\r\n");
  // Widening char by char is exact here because the token holds only ASCII letters, digits and
  // dashes.
  return std::wstring(token.begin(), token.end());
}

std::vector<std::string> ProgramFolder::Journal(const std::wstring& module) const {
  return testing_support::JournalLines(dir_.path(), module);
}

framework::ComPtr<IAppContext> PageCall(const std::string& name, int callerNo, HWND webId,
                                        const std::vector<std::string>& args) {
  auto context = shell::TAppcontext::Create();
  context->SetCaller(callerNo, webId);
  context->FJsCallerInf().SetCall(callerNo, webId, name, "{}");
  for (const std::string& a : args) context->FJsCallerInf().AddParamsText(4, a.c_str());
  // The reference that detach gives up is handed on to the returned pointer, so the context
  // outlives the local variable.
  return framework::Adopt<IAppContext>(context.detach());
}

std::string RetData(IAppContext& call) {
  auto caller = framework::JsCallerOf(call);
  return caller ? caller->GetRetData() : "";
}

FrameWindow::FrameWindow() {
  // A class name can be registered only once per process, so the static initializer runs it for
  // the first window and later windows reuse the class.
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &FrameWindow::Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VelmontTestFrame";
    return ::RegisterClassW(&wc) != 0;
  }();
  (void)registered;
  hwnd_ = ::CreateWindowExW(0, L"VelmontTestFrame", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            ::GetModuleHandleW(nullptr), nullptr);
  ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

FrameWindow::~FrameWindow() { ::DestroyWindow(hwnd_); }

LRESULT CALLBACK FrameWindow::Proc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<FrameWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // CreateWindowExW already sends messages before the constructor has stored this in
  // GWLP_USERDATA; those find a null self and get the default handling.
  if (!self) return ::DefWindowProcW(hwnd, message, wp, lp);
  switch (message) {
    case corvane::WM_WEB_CALL_RESULT:
      // The text is copied during the message, so the record does not depend on the sender's
      // buffer afterwards.
      self->results_.push_back({int(wp), reinterpret_cast<const char*>(lp)});
      return corvane::kHandled;
    case corvane::WM_WEB_EXECUTE_SCRIPT:
      self->scripts_.push_back(reinterpret_cast<const char*>(wp));
      return corvane::kHandled;
    case corvane::WM_WEB_SHOW: ++self->shows_; return corvane::kHandled;
    default: return ::DefWindowProcW(hwnd, message, wp, lp);
  }
}

bool PumpUntil(const std::function<bool()>& done) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    // Unsigned subtraction survives the wrap of the tick count: start 0xFFFFFFF0 and now 0x10 give
    // 32 ms. The wait below ends after 50 ms even without a message, so a condition met by another
    // thread is noticed too.
    if (::GetTickCount() - start > 60000) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  return true;
}

bool FrameWindow::WaitForResults(std::size_t count) {
  return PumpUntil([&] { return results_.size() >= count; });
}

}  // namespace velmont_test
