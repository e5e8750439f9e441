// A text file a page opens as a pop-up is fetched over HTTP and saved with the server's bytes,
// unchanged (the local HTTP server of this test serves www/).
#include <gtest/gtest.h>

#include "BridgeFixture.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "frame/MyBrowser.h"
#include "frame/SaveDialog.h"
#include "windows/MainForm.h"

using namespace bridge_test;
using testing_support::ExeDir;
using testing_support::ReadFileBytes;

TEST(SaveText, PopupTextFileKeepsTheServersBytes) {
  // "port pid", written by the HTTP server fixture beside the test programs.
  const std::string state = ReadFileBytes(ExeDir() + L"bridge_http_server.txt");
  ASSERT_FALSE(state.empty());
  EngineFolder folder(RenderMode::Thread);
  testing_support::ChildOptions options;
  options.env.emplace_back(L"BRIDGE_HTTP_PORT", win::Utf8ToWide(state.substr(0, state.find(' '))));
  ASSERT_TRUE(folder.Run("SaveTextChild", "PopupTextFile", 90000, options));
  const std::string served = ReadFileBytes(win::Utf8ToWide(CORVANE_BRIDGE_WWW) + L"\\gbk.txt");
  ASSERT_FALSE(served.empty());
  EXPECT_EQ(ReadFileBytes(folder / L"saved.txt"), served);
}

TEST(SaveTextChild, DISABLED_PopupTextFile) {
  Host host;
  ASSERT_TRUE(host.started());
  wchar_t port[16] = {};
  ::GetEnvironmentVariableW(L"BRIDGE_HTTP_PORT", port, 16);
  std::wstring proposed;
  frame::ScopedSaveDialogHandler dialog([&](HWND, std::wstring& name) {
    proposed = name;
    name = ExeDir() + L"saved.txt";
    return true;
  });
  host.Serve({{"p.html", "<title>p</title>"}});
  windows::TMainForm* form = host.Open("page://site/p.html");
  ASSERT_TRUE(form);
  ASSERT_TRUE(host.WaitTitle("p"));
  form->getCurrentCef(false)->ExecuteScript(
      "window.open('http://127.0.0.1:" + win::WideToAnsi(port) + "/gbk.txt');");
  EXPECT_TRUE(host.Pump([] { return win::FileExists(ExeDir() + L"saved.txt"); }));
  EXPECT_EQ(proposed, L"gbk.txt");
  EndChild();
}
