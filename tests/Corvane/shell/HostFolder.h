#pragma once
// A folder laid out as a host program's installation: a copy of Corvane.dll and of the probe
// host program, with the files a test writes beside them.
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Win/Handle.h"
#include "corvane/CorvaneApi.h"

namespace shell_test {

using Env = std::vector<std::pair<std::wstring, std::wstring>>;

class HostFolder {
 public:
  // `folder` exists and ends with a backslash.
  explicit HostFolder(std::wstring folder);
  const std::wstring& path() const { return folder_; }
  // Writes a file of the folder (ANSI text for INI files, UTF-8 for JSON).
  void Write(const std::wstring& name, const std::string& bytes) const;
  // Starts the probe program with the arguments after the program name; its answers go to
  // "answers.txt" of the folder.
  win::UniqueHandle Start(const std::wstring& args, Env env = {}) const;
  // Runs the probe to its end; nullopt when it did not end within a minute.
  std::optional<DWORD> Run(const std::wstring& args, Env env = {}) const;
  // The probe's "name=value" lines.
  std::map<std::string, std::string> Answers() const;
  // Everything the library wrote to its day logs in this folder.
  std::string DayLogs() const;

 private:
  std::wstring folder_;
};

// Waits until the process shows a message box, then returns its title and text and closes it.
// False when the process ended (or a minute passed) without one.
bool CloseMessageBoxOf(HANDLE process, std::wstring* title, std::wstring* text);

}  // namespace shell_test

namespace shell_test {

// The exports of a loaded Corvane.dll, resolved by name as a host resolves them.
struct CorvaneLib {
  explicit CorvaneLib(const std::wstring& path);
  win::UniqueModule module;
  decltype(&::InitWebCore) InitWebCore = nullptr;
  decltype(&::RegContext) RegContext = nullptr;
  decltype(&::UnRegContext) UnRegContext = nullptr;
  decltype(&::GetContext) GetContext = nullptr;
  decltype(&::GetControlParams) GetControlParams = nullptr;
  decltype(&::SetControlParams) SetControlParams = nullptr;
  decltype(&::GetAppContext) GetAppContext = nullptr;
};

}  // namespace shell_test
