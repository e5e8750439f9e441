// Test double of the sibling product's application API library (built under several versions,
// copied by the tests as "KWBAppAPI.dll" or "KWBAppSafeguard.dll"). Every call is written to the
// journal with the KvList it was given. Answers are single-byte KvLists, scripted by
// "<file name>.script.ini" beside the module (read at every call):
//   [KWB] version=V6.1.3            "Version" of GetKWBVersion (none: the call fails)
//         taxpayerfile=C:\...       "taxpayerfile" of KWBGetTaxpayer
//         userdatapath=, localapppath=, localmirrorpath=, removabledisk=, appmirrorpath=
//                                   the paths of the path queries (the first two and the last
//                                   get the product code or app ID appended)
//         fill=1 | fill=<bytes>     fill the caller's buffer (1: the program's 1,024 bytes) to its
//                                   end without a terminator
//         fail.<export>=<message>   the export answers 1 with "ResultMsgStr"
//         progress=0,50,100         the positions a job reports, `interval` ms apart (default 0)
//         interval=100
//         tag=<text>                the Tag reported instead of the one the job gave
//         hold=<event name>         a job waits for that named event before it reports
//   [App.<app ID>] AppName=, AppPath=, AppVersion=, MD5=, Tag=   applications on the device
// An export named in "<file name>.faults.txt" faults (common/Fault.h).
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Binders/KwbAbi.h"
#include "Text/KvPair.h"
#include "common/Fault.h"
#include "common/FakeJournal.h"

namespace {

namespace kwb = binders::kwb;

using kwb::ProgressProc;

// How long a held job waits for its event at most.
constexpr DWORD kHoldLimitMs = 30000;

std::string Script(const std::wstring& section, const std::wstring& key) {
  std::vector<wchar_t> value(32768);
  ::GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", value.data(), DWORD(value.size()),
                             fakes::ScriptFile(L".script.ini").c_str());
  return fakes::ToAnsi(value.data());
}
std::string Script(const wchar_t* key) { return Script(L"KWB", key); }

std::string Item(const char* kvList, const char* name) {
  return text::GetKvPairValue(kvList ? kvList : "", name, "");
}

// Writes the KvList into the caller's buffer; "fill" leaves it without a terminator.
void Answer(char* buffer, const std::string& list);

// The answer, or a scripted failure: 1 with its message.
int Result(const wchar_t* name, char* buffer, const std::string& answer) {
  const std::string failure = Script((std::wstring(L"fail.") + name).c_str());
  if (!failure.empty()) {
    Answer(buffer, text::MakeKvPair("ResultMsgStr", failure));
    return 1;
  }
  Answer(buffer, answer);
  return 0;
}

void Answer(char* buffer, const std::string& list) {
  if (!buffer) return;
  const std::string fill = Script(L"fill");
  if (!fill.empty()) {
    const std::size_t bytes = fill == "1" ? kwb::kQueryBufferBytes : std::stoul(fill);
    std::memset(buffer, 'x', bytes);
    std::memcpy(buffer, list.data(), std::min(list.size(), bytes));
    return;
  }
  std::memcpy(buffer, list.data(), list.size());
  buffer[list.size()] = '\0';
}

void Fault(const wchar_t* name) { fakes::FaultWhenScripted(fakes::ThisModule(), name); }

// Journals the call with its input KvList; a scripted failure answers 1 with its message.
int Call(const wchar_t* name, char* buffer, const std::string& answer) {
  Fault(name);
  fakes::Journal({name, fakes::FromAnsi(buffer ? buffer : "")});
  return Result(name, buffer, answer);
}

// A job's progress reports, then its result.
int Job(const wchar_t* name, const std::wstring& argument, char* buffer, ProgressProc progress) {
  Fault(name);
  const std::string given = buffer ? buffer : "";
  fakes::Journal({name, argument, fakes::FromAnsi(given.c_str())});
  const std::string hold = Script(L"hold");
  if (!hold.empty()) {
    HANDLE event = ::CreateEventA(nullptr, TRUE, FALSE, hold.c_str());
    ::WaitForSingleObject(event, kHoldLimitMs);
    ::CloseHandle(event);
  }
  const std::string tagOverride = Script(L"tag");
  const std::string tag = tagOverride.empty() ? Item(given.c_str(), "Tag") : tagOverride;
  const std::string positions = Script(L"progress");
  const DWORD interval = DWORD(std::atoi(Script(L"interval").c_str()));
  std::size_t start = 0;
  while (progress && start < positions.size()) {
    std::size_t comma = positions.find(',', start);
    if (comma == std::string::npos) comma = positions.size();
    const std::string pos = positions.substr(start, comma - start);
    const std::string report = text::MakeKvPair("Msg", "step " + pos) +
                               text::MakeKvPair("Pos", pos) + text::MakeKvPair("Tag", tag);
    progress(report.c_str());
    start = comma + 1;
    if (interval && start < positions.size()) ::Sleep(interval);
  }
  return Result(name, buffer, "");
}

}  // namespace

