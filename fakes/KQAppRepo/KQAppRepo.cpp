// Test double of the outside application-repository module "KQAppRepo.dll". Every call is
// written to the journal (FakeJournal.h). The records live in "KQAppRepo.records.ini" beside
// the module, which tests may also write themselves:
//   [<app ID>]      Version=, AppPath=, FunParams=   (a recorded app)
//   [<app ID>.ext]  <key>=<value>                    (its extension values)
// Out texts go into the caller's WideBuf: the double reads the block's size prefix and, like a
// module that fills a buffer to its end, writes no terminator when the text does not fit.
// An export named in "KQAppRepo.faults.txt" faults (common/Fault.h).
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/Fault.h"
#include "common/FakeJournal.h"

namespace {

constexpr int kNotFound = 1;

std::wstring Records() { return fakes::ScriptFile(L".records.ini"); }

std::wstring Read(const std::wstring& section, const wchar_t* key) {
  std::vector<wchar_t> buf(32768);
  const DWORD n = ::GetPrivateProfileStringW(section.c_str(), key, L"", buf.data(),
                                             DWORD(buf.size()), Records().c_str());
  return std::wstring(buf.data(), n);
}

void Write(const std::wstring& section, const wchar_t* key, const wchar_t* value) {
  ::WritePrivateProfileStringW(section.c_str(), key, value, Records().c_str());
}

// Names of the sections (or, with a section, of its keys) in file order.
std::vector<std::wstring> Names(const wchar_t* section) {
  std::vector<wchar_t> buf(65536);
  const DWORD n =
      section ? ::GetPrivateProfileStringW(section, nullptr, L"", buf.data(), DWORD(buf.size()),
                                           Records().c_str())
              : ::GetPrivateProfileSectionNamesW(buf.data(), DWORD(buf.size()), Records().c_str());
  std::vector<std::wstring> out;
  for (DWORD i = 0; i < n;) {
    std::wstring name(buf.data() + i);
    i += DWORD(name.size()) + 1;
    if (!name.empty()) out.push_back(name);
  }
  return out;
}

bool Recorded(const std::wstring& appId) {
  for (const std::wstring& s : Names(nullptr)) {
    if (::lstrcmpiW(s.c_str(), appId.c_str()) == 0) return true;
  }
  return false;
}

void Put(wchar_t** out, const std::wstring& text) {
  if (!out || !*out) return;
  std::uint32_t size = 0;
  std::memcpy(&size, reinterpret_cast<const char*>(*out) - 4, 4);
  const std::size_t capacity = size >= 4 ? (size - 4) / 2 : 0;
  const std::size_t n = text.size() < capacity ? text.size() : capacity;
  std::memcpy(*out, text.data(), n * sizeof(wchar_t));
  if (n < capacity) (*out)[n] = L'\0';
}

std::wstring Text(const wchar_t* p) { return p ? p : L""; }

// The text a caller put into its WideBuf, read no further than the block's size prefix allows.
std::wstring Given(wchar_t** in) {
  if (!in || !*in) return {};
  std::uint32_t size = 0;
  std::memcpy(&size, reinterpret_cast<const char*>(*in) - 4, 4);
  const std::size_t capacity = size >= 4 ? (size - 4) / 2 : 0;
  std::size_t n = 0;
  while (n < capacity && (*in)[n] != L'\0') ++n;
  return n < capacity ? std::wstring(*in, n) : std::wstring();
}

}  // namespace

extern "C" {

// A parameter text handed in (the install daemon records its packages' parameters so) is
// recorded; the buffer then carries the recorded text back.
int __stdcall InstallAppToRepo(const wchar_t* appId, const wchar_t* version, const wchar_t* appPath,
                               wchar_t** funParams) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"InstallAppToRepo");
  const std::wstring given = Given(funParams);
  fakes::Journal({L"InstallAppToRepo", Text(appId), Text(version), Text(appPath), given});
  Write(Text(appId), L"Version", version);
  Write(Text(appId), L"AppPath", appPath);
  if (!given.empty()) Write(Text(appId), L"FunParams", given.c_str());
  Put(funParams, Read(Text(appId), L"FunParams"));
  return 0;
}

