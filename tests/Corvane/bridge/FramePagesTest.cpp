// Rules of the frame that pages meet: their JavaScript dialogs, the context menu beside the
// engine's copy item, one load for a URL asked for twice at once, pop-ups of file types, screen
// pictures and the events of a window without head bar that a page shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "BridgeFixture.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "forms/Application.h"
#include "forms/Seams.h"
#include "frame/MyBrowser.h"
#include "shell/Quillon.h"
#include "windows/MainForm.h"

using namespace bridge_test;

namespace {

// A context menu as the engine hands it to the frame.
class FakeMenu : public CefMenuModel {
 public:
  explicit FakeMenu(std::vector<std::wstring> labels) {
    for (auto& label : labels) items_.emplace_back(0, std::move(label));
  }
  bool Clear() override {
    items_.clear();
    return true;
  }
  int GetCount() override { return int(items_.size()); }
  bool AddSeparator() override {
    items_.emplace_back(-1, L"-");
    return true;
  }
  bool AddItem(int id, const CefString& label) override {
    items_.emplace_back(id, label.ToWString());
    return true;
  }
  int GetCommandIdAt(int i) override { return items_[size_t(i)].first; }
  CefString GetLabelAt(int i) override { return items_[size_t(i)].second; }
  bool Remove(int) override { return false; }
  std::vector<std::wstring> Labels() const {
    std::vector<std::wstring> labels;
    for (const auto& item : items_) labels.push_back(item.second);
    return labels;
  }

 private:
  std::vector<std::pair<int, std::wstring>> items_;
  IMPLEMENT_REFCOUNTING(FakeMenu)
};

// Width and height of a baseline JPEG file (its SOF0 segment); 0, 0 when there is none.
std::pair<int, int> JpegSize(const std::string& bytes) {
  for (size_t i = 2; i + 8 < bytes.size(); ++i) {
    if (std::uint8_t(bytes[i]) == 0xFF && std::uint8_t(bytes[i + 1]) == 0xC0) {
      auto at = [&](size_t k) { return int(std::uint8_t(bytes[k])); };
      return {at(i + 7) << 8 | at(i + 8), at(i + 5) << 8 | at(i + 6)};
    }
  }
  return {0, 0};
}

// The URLs of the navigations (event 5) of the window.
std::vector<std::string> Navigations(Host& host, HWND window) {
  std::vector<std::string> urls;
  for (HostEvent& e : host.EventsOfType(5))
    if (e.sender == window) urls.push_back(e.params["URL"]);
  return urls;
}

size_t CountOf(const std::vector<std::string>& items, const std::string& item) {
  return size_t(std::count(items.begin(), items.end(), item));
}

}  // namespace

TEST(FramePages, DialogsMenusLoadsPopupsPicturesAndShownWindows) {
  EngineFolder folder(RenderMode::Thread);
  EXPECT_TRUE(folder.Run("FramePagesChild", "PageRules"));
}

