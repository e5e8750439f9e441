// The window procedure of a window whose object answers: the member forms, messages the object
// leaves to the system, errors stopped at the boundary, and the object that comes with
// WM_NCCREATE.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Win/BoundaryGuard.h"
#include "Win/MemberWindowProc.h"
#include "Win/WindowClasses.h"

namespace {

constexpr UINT kAnswer = WM_APP + 1;  // answers 7
constexpr UINT kThrow = WM_APP + 2;

std::vector<std::string> gLines;
void Collect(const std::string& line) { gLines.push_back(line); }

struct AllAnswered {
  // The object form without an HWND or a handled flag: what it returns is the answer for every
  // message, 0 included.
  LRESULT Message(UINT msg, WPARAM, LPARAM) {
    if (msg == kThrow) throw std::runtime_error("broken");
    return msg == kAnswer ? 7 : 0;
  }
};

struct SomeAnswered {
  bool created = false;
  // Returns 7 even for messages it leaves unhandled, so a window procedure that ignored the flag
  // would give itself away by a wrong 7.
  LRESULT Message(HWND, UINT msg, WPARAM, LPARAM, bool& handled) {
    if (msg == WM_CREATE) created = true;
    handled = msg == kAnswer;
    return 7;
  }
};

HWND Make(const wchar_t* className, WNDPROC proc, void* createParam) {
  WNDCLASSEXW wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  win::WindowClasses::Instance().Register(wc);
  return ::CreateWindowExW(0, className, L"title", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           win::ThisModuleInstance(), createParam);
}

}  // namespace

TEST(MemberWindowProc, TheObjectAnswersAndItsErrorsStopAtTheBoundary) {
  gLines.clear();
  win::SetBoundaryLogSink(&Collect);
  // Must outlive the window, because the window keeps only a raw pointer to it and DestroyWindow
  // still sends messages.
  AllAnswered object;
  HWND window =
      Make(L"MemberProcAll", &win::MemberWindowProc<&AllAnswered::Message, "All.Proc">, nullptr);
  ASSERT_TRUE(window);
  EXPECT_EQ(::SendMessageW(window, kAnswer, 0, 0), 0) << "no object yet: the system answers";
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&object));
  EXPECT_EQ(::SendMessageW(window, kAnswer, 0, 0), 7);
  // The exception ends inside the window procedure: the sender gets 0 and the sink gets one line,
  // the procedure's label followed by the exception's text.
  EXPECT_EQ(::SendMessageW(window, kThrow, 0, 0), 0);
  EXPECT_EQ(gLines, std::vector<std::string>{"All.Proc: broken"});
  ::DestroyWindow(window);
  win::SetBoundaryLogSink(nullptr);
}

TEST(MemberWindowProc, UnhandledMessagesGoToTheSystemAndTheObjectComesWithCreation) {
  SomeAnswered object;
  HWND window = Make(L"MemberProcSome",
                     &win::MemberWindowProc<&SomeAnswered::Message, "Some.Proc", true>, &object);
  ASSERT_TRUE(window);
  // WM_NCCREATE precedes WM_CREATE, so the object sees its own WM_CREATE only if the pointer was
  // taken from the creation parameter by then.
  EXPECT_TRUE(object.created);
  EXPECT_EQ(::SendMessageW(window, kAnswer, 0, 0), 7);
  wchar_t title[16] = {};
  // The system's answer is the 5 characters of "title", not the object's 7.
  EXPECT_EQ(::SendMessageW(window, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(title)), 5);
  EXPECT_STREQ(title, L"title");
  ::DestroyWindow(window);
}
