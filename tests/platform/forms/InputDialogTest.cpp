// The input dialog: the system's dialog made from the layer's template, answered as a user would
// (text typed into its edit box, OK or Cancel).
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "forms/InputDialog.h"

namespace {

// Waits in another thread for the dialog of `caption` to show (it shows once it has put its
// default into the edit box), types `text` and presses `button`.
std::thread Answer(const wchar_t* caption, const wchar_t* text, int button) {
  return std::thread([=] {
    HWND dialog = nullptr;
    for (int i = 0; i < 1000 && !(dialog && ::IsWindowVisible(dialog)); ++i) {
      dialog = ::FindWindowW(nullptr, caption);
      ::Sleep(10);
    }
    if (!dialog) return;
    HWND edit = ::FindWindowExW(dialog, nullptr, L"Edit", nullptr);
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  });
}

TEST(InputDialog, AnswersTheTypedTextOnOkAndKeepsTheValueOnCancel) {
  std::wstring value = L"默认";
  std::thread user = Answer(L"Ask once", L"输入的文字", IDOK);
  EXPECT_TRUE(forms::InputQuery(nullptr, L"Ask once", L"Your text:", value));
  user.join();
  EXPECT_EQ(value, L"输入的文字");
  user = Answer(L"Ask twice", L"ignored", IDCANCEL);
  EXPECT_FALSE(forms::InputQuery(nullptr, L"Ask twice", L"Your text:", value));
  user.join();
  EXPECT_EQ(value, L"输入的文字");
}

}  // namespace
