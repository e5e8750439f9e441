// Test double of the outside message-consumer module "KQPNSApi.dll" (contract:
// Binders/KQPNSAbi.h). Every call is written to the journal (FakeJournal.h). Messages and
// answers are scripted by "KQPNSApi.script.json" beside the module:
//   {"messages": {"<type>": [ {<message>}, ... ]},   the messages of each type
//    "lastError": {"code": "...", "message": "..."},   what GetLastNetFetchError answers
//    "fetchError": "...",                              written into the error buffer of fetches
//    "setConfigResult": 0}
// A fetch offers each message of the type to the caller's filter and hands the kept ones, at
// most `count`, to the callback as a JSON array; the end offset becomes begin + the number
// handed. Texts go into the caller's buffers of the documented sizes; one that does not fit
// fills the buffer without a terminator, as a careless module would.
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Binders/KQPNSAbi.h"
#include "common/FakeJournal.h"
#include "common/Fault.h"

namespace {

namespace kp = binders::kqpns;
using json = nlohmann::json;

std::string Utf8(const std::wstring& w) { return fakes::Utf8(w); }
std::wstring Wide(const std::string& s) { return fakes::FromUtf8(s); }

std::wstring Text(const wchar_t* p) { return p ? p : L""; }

json Script() {
  const std::wstring path = fakes::ScriptFile(L".script.json");
  HANDLE f = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return json::object();
  std::string bytes;
  char buf[4096];
  DWORD n = 0;
  while (::ReadFile(f, buf, sizeof buf, &n, nullptr) && n > 0) bytes.append(buf, n);
  ::CloseHandle(f);
  json j = json::parse(bytes, nullptr, false);
  return j.is_object() ? j : json::object();
}

std::wstring ScriptText(const json& script, const char* key) {
  return script.contains(key) && script[key].is_string() ? Wide(script[key].get<std::string>())
                                                         : L"";
}

// Writes into a buffer of `bytes` bytes behind the caller's variable.
void Put(wchar_t** out, std::size_t bytes, const std::wstring& text) {
  if (!out || !*out) return;
  const std::size_t capacity = bytes / sizeof(wchar_t);
  const std::size_t n = text.size() < capacity ? text.size() : capacity;
  std::memcpy(*out, text.data(), n * sizeof(wchar_t));
  if (n < capacity) (*out)[n] = L'\0';
}

class Message final : public kp::IKQPNSMessage {
 public:
  explicit Message(const json& object) : object_(object) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // lives on the fetch's stack
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetText(const wchar_t* name, BSTR* value) override {
    if (!value) return E_POINTER;
    const std::string key = Utf8(Text(name));
    std::wstring text;
    if (object_.contains(key)) {
      const json& v = object_[key];
      text = v.is_string() ? Wide(v.get<std::string>()) : Wide(v.dump());
    }
    *value = ::SysAllocStringLen(text.data(), UINT(text.size()));
    return S_OK;
  }

 private:
  const json& object_;
};

// The kept messages of the type from `begin` on, at most `count`.
std::wstring Fetch(const std::wstring& type, int count, std::int64_t begin,
                   kp::MessageFilter filter, std::int64_t& handed) {
  const json script = Script();
  json kept = json::array();
  const json* list = nullptr;
  if (script.contains("messages") && script["messages"].contains(Utf8(type))) {
    list = &script["messages"][Utf8(type)];
  }
  handed = 0;
  if (list && list->is_array()) {
    for (std::size_t i = std::size_t(begin < 0 ? 0 : begin); i < list->size(); ++i) {
      if (int(kept.size()) >= count) break;
      Message message((*list)[i]);
      if (!filter || filter(&message)) kept.push_back((*list)[i]);
      ++handed;
    }
  }
  return Wide(kept.dump());
}

std::atomic<int> gRegistrations{0};

}  // namespace

extern "C" {

int __stdcall SetConfig(const wchar_t* clientId, const wchar_t* appId, const wchar_t* secret,
                        const wchar_t* accountType, const wchar_t* accountName,
                        const wchar_t* token, const wchar_t* mac, const wchar_t* companies,
                        const wchar_t* areaCode, int a, int b, wchar_t** uniRegId,
                        wchar_t** error) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"SetConfig");
  fakes::Journal({L"SetConfig", Text(clientId), Text(appId), Text(secret), Text(accountType),
                  Text(accountName), Text(token), Text(mac), Text(companies), Text(areaCode),
                  std::to_wstring(a), std::to_wstring(b)});
  Put(uniRegId, kp::kUniRegIdBufferBytes, L"REG-" + std::to_wstring(++gRegistrations));
  Put(error, kp::kErrorBufferBytes, L"");
  const json script = Script();
  return script.contains("setConfigResult") ? script["setConfigResult"].get<int>() : 0;
}

int __stdcall FetchEx(const wchar_t* uniRegId, const wchar_t* type, int count,
                      kp::JsonCallback callback, const wchar_t* empty, std::int64_t* begin,
                      std::int64_t* end, wchar_t** error, kp::MessageFilter filter) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"FetchEx");
  const std::int64_t from = begin ? *begin : 0;
  fakes::Journal(
      {L"FetchEx", Text(uniRegId), Text(type), std::to_wstring(count), std::to_wstring(from)});
  std::int64_t handed = 0;
  const std::wstring result = Fetch(Text(type), count, from, filter, handed);
  if (end) *end = from + handed;
  Put(error, kp::kErrorBufferBytes, ScriptText(Script(), "fetchError"));
  if (callback) callback(result.c_str(), empty);
  return 0;
}

int __stdcall FetchOffsetEx(const wchar_t* uniRegId, const wchar_t* type, int count,
                            std::int64_t offset, kp::JsonCallback callback, const wchar_t* empty,
                            std::int64_t* end, wchar_t** error, kp::MessageFilter filter) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"FetchOffsetEx");
  fakes::Journal({L"FetchOffsetEx", Text(uniRegId), Text(type), std::to_wstring(count),
                  std::to_wstring(offset)});
  std::int64_t handed = 0;
  const std::wstring result = Fetch(Text(type), count, offset, filter, handed);
  if (end) *end = offset + handed;
  Put(error, kp::kErrorBufferBytes, ScriptText(Script(), "fetchError"));
  if (callback) callback(result.c_str(), empty);
  return 0;
}

int __stdcall HttpRequestFetch(const wchar_t* uniRegId, wchar_t** error) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"HttpRequestFetch");
  fakes::Journal({L"HttpRequestFetch", Text(uniRegId)});
  Put(error, kp::kErrorBufferBytes, L"");
  return 0;
}

int __stdcall GetLastNetFetchError(const wchar_t* uniRegId, wchar_t** code, wchar_t** message) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"GetLastNetFetchError");
  fakes::Journal({L"GetLastNetFetchError", Text(uniRegId)});
  const json script = Script();
  const json last = script.contains("lastError") ? script["lastError"] : json::object();
  Put(code, kp::kErrorBufferBytes, ScriptText(last, "code"));
  Put(message, kp::kErrorBufferBytes, ScriptText(last, "message"));
  return 0;
}

int __stdcall SendMsgReceipt(const wchar_t* uniRegId, int messageId, int receipt, wchar_t** error) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"SendMsgReceipt");
  fakes::Journal(
      {L"SendMsgReceipt", Text(uniRegId), std::to_wstring(messageId), std::to_wstring(receipt)});
  Put(error, kp::kErrorBufferBytes, L"");
  return 0;
}

}  // extern "C"
