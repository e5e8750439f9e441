// A text file a page opens as a pop-up, in a browser frame and in a web-core form (its extension
// in any case), is fetched over HTTP and saved where the save dialog says, with the server's
// bytes unchanged (the local HTTP server of this test serves www/).
#include <gtest/gtest.h>

#include <functional>

#include "BridgeFixture.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "bridge/SaveDialog.h"
#include "frame/MyBrowser.h"
#include "webcore/FrmBaseWebCore.h"
#include "webcore/WebCoreForms.h"
#include "windows/MainForm.h"

using namespace bridge_test;
using testing_support::ExeDir;
using testing_support::ReadFileBytes;

namespace {

// Runs the child scenario; the file it saved holds the bytes the server serves as `served`.
void ExpectSavedAsServed(const std::string& child, const std::wstring& served) {
  // "port pid", written by the HTTP server fixture beside the test programs.
  const std::string state = ReadFileBytes(ExeDir() + L"bridge_http_server.txt");
  ASSERT_FALSE(state.empty());
  EngineFolder folder(RenderMode::Thread);
  testing_support::ChildOptions options;
  options.env.emplace_back(L"BRIDGE_HTTP_PORT", win::Utf8ToWide(state.substr(0, state.find(' '))));
  ASSERT_TRUE(folder.Run("SaveTextChild", child, 90000, options));
  const std::string bytes = ReadFileBytes(win::Utf8ToWide(CORVANE_BRIDGE_WWW) + L"\\" + served);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(ReadFileBytes(folder / L"saved.txt"), bytes);
}

// Child side: the page (shown once `open` ran) opens the served file as a pop-up; the save
// dialog is answered with "saved.txt" beside the program and proposed the URL's last part.
void SavePopup(Host& host, const std::string& file,
               const std::function<void(const std::string&)>& runScript) {
  wchar_t port[16] = {};
  ::GetEnvironmentVariableW(L"BRIDGE_HTTP_PORT", port, 16);
  std::wstring proposed;
  bridge::ScopedSaveDialogHandler dialog([&](HWND, std::wstring& name) {
    proposed = name;
    name = ExeDir() + L"saved.txt";
    return true;
  });
  ASSERT_TRUE(host.WaitTitle("p"));
  runScript("window.open('http://127.0.0.1:" + win::WideToAnsi(port) + "/" + file + "');");
  EXPECT_TRUE(host.Pump([] { return win::FileExists(ExeDir() + L"saved.txt"); }));
  EXPECT_EQ(proposed, win::AnsiToWide(file));
}

}  // namespace

TEST(SaveText, PopupTextFileKeepsTheServersBytes) {
  ExpectSavedAsServed("PopupTextFile", L"gbk.txt");
}

TEST(SaveText, AWebCorePagesTextPopupIsSavedThroughTheSaveDialog) {
  ExpectSavedAsServed("WebCorePopup", L"report.TXT");
}

TEST(SaveTextChild, DISABLED_PopupTextFile) {
  Host host;
  ASSERT_TRUE(host.started());
  host.Serve({{"p.html", "<title>p</title>"}});
  windows::TMainForm* form = host.Open("page://site/p.html");
  ASSERT_TRUE(form);
  SavePopup(host, "gbk.txt",
            [&](const std::string& script) { form->getCurrentCef(false)->ExecuteScript(script); });
  EndChild();
}

TEST(SaveTextChild, DISABLED_WebCorePopup) {
  Host host;
  ASSERT_TRUE(host.started());
  host.Serve({{"p.html", "<title>p</title>"}});
  webcore::TFrmBaseWebCore* form =
      webcore::TFrmBaseWebCore::FromHandle(webcore::GetWebCoreFormEx(false, &host, host.Handler()));
  ASSERT_TRUE(form);
  form->SetUrl("page://site/p.html");
  SavePopup(host, "report.TXT", [&](const std::string& script) { form->ExecuteScript(script); });
  EndChild();
}
