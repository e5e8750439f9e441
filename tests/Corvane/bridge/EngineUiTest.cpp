// What the browser frames and the web-core forms do alike with the engine's user interface: the
// context menu they build, the dialog answers they give, where downloads go.
#include <gtest/gtest.h>

#include <vector>

#include "bridge/EngineUi.h"
#include "forms/Seams.h"
#include "shell/Quillon.h"

namespace {

// An in-memory menu whose items are pairs of command id and label, so a test can compare the whole
// result at once.
class Menu : public CefMenuModel {
 public:
  explicit Menu(std::vector<std::wstring> labels) {
    // Ids count from 1, as the size is read before the item is added: "Back" gets 1, the next
    // label 2.
    for (auto& l : labels) items.push_back({int(items.size()) + 1, l});
  }
  bool Clear() override {
    items.clear();
    return true;
  }
  int GetCount() override { return int(items.size()); }
  bool AddSeparator() override {
    items.push_back({-1, L"-"});
    return true;
  }
  bool AddItem(int id, const CefString& label) override {
    items.push_back({id, label.ToWString()});
    return true;
  }
  int GetCommandIdAt(int i) override { return items[size_t(i)].first; }
  CefString GetLabelAt(int i) override { return items[size_t(i)].second; }
  bool Remove(int) override { return false; }
  std::vector<std::pair<int, std::wstring>> items;
  IMPLEMENT_REFCOUNTING(Menu)
};

// Records each answer as success and input joined by a colon; Continue(true, "true") becomes
// "1:true".
class Answer : public CefJSDialogCallback {
 public:
  void Continue(bool success, const CefString& input) override {
    answers.push_back(std::to_wstring(success) + L":" + input.ToWString());
  }
  std::vector<std::wstring> answers;
  IMPLEMENT_REFCOUNTING(Answer)
};

}  // namespace

// A label containing "copy" in either case, or its Chinese form, leaves the menu at its two items.
// Otherwise the entries replace it: text before the equals sign is the label and the number after
// it the command id. The separator word becomes a separator, and an id that is no number, as in
// "x1", gives 0.
TEST(EngineUi, ContextMenuIsKeptWithACopyEntryElseReplacedByTheConfiguredItems) {
  const std::vector<std::wstring> configured = {L"刷新=1001", L"分隔线", L"我的=2002", L"坏的=x1"};
  for (const wchar_t* copy : {L"Copy", L"COPY link", L"复制"}) {
    CefRefPtr<Menu> menu = new Menu({L"Back", copy});
    bridge::BuildContextMenu(menu, configured);
    EXPECT_EQ(menu->items.size(), 2u);
  }
  CefRefPtr<Menu> menu = new Menu({L"Back", L"Reload"});
  bridge::BuildContextMenu(menu, configured);
  EXPECT_EQ(menu->items, (std::vector<std::pair<int, std::wstring>>{
                             {1001, L"刷新"}, {-1, L"-"}, {2002, L"我的"}, {0, L"坏的"}}));
}

TEST(EngineUi, ConfirmAnswersTrueOnlyForOkAndAlertsAreNotAnswered) {
  std::vector<UINT> shown;
  // Captured by reference, so changing it between calls changes what the next message box returns.
  int button = IDOK;
  forms::ScopedMessageBoxHandler boxes(
      [&](HWND, const std::wstring&, const std::wstring&, UINT flags) {
        shown.push_back(flags);
        return button;
      });
  CefRefPtr<Answer> answer = new Answer;
  EXPECT_TRUE(bridge::AnswerJsDialog(nullptr, JSDIALOGTYPE_CONFIRM, L"?", answer));
  button = IDCANCEL;
  EXPECT_TRUE(bridge::AnswerJsDialog(nullptr, JSDIALOGTYPE_CONFIRM, L"?", answer));
  EXPECT_TRUE(bridge::AnswerJsDialog(nullptr, JSDIALOGTYPE_ALERT, L"!", answer));
  EXPECT_TRUE(bridge::AnswerJsDialog(nullptr, JSDIALOGTYPE_PROMPT, L"", answer));
  // Four dialogs leave one answer: cancelling the confirm, the alert and the prompt call Continue
  // not at all, though each call returns true.
  EXPECT_EQ(answer->answers, (std::vector<std::wstring>{L"1:true"}));
  // Two confirms and the alert, in that order, so index 2 below is the alert.
  ASSERT_EQ(shown.size(), 3u);  // the prompt shows nothing
  EXPECT_TRUE(shown[0] & MB_ICONQUESTION);
  EXPECT_TRUE(shown[2] & MB_ICONINFORMATION);
}

// A suggested name that is a path cannot lead the download out of the library's folder.
TEST(EngineUi, DownloadsLandInTheLibraryFolderUnderTheirFileName) {
  // What follows the last slash, backslash or colon is kept, so "C:x.dll" becomes "x.dll". A name
  // that is empty or ".." leaves no usable file name and falls back to "download".
  const std::wstring folder = shell::TQuillon::LibraryFolder();
  struct Case {
    const wchar_t* suggested;
    const wchar_t* name;
  };
  for (const Case c : {Case{L"report.xlsx", L"report.xlsx"}, Case{L"..\\..\\evil.exe", L"evil.exe"},
                       Case{L"a/b/../c.txt", L"c.txt"}, Case{L"C:x.dll", L"x.dll"},
                       Case{L"..", L"download"}, Case{L"", L"download"}})
    EXPECT_EQ(bridge::DownloadTarget(c.suggested), folder + c.name) << c.suggested;
}
