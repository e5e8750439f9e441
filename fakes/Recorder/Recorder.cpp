// The outside programs the main program starts ("ZQEmergency.exe", "ZQTamberkHelp.exe", the
// repository's application, the sibling product's launcher) are this one program copied under
// each name: it writes one journal line "Started|<its arguments>|<its working folder>" beside
// itself and ends.
#include <windows.h>

#include <string>

#include "FakeJournal.h"

int wmain(int, wchar_t**) {
  std::wstring args = ::GetCommandLineW();
  // Drop the program's own name (quoted or not).
  std::size_t start = 0;
  if (!args.empty() && args[0] == L'"') {
    start = args.find(L'"', 1);
    start = start == std::wstring::npos ? args.size() : start + 1;
  } else {
    start = args.find(L' ');
    if (start == std::wstring::npos) start = args.size();
  }
  if (start < args.size() && args[start] == L' ') ++start;
  wchar_t folder[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, folder);
  fakes::Journal({L"Started", args.substr(start), folder});
  return 0;
}
