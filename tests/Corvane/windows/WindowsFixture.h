#pragma once
// What the window tests share: window services with the tests' own parameters and shared-block
// names, a page frame that records what it is asked, and answers for message boxes and the
// process's end.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/Seams.h"
#include "shell/CorvaneContext.h"
#include "windows/BrowserFrame.h"
#include "windows/MainForm.h"
#include "windows/WindowServices.h"

// Shared-block names of this test process.
std::string TestBlockName(const char* role, DWORD pid = ::GetCurrentProcessId());

class TestWindowServices final : public windows::IWindowServices {
 public:
  explicit TestWindowServices(DWORD blockPid = ::GetCurrentProcessId());
  rules::TControlParams& ControlParams() override { return params; }
  shell::TShareMem& BrowserBlock() override { return *browserBlock; }
  shell::TShareMem& PreRunProcBlock() override { return *preRunBlock; }
  void SaveCookies() override { ++cookieSaves; }
  void SaveOfflineCache() override { ++cacheSaves; }
  void LoadOfflineBuffer() override {}
  void AddBubbleCnt() override { ++bubbles; }
  void DecBubbleCnt() override { --bubbles; }
  int BubbleCnt() override { return bubbles; }
  bool DebugEnabled() override { return debug; }
  bool RemoveFormName(const std::string&, const void*) override { return false; }

  rules::TControlParams params;
  std::unique_ptr<shell::TShareMem> browserBlock, preRunBlock;
  int cookieSaves = 0, cacheSaves = 0, bubbles = 0;
  bool debug = false;
};

// One recording frame per window; the log is shared by all frames of the test.
struct FrameCall {
  HWND form;
  std::string what;  // "create", "load:<url>", "script:<text>", "close-event", ...
};

class RecordingFrame final : public windows::IBrowserFrame {
 public:
  // `focused` receives the window of each frame given the keyboard focus.
  RecordingFrame(const windows::BrowserFrameOptions& o, std::vector<FrameCall>* log,
                 std::vector<HWND>* focused);
  ~RecordingFrame() override;
  HWND Handle() override { return hwnd_; }
  void CreateBrowser() override { Record("create"); }
  void SetCanPreLoad(bool) override {}
  void LoadUrl(const std::string& url) override { Record("load:" + url); }
  void Reload() override { Record("reload"); }
  void ExecuteScript(const std::string& s) override { Record("script:" + s); }
  void SendWindowCloseEvent() override { Record("close-event"); }
  void UnRegFun() override {}
  void Focus() override { focused_->push_back(form_->Handle()); }
  void Detach() override {}
  void SetEnabled(bool enabled) override { Record(enabled ? "enable" : "disable"); }

 private:
  void Record(std::string what);
  windows::TMainForm* form_;
  HWND hwnd_;
  std::vector<FrameCall>* log_;
  std::vector<HWND>* focused_;
};

class WindowsTest : public ::testing::Test {
 protected:
  WindowsTest();
  ~WindowsTest() override;
  // Frame calls of one window.
  std::vector<std::string> CallsOf(HWND form) const;
  // Live browser windows (TfrmSubBrowser) of the application.
  std::vector<windows::TMainForm*> BrowserWindows() const;

  TestWindowServices services;
  std::vector<FrameCall> frameLog;
  std::vector<HWND> focused;  // windows whose frame was given the focus, in order
  std::vector<UINT> exitCodes;
  std::vector<std::wstring> questions;
  int questionAnswer = IDOK;

 private:
  forms::ScopedEndProcessHandler endHandler_;
  forms::ScopedMessageBoxHandler boxHandler_;
};

// A bag of window options of the library's own kind.
class Options {
 public:
  explicit Options(const std::map<std::string, std::string>& values)
      : bag_(shell::TControlParamsInf::Create()) {
    for (const auto& [k, v] : values) bag_->SetParamValue(k.c_str(), v.c_str());
  }
  IControlParamsInf* operator&() { return bag_.get(); }

 private:
  shell::ComRef<shell::TControlParamsInf> bag_;
};

// Sends a message while this thread keeps handling its own messages until `done`.
void PumpUntil(const std::function<bool()>& done, DWORD maxMs = 20000);
