// A program that pages start (OpenApp, OpeURL, the stand-alone browser): it records how it was
// started. Journal: "<program file name>|<arguments>|<working folder>".
#include <windows.h>

#include <string>

#include "common/Journal.h"

int main() {
  std::wstring cmd = ::GetCommandLineW();
  // The arguments: everything after the program name.
  size_t start = 0;
  if (!cmd.empty() && cmd[0] == L'"') {
    start = cmd.find(L'"', 1);
    start = start == std::wstring::npos ? cmd.size() : start + 1;
  } else {
    start = cmd.find(L' ');
    if (start == std::wstring::npos) start = cmd.size();
  }
  std::wstring args = cmd.substr(start);
  while (!args.empty() && args.front() == L' ') args.erase(0, 1);
  wchar_t exe[MAX_PATH], dir[MAX_PATH];
  ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
  ::GetCurrentDirectoryW(MAX_PATH, dir);
  std::wstring name(exe);
  name = name.substr(name.find_last_of(L'\\') + 1);
  fakes::WriteJournal(fakes::JournalPath(nullptr, L"Recorder"), name + L"|" + args + L"|" + dir);
  return 0;
}
