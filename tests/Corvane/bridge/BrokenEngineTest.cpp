// An engine library of another build beside the program: one that lacks an export is refused
// (the IE core takes over, see the engine start-up tests), and one that starts but answers null
// objects ends only the calls that needed them, each with its failure value and a log line.
#include <gtest/gtest.h>

#include "BridgeFixture.h"
#include "bridge/CallBack.h"
#include "engine/CefApp.h"
#include "engine/CefClient.h"
#include "engine/CefStandinControl.h"
#include "engine/EngineObjects.h"
#include "native/WebRequest.h"
#include "windows/MainForm.h"

using namespace bridge_test;

TEST(BrokenEngine, AnEngineAnsweringNullObjectsEndsOnlyTheCallsThatNeededThem) {
  EngineFolder folder(RenderMode::Thread);
  ASSERT_TRUE(::CopyFileW((testing_support::ExeDir() + L"engines\\libcef_null.dll").c_str(),
                          (folder / L"CefLib\\libcef.dll").c_str(), FALSE));
  EXPECT_TRUE(folder.Run("BrokenEngineChild", "NullObjects"));
  const std::string logs = folder.DayLogs();
  for (const char* line :
       {"engine interface: no browser from cef_browser_host_create_browser_sync",
        "engine interface: no object from cef_process_message_create",
        "engine interface: no object from cef_v8value_create_string",
        "engine interface: no object from cef_request_create", "engine interface: no has_switch"})
    EXPECT_NE(logs.find(line), std::string::npos) << line;
}

TEST(BrokenEngineChild, DISABLED_NullObjects) {
  Host host;
  ASSERT_TRUE(host.started());
  EXPECT_FALSE(FindStandinControl());  // no stand-in here

  // A framework window whose engine makes no browser: its page calls do nothing.
  windows::TMainForm* form = host.Open("page://site/index.html");
  ASSERT_TRUE(form);
  host.Pump([] { return false; }, 300);
  CefWindowInfo info;
  info.SetAsPopup(nullptr, "none");
  EXPECT_FALSE(CefBrowserHost::CreateBrowserSync(info, nullptr, L"", CefBrowserSettings{}));
  EXPECT_FALSE(engine::MainFrame(nullptr));

  // Messages and values: none; the calls that send or answer them end there.
  EXPECT_FALSE(CefProcessMessage::Create(L"x"));
  EXPECT_FALSE(bridge::MakeCallJsFunObj({}, 1, false));
  EXPECT_FALSE(CefV8Value::CreateString(L"x"));
  EXPECT_FALSE(CefV8Context::GetCurrentContext());
  EXPECT_FALSE(CefRequest::Create());

  // A structure of an older branch: the members it declares answer, those past its size answer
  // their failure values without being read.
  CefRefPtr<CefCommandLine> line = CefCommandLine::GetGlobalCommandLine();
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->IsValid());
  EXPECT_FALSE(line->HasSwitch(L"type"));
  EXPECT_TRUE(line->GetSwitchValue(L"type").empty());
  EndChild();
}
