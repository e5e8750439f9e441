#pragma once
// The library's side of running embedded in an outside workbench (command-line argument
// "WBParams=..."): it hands the main browser window to the workbench window and keeps it told of
// minimising, restoring, activation and load completion; its own hidden window answers the
// workbench. Without the argument nothing here is active. Main thread only.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "windows/WorkbenchParams.h"

namespace forms {
class TForm;
}  // namespace forms

namespace windows {

class TWorkbenchApp {
 public:
  TWorkbenchApp() = default;
  ~TWorkbenchApp();
  TWorkbenchApp(const TWorkbenchApp&) = delete;
  TWorkbenchApp& operator=(const TWorkbenchApp&) = delete;
  bool IsRunInWorkBench();
  TOpenMode GetOpenMode();
  HWND GetParentHD();
  HWND WorkbenchMainHD();
  std::int32_t MgnAddr();
  // Hands the main browser window to the workbench; true when the workbench accepted it.
  bool ReturnMainForm(forms::TForm* mainForm);
  // Tab mode: the main browser window finished loading and is shown.
  void LoadFinished();
  // The window is the embedded main window of a workbench tab.
  bool IsTabMainForm(const forms::TForm* form);
  HWND Handle();
  // Arguments to read instead of the process's command line (tests).
  void SetArguments(std::vector<std::wstring> args);

 private:
  const TWorkbenchParams& Params();
  void EnsureCreated();
  void Activated();
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  TWorkbenchParams params_;
  bool parsed_ = false;
  bool useArgs_ = false;
  std::vector<std::wstring> args_;
  HWND hwnd_ = nullptr;
  forms::TForm* FMainForm = nullptr;
  DWORD lastActivation_ = 0;
};

TWorkbenchApp& Workbench();

}  // namespace windows
