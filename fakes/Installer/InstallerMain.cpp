// An installer as the install jobs start it. Its switches:
//   /hold=<event>    first waits (at most 30 s) until the named event is set
//   /per=<a,b,...>   then reports these percentages one after the other in its install block
//                    ("inno_" + its own path as the block key), as a silent installer does
//   /exit=<code>     ends with this exit code (0 by default)
// Journal (beside the program, named after it): "run|<arguments>|<process id>".
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "Text/BlockNames.h"
#include "Text/KvPair.h"
#include "Win/ShareMemFile.h"
#include "common/FakeJournal.h"

namespace {

constexpr DWORD kHoldLimitMs = 30000;
constexpr DWORD kBlockBytes = 1024;

std::wstring Arguments() {
  const std::wstring line = ::GetCommandLineW();
  size_t start = 0;
  if (!line.empty() && line[0] == L'"') {
    start = line.find(L'"', 1);
    start = start == std::wstring::npos ? line.size() : start + 1;
  } else {
    start = line.find(L' ');
    if (start == std::wstring::npos) start = line.size();
  }
  const size_t first = line.find_first_not_of(L' ', start);
  return first == std::wstring::npos ? std::wstring() : line.substr(first);
}

// The value of "/<name>=" up to the next blank; "" when absent.
std::wstring Switch(const std::wstring& arguments, const std::wstring& name) {
  const std::wstring key = L"/" + name + L"=";
  const size_t at = arguments.find(key);
  if (at == std::wstring::npos) return {};
  const size_t start = at + key.size();
  return arguments.substr(start, arguments.find(L' ', start) - start);
}

void ReportPercent(const std::wstring& blockName, int percent) {
  HANDLE mapping = ::OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, blockName.c_str());
  if (!mapping) return;
  if (char* block =
          static_cast<char*>(::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kBlockBytes))) {
    const std::string text(block, strnlen(block, kBlockBytes));
    const std::string updated =
        text::MakeKvPair("ProcessId", text::GetKvPairValue(text, "ProcessId", "0")) +
        text::MakeKvPair("Per", std::to_string(percent));
    if (updated.size() < kBlockBytes) std::memcpy(block, updated.c_str(), updated.size() + 1);
    ::UnmapViewOfFile(block);
    if (HANDLE changed =
            ::OpenEventW(EVENT_MODIFY_STATE, FALSE, win::ShareMemEventName(blockName).c_str())) {
      ::SetEvent(changed);
      ::CloseHandle(changed);
    }
  }
  ::CloseHandle(mapping);
}

}  // namespace

int wmain() {
  const std::wstring arguments = Arguments();
  fakes::Journal({L"run", arguments, std::to_wstring(::GetCurrentProcessId())});
  const std::wstring hold = Switch(arguments, L"hold");
  if (!hold.empty()) {
    if (HANDLE event = ::OpenEventW(SYNCHRONIZE, FALSE, hold.c_str())) {
      ::WaitForSingleObject(event, kHoldLimitMs);
      ::CloseHandle(event);
    }
  }
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring blockName = text::SharedBlockName(text::kInstallBlockPrefix, self);
  const std::wstring percents = Switch(arguments, L"per");
  for (size_t start = 0; start < percents.size();) {
    size_t end = percents.find(L',', start);
    if (end == std::wstring::npos) end = percents.size();
    ReportPercent(blockName, std::wcstol(percents.substr(start, end - start).c_str(), nullptr, 10));
    start = end + 1;
  }
  return std::wcstol(Switch(arguments, L"exit").c_str(), nullptr, 10);
}
