#pragma once
// The contract between Corvane and the Internet Explorer stand-in module (IeStandin.dll): plain
// exports (stdcall, undecorated names in IeStandin.def) that hand out the module's controls as
// ie::IIeBrowser objects and, for tests, their control side. Both sides are built by the same
// compiler from IeBrowser.h and this header; a module that answers another version is not used.
#include <windows.h>

#include <string>
#include <vector>

#include "ie/IeBrowser.h"

namespace ie {

// Answered by the export "ie_standin_abi_version". Raise it with every change of IIeBrowser,
// IIeBrowserEvents or IIeStandinControl.
constexpr int kIeStandinAbiVersion = 1;

// The file name of the module; Corvane uses it when it lies in the program's folder.
inline constexpr wchar_t kIeStandinFileName[] = L"IeStandin.dll";

// What a test raises on a stand-in control (as a page or user would). Thread: the control's.
class IIeStandinControl {
 public:
  virtual void RaiseNewWindow(const std::wstring& url) = 0;
  virtual void RaiseStatusText(const std::wstring& text) = 0;
  virtual void RaiseScriptClose() = 0;
  // The scripts the control was asked to run, "language: code" each (it runs none).
  virtual std::vector<std::wstring> ExecutedScripts() = 0;

 protected:
  ~IIeStandinControl() = default;
};

}  // namespace ie

extern "C" {
using ie_standin_abi_version_t = int(__stdcall*)();  // "ie_standin_abi_version"
// A new control in `parent` raising `events` (nullptr when it cannot be made); the caller
// deletes it through its virtual destructor.
using ie_standin_create_t = ie::IIeBrowser*(__stdcall*)(HWND parent, ie::IIeBrowserEvents* events);
// The test side of a control the module made (nullptr for another object).
using ie_standin_control_t =
    ie::IIeStandinControl*(__stdcall*)(ie::IIeBrowser* browser);  // "ie_standin_control"
}
