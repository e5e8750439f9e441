// Test double of the sibling product's application API library (built under several versions,
// copied by the tests as "KWBAppAPI.dll" or "KWBAppSafeguard.dll"). Every call is written to the
// journal. Answers are scripted by "<file name>.script.ini" beside the module:
//   [KWB] version=V6.1.3          the KvList item "version" of GetKWBVersion
//         taxpayerfile=C:\...      the KvList item "taxpayerfile" of KWBGetTaxpayer
//         fill=1                   fill the caller's buffer to its end, without a terminator
#include <windows.h>

#include <cstring>
#include <string>

#include "Binders/KwbAbi.h"
#include "common/FakeJournal.h"

namespace {

namespace kwb = binders::kwb;

std::string Script(const wchar_t* key) {
  wchar_t value[1024] = {};
  ::GetPrivateProfileStringW(L"KWB", key, L"", value, 1024,
                             fakes::ScriptFile(L".script.ini").c_str());
  return fakes::ToAnsi(value);
}

// Writes the KvList into a caller buffer of the documented size.
void Answer(char* buffer, const std::string& list) {
  if (!buffer) return;
  if (Script(L"fill") == "1") {
    std::memset(buffer, 'x', kwb::kQueryBufferBytes);
    std::memcpy(buffer, list.data(), std::min(list.size(), kwb::kQueryBufferBytes));
    return;
  }
  const std::size_t n = std::min(list.size(), kwb::kQueryBufferBytes - 1);
  std::memcpy(buffer, list.data(), n);
  buffer[n] = '\0';
}

}  // namespace

extern "C" {

int __stdcall GetKWBVersion(char** buffer) {
  fakes::Journal({L"GetKWBVersion"});
  const std::string version = Script(L"version");
  if (version.empty()) return 1;
  Answer(buffer ? *buffer : nullptr, "version=" + version + ";");
  return 0;
}

int __stdcall KWBGetTaxpayer(char* buffer) {
  fakes::Journal({L"KWBGetTaxpayer"});
  Answer(buffer, "taxpayerfile=" + Script(L"taxpayerfile") + ";");
  return 0;
}

int __stdcall KWBInsertUpdateEvent() {
  fakes::Journal({L"KWBInsertUpdateEvent"});
  return 0;
}

int __stdcall KWBIsInsert() {
  fakes::Journal({L"KWBIsInsert"});
  return 1;
}

}  // extern "C"
