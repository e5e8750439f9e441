// The Internet Explorer control's stand-in raises the control's events in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Text/Utf.h"
#include "ie/IeBrowser.h"
#include "support/TestSupport.h"

using testing_support::ScratchDir;

namespace {

class Recorder : public ie::IIeBrowserEvents {
 public:
  void BeforeNavigate2(const std::wstring& url, bool& cancel) override {
    Add(L"before " + url);
    cancel = url.find(L"blocked") != std::wstring::npos;
  }
  void NavigateComplete2(const std::wstring& url) override { Add(L"complete2 " + url); }
  void DocumentComplete(const std::wstring& url) override {
    Add(L"document " + url);
    ++documents;
  }
  void TitleChange(const std::wstring& text) override { Add(L"title " + text); }
  void NewWindow2(ie::IIeBrowser*& target, bool& cancel) override {
    Add(L"new-window");
    target = newWindowTarget;
    cancel = !target;
  }
  void NavigateError(const std::wstring& url, int status, bool&) override {
    Add(L"error " + std::to_wstring(status) + L" " + url);
  }
  void StatusTextChange(const std::wstring& text) override { Add(L"status " + text); }
  void CommandStateChange(int command, bool enabled) override {
    if (command == ie::CSC_NAVIGATEBACK) Add(std::wstring(L"back ") + (enabled ? L"1" : L"0"));
  }
  void WindowClosing(bool, bool&) override { Add(L"closing"); }

  void Add(const std::wstring& e) { events.push_back(text::WideToUtf8(e)); }
  std::vector<std::string> events;
  int documents = 0;
  ie::IIeBrowser* newWindowTarget = nullptr;
};

bool PumpUntil(const std::function<bool()>& done) {
  DWORD start = GetTickCount();
  while (!done()) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (done()) break;
    if (GetTickCount() - start > 15000) return false;  // a hang guard, not a timing check
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

std::wstring FileUrl(const std::wstring& path) {
  std::wstring u = L"file:///" + path;
  for (auto& c : u)
    if (c == L'\\') c = L'/';
  return u;
}

}  // namespace

TEST(IeStandin, NavigationRaisesEventsInOrderAndErrors) {
  ScratchDir dir;
  ASSERT_TRUE(testing_support::WriteFileBytes(dir / L"a.html", "<title>Page A</title>"));
  Recorder rec;
  auto ie = ie::CreateIeBrowser(nullptr, &rec);
  const std::string a = text::WideToUtf8(FileUrl(dir / L"a.html"));
  ie->Navigate(FileUrl(dir / L"a.html"));
  EXPECT_TRUE(ie->Busy());
  ASSERT_TRUE(PumpUntil([&] { return rec.documents == 1; }));
  EXPECT_EQ(rec.events, (std::vector<std::string>{"before " + a, "complete2 " + a, "title Page A",
                                                  "back 0", "document " + a}));
  EXPECT_EQ(text::WideToUtf8(ie->LocationName()), "Page A");
  EXPECT_FALSE(ie->Busy());

  rec.events.clear();
  ie->Navigate(L"file:///C:/blocked/page.html");  // cancelled by the host
  const std::string missing = text::WideToUtf8(FileUrl(dir / L"missing.html"));
  ie->Navigate(FileUrl(dir / L"missing.html"));
  ASSERT_TRUE(PumpUntil([&] { return rec.documents == 2; }));
  EXPECT_EQ(rec.events.front(), "before file:///C:/blocked/page.html");
  EXPECT_EQ(rec.events[2], "error " + std::to_string(int(0x800C0005)) + " " + missing);
  EXPECT_EQ(rec.events.back(), "document res://ieframe.dll/http_404.htm#" + missing);

  ie->GoBack();
  ASSERT_TRUE(PumpUntil([&] { return rec.documents == 3; }));
  EXPECT_EQ(text::WideToUtf8(ie->LocationURL()), a);
}

TEST(IeStandin, NewWindowAndScriptClose) {
  ScratchDir dir;
  ASSERT_TRUE(testing_support::WriteFileBytes(dir / L"p.html", "<title>Popup</title>"));
  Recorder rec, popupRec;
  auto ie = ie::CreateIeBrowser(nullptr, &rec);
  auto popup = ie::CreateIeBrowser(nullptr, &popupRec);
  auto* control = ie::IeStandinControlOf(ie.get());
  ASSERT_NE(control, nullptr);
  control->RaiseNewWindow(FileUrl(dir / L"p.html"));  // no target: cancelled
  rec.newWindowTarget = popup.get();
  control->RaiseNewWindow(FileUrl(dir / L"p.html"));
  ASSERT_TRUE(PumpUntil([&] { return popupRec.documents == 1; }));
  EXPECT_EQ(text::WideToUtf8(popup->LocationName()), "Popup");
  EXPECT_TRUE(ie->HasDocument());
  control->RaiseScriptClose();
  EXPECT_FALSE(ie->HasDocument());
  EXPECT_EQ(rec.events, (std::vector<std::string>{"new-window", "new-window", "closing"}));
}
