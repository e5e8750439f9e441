// Test double of the sibling product's information library "KwbQovInfo.dll": "GetKwbInfo" fills
// the record from "KwbQovInfo.script.ini" beside the module ([Qov] inserted=0|1, KFQPF=,
// CDROMPF=, QovCPBM=, VerType=<n>) and answers "inserted". Every call is journalled; named in
// "KwbQovInfo.faults.txt" it faults (common/Fault.h).
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Binders/KwbAbi.h"
#include "common/Fault.h"
#include "common/FakeJournal.h"

namespace {

std::string Script(const wchar_t* key) {
  wchar_t value[256] = {};
  ::GetPrivateProfileStringW(L"Qov", key, L"", value, 256,
                             fakes::ScriptFile(L".script.ini").c_str());
  return fakes::ToAnsi(value);
}

template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::memcpy(field, text.data(), std::min(N, text.size()));
}

}  // namespace

extern "C" unsigned char __stdcall GetKwbInfo(binders::kwb::QovInfoRecord* record) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"GetKwbInfo");
  fakes::Journal({L"GetKwbInfo"});
  if (!record) return 0;
  std::memset(record, 0, sizeof(*record));
  Put(record->kfqpf, Script(L"KFQPF"));
  Put(record->cdrompf, Script(L"CDROMPF"));
  Put(record->qovCpbm, Script(L"QovCPBM"));
  record->versionType = std::uint8_t(std::atoi(Script(L"VerType").c_str()));
  return Script(L"inserted") == "1" ? 1 : 0;
}