int __stdcall UpdateAppRepo(const wchar_t* appId, const wchar_t* version, const wchar_t* appPath) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"UpdateAppRepo");
  fakes::Journal({L"UpdateAppRepo", Text(appId), Text(version), Text(appPath)});
  if (!Recorded(Text(appId))) return kNotFound;
  Write(Text(appId), L"Version", version);
  Write(Text(appId), L"AppPath", appPath);
  return 0;
}

int __stdcall DeleteAppRepo(const wchar_t* appId) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"DeleteAppRepo");
  fakes::Journal({L"DeleteAppRepo", Text(appId)});
  if (!Recorded(Text(appId))) return kNotFound;
  Write(Text(appId), nullptr, nullptr);
  Write(Text(appId) + L".ext", nullptr, nullptr);
  return 0;
}

int __stdcall QueryAppRepo(const wchar_t* appId, wchar_t** version, wchar_t** appPath,
                           wchar_t** funParams) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"QueryAppRepo");
  fakes::Journal({L"QueryAppRepo", Text(appId)});
  if (!Recorded(Text(appId))) return kNotFound;
  Put(version, Read(Text(appId), L"Version"));
  Put(appPath, Read(Text(appId), L"AppPath"));
  Put(funParams, Read(Text(appId), L"FunParams"));
  return 0;
}

// The recorded app IDs joined by ";".
int __stdcall GetAppRepoPIDList(wchar_t** pidList) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"GetAppRepoPIDList");
  fakes::Journal({L"GetAppRepoPIDList"});
  std::wstring list;
  for (const std::wstring& s : Names(nullptr)) {
    if (s.size() > 4 && s.compare(s.size() - 4, 4, L".ext") == 0) continue;
    list += (list.empty() ? L"" : L";") + s;
  }
  Put(pidList, list);
  return 0;
}

int __stdcall SetAppRepoExt(const wchar_t* appId, const wchar_t* key, const wchar_t* value) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"SetAppRepoExt");
  fakes::Journal({L"SetAppRepoExt", Text(appId), Text(key), Text(value)});
  Write(Text(appId) + L".ext", key, value);
  return 0;
}

int __stdcall GetAppRepoExt(const wchar_t* appId, const wchar_t* key, wchar_t** value) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"GetAppRepoExt");
  fakes::Journal({L"GetAppRepoExt", Text(appId), Text(key)});
  Put(value, Read(Text(appId) + L".ext", key));
  return 0;
}

int __stdcall GetAppRepoExtA(const wchar_t* appId, int index, wchar_t** key, wchar_t** value) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"GetAppRepoExtA");
  fakes::Journal({L"GetAppRepoExtA", Text(appId), std::to_wstring(index)});
  const auto keys = Names((Text(appId) + L".ext").c_str());
  if (index < 0 || std::size_t(index) >= keys.size()) return kNotFound;
  Put(key, keys[std::size_t(index)]);
  Put(value, Read(Text(appId) + L".ext", keys[std::size_t(index)].c_str()));
  return 0;
}

int __stdcall GetAppRepoExtCount(const wchar_t* appId, std::uint32_t* count) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"GetAppRepoExtCount");
  fakes::Journal({L"GetAppRepoExtCount", Text(appId)});
  if (count) *count = std::uint32_t(Names((Text(appId) + L".ext").c_str()).size());
  return 0;
}

int __stdcall DeleteAppRepoExt(const wchar_t* appId, const wchar_t* key) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"DeleteAppRepoExt");
  fakes::Journal({L"DeleteAppRepoExt", Text(appId), Text(key)});
  Write(Text(appId) + L".ext", key, nullptr);
  return 0;
}

}  // extern "C"