TEST(FramePagesChild, DISABLED_PageRules) {
  Host host;
  ASSERT_TRUE(host.started());
  shell::GetQuillon().ControlParams.lstPopupMenus = {L"刷新=1001", L"分隔线", L"我的=x"};
  host.Serve(
      {{"p.html", "<title>p</title>"}, {"a.html", "<title>a</title>"}, {"dialogs.html", R"(<script>
alert('注意');
var c1 = confirm('继续?');
var c2 = confirm('再来?');
var p = prompt('名字', 'x');
document.title = 'dialogs ' + c1 + ' ' + c2 + ' ' + (p === null);
</script>)"}});
  host.respond = [](const HostEvent& e, IAppContext* ctx) {
    if (e.type == 2 && e.params.at("URL") == "page://site/sub.html")
      SetParam(ctx, "Cancel", "true");
  };
  windows::TMainForm* form = host.Open("page://site/p.html");
  ASSERT_TRUE(form);
  ASSERT_TRUE(host.WaitTitle("p"));
  auto* frame = dynamic_cast<frame::TMyBrowser*>(form->getCurrentCef(false));
  ASSERT_TRUE(frame);
  forms::Application().SetTitle(L"规则");  // after the window, which sets its own

  // Dialogs: an alert and a confirmation are message boxes of the application's title, on top;
  // only OK continues a confirmation; a prompt shows nothing and gives nothing.
  {
    std::vector<std::wstring> shown;
    std::vector<int> buttons = {IDOK, IDOK, IDCANCEL};
    forms::ScopedMessageBoxHandler boxes(
        [&](HWND, const std::wstring& text, const std::wstring& caption, UINT flags) {
          shown.push_back(caption + L"|" + text + L"|" + ((flags & MB_TOPMOST) ? L"1" : L"0"));
          return shown.size() <= buttons.size() ? buttons[shown.size() - 1] : IDCANCEL;
        });
    frame->LoadUrl("page://site/dialogs.html");
    EXPECT_TRUE(host.WaitTitle("dialogs true false true", 60000));
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"规则|注意|1", L"规则|继续?|1", L"规则|再来?|1"}));
  }

  // The context menu: with the engine's copy item (Chinese or English, any case) the engine's
  // menu stays; without it the configured items replace it.
  struct MenuCase {
    std::vector<std::wstring> engine, shown;
  } menus[] = {
      {{L"Back", L"复制"}, {L"Back", L"复制"}},
      {{L"Back", L"COPY link address"}, {L"Back", L"COPY link address"}},
      {{L"Back", L"Reload"}, {L"刷新", L"-", L"我的"}},
  };
  for (const MenuCase& c : menus) {
    CefRefPtr<FakeMenu> menu = new FakeMenu(c.engine);
    frame->OnBeforeContextMenu(menu);
    EXPECT_EQ(menu->Labels(), c.shown) << win::WideToAnsi(c.engine.back());
  }

  // One URL asked for twice at once loads once; another URL loads at once.
  frame->OpenUrl("page://site/a.html?same");
  frame->OpenUrl("page://site/a.html?same");
  frame->OpenUrl("page://site/a.html?other");
  EXPECT_TRUE(host.Pump(
      [&] { return CountOf(Navigations(host, form->Handle()), "page://site/a.html?other") == 1; }));
  EXPECT_EQ(CountOf(Navigations(host, form->Handle()), "page://site/a.html?same"), 1u);

  // Pop-ups of listed file types load in the frame itself (the engine downloads them); no
  // window is asked for.
  frame->ExcuteScript(
      "window.open('page://site/report.xlsx'); window.open('page://site/pic.PNG');");
  EXPECT_TRUE(host.Pump([&] {
    const auto urls = Navigations(host, form->Handle());
    return CountOf(urls, "page://site/report.xlsx") == 1 &&
           CountOf(urls, "page://site/pic.PNG") == 1;
  }));
  for (HostEvent& e : host.EventsOfType(2))
    EXPECT_EQ(e.params["URL"].find("page://site/report"), std::string::npos);

  // Screen pictures: a new name in the temporary folder, or the given name there; the window
  // alone or the whole screen.
  frame->ExcuteScript(
      "document.title = 'shots|' + Quillon.ScreenSnapshot('', true, 60) + '|' + "
      "Quillon.ScreenSnapshot('rules-shot.jpg', false);");
  std::string shots;
  EXPECT_TRUE(host.Pump([&] {
    for (HostEvent& e : host.EventsOfType(1))
      if (e.params["Text"].rfind("shots|", 0) == 0) shots = e.params["Text"];
    return !shots.empty();
  }));
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  const std::string windowShot = shots.substr(6, shots.find('|', 6) - 6);
  const std::string screenShot = shots.substr(shots.find('|', 6) + 1);
  EXPECT_EQ(windowShot.rfind(win::WideToAnsi(temp), 0), 0u) << windowShot;
  EXPECT_EQ(windowShot.size(), win::WideToAnsi(temp).size() + 38 + 4) << "a GUID name";
  EXPECT_EQ(screenShot, win::WideToAnsi(temp) + "rules-shot.jpg");
  RECT bounds{};
  ::GetWindowRect(form->Handle(), &bounds);
  EXPECT_EQ(JpegSize(testing_support::ReadFileBytes(win::AnsiToWide(windowShot))),
            std::make_pair(int(bounds.right - bounds.left), int(bounds.bottom - bounds.top)));
  EXPECT_EQ(JpegSize(testing_support::ReadFileBytes(win::AnsiToWide(screenShot))),
            std::make_pair(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)));
  ::DeleteFileW(win::AnsiToWide(windowShot).c_str());
  ::DeleteFileW(win::AnsiToWide(screenShot).c_str());

  // A window without head bar that a page shows is announced with the default window options,
  // as a pop-up is; the host may refuse it.
  frame->ExcuteScript(
      "Quillon.Show('page://site/sub.html', false, 300, 200, 'T', 'HideHeadBar=1;', 'win1', "
      "'data');");
  EXPECT_TRUE(host.Pump([&] { return host.FindEvent(2, "OnNewWindow2").has_value(); }));
  auto shown = host.FindEvent(2, "OnNewWindow2");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->params["URL"], "page://site/sub.html");
  EXPECT_EQ(shown->params["targetFrameName"], "win1");
  EXPECT_EQ(shown->params["Width"], "1000");
  EXPECT_EQ(shown->params["Height"], "700");
  EXPECT_EQ(shown->params["OpenMode"], "3");
  EndChild();
}
