/*
 * Starts external programs through the shell and reports success as a Boolean. The page-facing
 * functions settle on a path first and then pass it to ShellOpen; they log standard exceptions and
 * return false, so a failed start does not throw into the page call.
 */
#include "bridge/ProgramLaunch.h"

#include <windows.h>
#include <shellapi.h>

#include "Text/PathText.h"
#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "Win/ModulePath.h"
#include "shell/Quillon.h"

namespace bridge {

bool ShellOpen(const std::wstring& file, const std::wstring& parameters, const std::wstring& folder,
               int showCommand) {
  const HINSTANCE r = ::ShellExecuteW(::GetDesktopWindow(), L"open", file.c_str(),
                                      parameters.empty() ? nullptr : parameters.c_str(),
                                      folder.empty() ? nullptr : folder.c_str(), showCommand);
  // The returned HINSTANCE is no real handle: values up to 32 are error codes.
  return reinterpret_cast<INT_PTR>(r) > 32;
}

bool OpenAppFromPage(const std::wstring& program, const std::wstring& parameters, int showCommand) {
  try {
    std::wstring path = program;
    // The names are joined without a separator, so the library folder must end in one. When no
    // such file exists, the program name goes to the shell as the page gave it.
    const std::wstring beside = shell::TQuillon::LibraryFolder() + program;
    if (win::FileExists(beside)) path = beside;
    return ShellOpen(path, parameters, text::FolderOf(path), showCommand);
  } catch (const std::exception& e) {
    win::WriteLogMsgW(L"OpenApp异常：" + win::AnsiToWide(e.what()));
    return false;
  }
}

std::wstring FindZqbrowser() {
  static const wchar_t* const kFolders[] = {
      L":\\Tamberk\\CommonFiles\\CefLib\\Browser\\ZQBrowser.exe",
      L":\\Tamberk\\CommonFiles\\CefLib\\3.1650\\ZQBrowser.exe",
      L":\\Tamberk\\CommonFiles\\CefLib\\ZQBrowser.exe",
      L":\\Tamberk\\CefLib\\ZQBrowser.exe",
  };
  // The zeroed buffer leaves the first character 0 if the call fails, and the search then starts
  // on drive C.
  wchar_t system[MAX_PATH] = {};
  ::GetSystemDirectoryW(system, MAX_PATH);
  // All four folders are tried on the system drive before drive C; when both are the same drive,
  // the second round repeats the first.
  for (wchar_t drive : {system[0] ? system[0] : L'C', L'C'}) {
    for (const wchar_t* f : kFolders) {
      const std::wstring path = std::wstring(1, drive) + f;
      if (win::FileExists(path)) return path;
    }
  }
  // This last path is not tested for existence, so a missing browser shows up only as a failed
  // start.
  return shell::TQuillon::LibraryFolder() + L"ZQBrowser.exe";
}

bool OpenZqbrowser(const std::wstring& url, bool useIE, const std::wstring* extra) {
  try {
    // With IE, URL "u" and extra "x" the command line is "IE u show;x". A null `extra` adds
    // nothing, while an empty one still adds the ";".
    std::wstring cmd = (useIE ? L"IE " : L"CEF ") + url + L" show";
    if (extra) cmd += L";" + *extra;
    return ShellOpen(FindZqbrowser(), cmd, shell::TQuillon::LibraryFolder(), SW_SHOWNORMAL);
  } catch (const std::exception& e) {
    win::WriteLogMsgW(L"执行OpenZqbrowser异常：" + win::AnsiToWide(e.what()));
    return false;
  }
}

}  // namespace bridge