extern "C" {

int __stdcall GetKWBVersion(char** buffer) {
  Fault(L"GetKWBVersion");
  fakes::Journal({L"GetKWBVersion"});
  const std::string version = Script(L"version");
  if (version.empty()) return 1;
  Answer(buffer ? *buffer : nullptr, "Version=" + version + ";");
  return 0;
}

int __stdcall KWBGetTaxpayer(char* buffer) {
  return Call(L"KWBGetTaxpayer", buffer, "taxpayerfile=" + Script(L"taxpayerfile") + ";");
}

int __stdcall KWBInsertUpdateEvent() {
  Fault(L"KWBInsertUpdateEvent");
  fakes::Journal({L"KWBInsertUpdateEvent"});
  return 0;
}

int __stdcall KWBIsInsert() {
  Fault(L"KWBIsInsert");
  fakes::Journal({L"KWBIsInsert"});
  return 1;
}

// 1 with the application's items when the device has it, 2 when not.
int __stdcall KWBExistApp(const char* appId, const char* softId, char* buffer) {
  Fault(L"KWBExistApp");
  fakes::Journal({L"KWBExistApp", fakes::FromAnsi(appId), fakes::FromAnsi(softId)});
  const std::wstring section = L"App." + fakes::FromAnsi(appId);
  const std::string name = Script(section, L"AppName");
  if (name.empty()) return 2;
  std::string list = text::MakeKvPair("AppId", appId) + text::MakeKvPair("AppName", name);
  for (const char* key : {"AppPath", "AppVersion", "MD5", "Tag"}) {
    list += text::MakeKvPair(key, Script(section, fakes::FromAnsi(key)));
  }
  Answer(buffer, list);
  return 1;
}

int __stdcall GetKWBUserDataPath(const char* cpbm, char** buffer) {
  Fault(L"GetKWBUserDataPath");
  fakes::Journal({L"GetKWBUserDataPath", fakes::FromAnsi(cpbm)});
  Answer(*buffer, text::MakeKvPair("UserDataPath", Script(L"userdatapath") + cpbm));
  return 0;
}

int __stdcall GetKWBLocalAppPath(const char* cpbm, char** buffer) {
  Fault(L"GetKWBLocalAppPath");
  fakes::Journal({L"GetKWBLocalAppPath", fakes::FromAnsi(cpbm)});
  Answer(*buffer, text::MakeKvPair("AppPath", Script(L"localapppath") + cpbm));
  return 0;
}

int __stdcall GetKWBLocalMirrorPath(char** buffer) {
  return Call(L"GetKWBLocalMirrorPath", *buffer,
              text::MakeKvPair("LocalMirrorPath", Script(L"localmirrorpath")));
}

int __stdcall KWBRemovableDisk(char* buffer) {
  return Call(L"KWBRemovableDisk", buffer, text::MakeKvPair("Path", Script(L"removabledisk")));
}

int __stdcall KWBAppMirrorPath(char* buffer) {
  const std::string appId = Item(buffer, "AppID");
  return Call(L"KWBAppMirrorPath", buffer,
              text::MakeKvPair("Path", Script(L"appmirrorpath") + appId));
}

int __stdcall KWBAddTaxpayer(char* buffer) { return Call(L"KWBAddTaxpayer", buffer, ""); }
int __stdcall KWBDelTaxpayer(char* buffer) { return Call(L"KWBDelTaxpayer", buffer, ""); }
int __stdcall KWBModifyTaxpayer(char* buffer) { return Call(L"KWBModifyTaxpayer", buffer, ""); }
int __stdcall KWBControlShowNew(char* buffer) { return Call(L"KWBControlShowNew", buffer, ""); }

int __stdcall KWBPullOut(int, char** buffer) { return Call(L"KWBPullOut", *buffer, ""); }

int __stdcall KWBAddApp(int, unsigned char show, ProgressProc progress, char* buffer) {
  return Job(L"KWBAddApp", L"show=" + std::to_wstring(show), buffer, progress);
}

int __stdcall KWBInstallApp(int, const char* appId, unsigned char, ProgressProc progress,
                            char* buffer) {
  return Job(L"KWBInstallApp", fakes::FromAnsi(appId), buffer, progress);
}

int __stdcall KWBAppInitToLocal(int, ProgressProc progress, char** buffer) {
  return Job(L"KWBAppInitToLocal", L"", *buffer, progress);
}

int __stdcall KWBAppRuning(int, ProgressProc progress, char** buffer) {
  return Job(L"KWBAppRuning", L"", *buffer, progress);
}

}  // extern "C"
