// Test double of the update library "ZQSqsj.dll". Every entry point journals its call with its
// texts and the parameter buffer's text as it arrived ("UpgradeOnline|P1|P1=V2.0||<params>"; a
// buffer text longer than kJournalledText bytes is journalled as "<n bytes>"), then does what the
// section of its name in "ZQSqsj.script.ini" beside it says:
//   Do=answer   answer Result (default 0), after writing Reply into the parameter buffer when
//               given, or FillBytes bytes of "x" without a terminator
//   Do=fail     answer Result (default 1)
//   Do=throw    raise a C++ exception
//   Do=fault    write to an address that is no memory (an access violation)
// Built with the shared runtime, as the product's modules are, so that its C++ exception can
// reach the caller's handlers.
#include <windows.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "Binders/ZQSqsjAbi.h"
#include "common/FakeJournal.h"

namespace {

namespace abi = binders::zqsqsj;

constexpr std::size_t kJournalledText = 256;

std::wstring Setting(const wchar_t* entry, const wchar_t* key, const wchar_t* def) {
  wchar_t buf[1024] = {};
  ::GetPrivateProfileStringW(entry, key, def, buf, 1024, fakes::ScriptFile(L".script.ini").c_str());
  return buf;
}

std::wstring BufferText(char** params) {
  if (!params || !*params) return L"<no buffer>";
  const std::size_t n = strnlen(*params, abi::kParamBufferBytes);
  if (n > kJournalledText) return L"<" + std::to_wstring(n) + L" bytes>";
  return fakes::FromAnsi(*params);
}

// What the entry point answers, after its journal line was written.
int Act(const wchar_t* entry, char** params) {
  const std::wstring what = Setting(entry, L"Do", L"answer");
  if (what == L"throw") throw std::runtime_error("the update library's double raises");
  if (what == L"fault") {
    volatile std::uintptr_t nowhere = 16;
    *reinterpret_cast<volatile int*>(nowhere) = 1;
  }
  if (what == L"fail") return std::stoi(Setting(entry, L"Result", L"1"));
  if (params && *params) {
    const std::wstring reply = Setting(entry, L"Reply", L"\x01");
    const int fill = std::stoi(Setting(entry, L"FillBytes", L"0"));
    if (fill > 0) {
      std::memset(*params, 'x', std::min<std::size_t>(std::size_t(fill), abi::kParamBufferBytes));
    } else if (reply != L"\x01") {
      const std::string ansi = fakes::ToAnsi(reply);
      std::memcpy(*params, ansi.c_str(), ansi.size() + 1);
    }
  }
  return std::stoi(Setting(entry, L"Result", L"0"));
}

std::wstring Text(const char* s) { return s ? fakes::FromAnsi(s) : L"<null>"; }

}  // namespace

extern "C" {

int __stdcall InitializeAuthorize(char** params) {
  fakes::Journal({L"InitializeAuthorize", BufferText(params)});
  return Act(L"InitializeAuthorize", params);
}

int __stdcall FinalizaAuthorize() {
  fakes::Journal({L"FinalizaAuthorize"});
  return Act(L"FinalizaAuthorize", nullptr);
}

int __stdcall RegBackgroundUpdate(const char* runningPath, const char* entryNames,
                                  const char* libraryPath, char** params) {
  fakes::Journal({L"RegBackgroundUpdate", Text(runningPath), Text(entryNames), Text(libraryPath),
                  BufferText(params)});
  return Act(L"RegBackgroundUpdate", params);
}

int __stdcall UpgradeOnline(const char* product, const char* productList, const char* entryNames,
                            char** params) {
  fakes::Journal(
      {L"UpgradeOnline", Text(product), Text(productList), Text(entryNames), BufferText(params)});
  return Act(L"UpgradeOnline", params);
}

int __stdcall DecryptFBFile(char* sourceFile, char* destinationFile) {
  fakes::Journal({L"DecryptFBFile", Text(sourceFile), Text(destinationFile)});
  return Act(L"DecryptFBFile", nullptr);
}

int __stdcall Established(char** params) {
  fakes::Journal({L"Established", BufferText(params)});
  return Act(L"Established", params);
}

int __stdcall qovUpgrade(const char* product, const char* productList, char** params) {
  fakes::Journal({L"qovUpgrade", Text(product), Text(productList), BufferText(params)});
  return Act(L"qovUpgrade", params);
}

int __stdcall CheckUpdateInfo(const char* product, const char* productList, char** params,
                              char** updateList) {
  fakes::Journal({L"CheckUpdateInfo", Text(product), Text(productList), BufferText(params),
                  BufferText(updateList)});
  const int result = Act(L"CheckUpdateInfo", params);
  const std::string list = fakes::ToAnsi(Setting(L"CheckUpdateInfo", L"UpdateList", L""));
  if (updateList && *updateList) std::memcpy(*updateList, list.c_str(), list.size() + 1);
  return result;
}

}  // extern "C"
