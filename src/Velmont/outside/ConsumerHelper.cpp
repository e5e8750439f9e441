#include "outside/ConsumerHelper.h"

#include <memory>
#include <vector>

#include "Binders/KQPNSAbi.h"
#include "logic/MessageFilterRules.h"
#include "Win/Ansi.h"
#include "Win/GuardedCall.h"

namespace velmont::outside {
namespace {

namespace kp = binders::kqpns;

const wchar_t kMissing[] = L"没有找到KQPNSApi.dll";

// A buffer the module writes a text into, passed as the address of the variable that points
// to it; read back terminated at its last character, whatever the module wrote.
class OutText {
 public:
  explicit OutText(std::size_t bytes) : chars_(bytes / sizeof(wchar_t), L'\0') {}
  wchar_t** Slot() {
    pointer_ = chars_.data();
    return &pointer_;
  }
  std::wstring Text() {
    chars_.back() = L'\0';
    return chars_.data();
  }

 private:
  std::vector<wchar_t> chars_;
  wchar_t* pointer_ = nullptr;
};

// Where the module's callback puts the JSON text during a fetch: the fetch's own result, on
// the fetching thread, under the consumer lock. A pointer, not a thread_local string: with this
// toolchain's emulated thread storage a thread's storage is freed before the destructors of its
// thread_local objects run, so a string's destructor freed whatever its freed (and maybe reused)
// storage held when a fetching thread ended, which now and then crashed the process.
thread_local std::wstring* tCallbackJson = nullptr;

void __stdcall TakeJson(const wchar_t* json, const wchar_t*) {
  if (tCallbackJson) *tCallbackJson = json ? json : L"";
}

// Points the callback at `json` for one call.
class CallbackTarget {
 public:
  explicit CallbackTarget(std::wstring& json) {
    json.clear();
    tCallbackJson = &json;
  }
  ~CallbackTarget() { tCallbackJson = nullptr; }
  CallbackTarget(const CallbackTarget&) = delete;
  CallbackTarget& operator=(const CallbackTarget&) = delete;
};

std::wstring MemberText(kp::IKQPNSMessage& message, const wchar_t* name) {
  BSTR value = nullptr;
  if (FAILED(message.GetText(name, &value))) return {};
  std::wstring out = value ? std::wstring(value, ::SysStringLen(value)) : std::wstring();
  if (value) ::SysFreeString(value);
  return out;
}

std::wstring NowText() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  wchar_t text[32];
  swprintf(text, 32, L"%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
           t.wMinute, t.wSecond);
  return text;
}

// MessageFetchFilter: called by the module for each message, on the fetching thread.
std::uint8_t __stdcall MessageFetchFilter(kp::IKQPNSMessage* message) {
  if (!message) return 0;
  try {
    return logic::KeepMessage([&](const wchar_t* name) { return MemberText(*message, name); },
                              NowText())
               ? 1
               : 0;
  } catch (...) {
    return 1;  // a message that cannot be read is not withheld
  }
}

// Runs one operation: -1 with the missing-module text, or -1 with the operation's name and the
// message of an exception.
template <typename F>
int Guard(const TConsumerHelper& helper, const wchar_t* operation, std::wstring& error, F&& body) {
  if (!helper.Loaded()) {
    error = kMissing;
    return TConsumerHelper::kFailed;
  }
  try {
    return body();
  } catch (const std::exception& e) {
    error = std::wstring(L"TConsumerHelper.") + operation + win::AnsiToWide(e.what());
    return TConsumerHelper::kFailed;
  }
}

struct MissingExport : std::runtime_error {
  explicit MissingExport(const char* name) : std::runtime_error(std::string(name) + " not found") {}
};

}  // namespace

TConsumerHelper::TConsumerHelper(const std::wstring& libraryPath)
    : module_(::LoadLibraryW(libraryPath.c_str())) {}

template <typename Fn, typename... Args>
int TConsumerHelper::Call(const char* name, Args... args) {
  auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module_.get(), name)));
  if (!fn) throw MissingExport(name);
  return win::CallOutside(name, [&] { return fn(args...); });
}

int TConsumerHelper::SetCofig(const std::wstring& clientId, const std::wstring& appId,
                              const std::wstring& appSecret, const std::wstring& accountType,
                              const std::wstring& accountName, const std::wstring& token,
                              const std::wstring& mac, const std::wstring& companies,
                              const std::wstring& areaCode, std::wstring& uniRegId,
                              std::wstring& error) {
  ::OutputDebugStringW(L"SetCofig start");
  return Guard(*this, L"SetCofig", error, [&] {
    OutText id(kp::kUniRegIdBufferBytes), err(kp::kErrorBufferBytes);
    const int r =
        Call<kp::SetConfigFn>("SetConfig", clientId.c_str(), appId.c_str(), appSecret.c_str(),
                              accountType.c_str(), accountName.c_str(), token.c_str(), mac.c_str(),
                              companies.c_str(), areaCode.c_str(), 30, 60, id.Slot(), err.Slot());
    uniRegId = id.Text();
    error = err.Text();
    return r;
  });
}

int TConsumerHelper::FetchEx(const std::wstring& uniRegId, const std::wstring& type, int count,
                             std::int64_t& begin, std::int64_t& end, std::wstring& json,
                             std::wstring& error) {
  std::lock_guard lock(lock_);
  return Guard(*this, L"Fetch", error, [&] {
    OutText err(kp::kErrorBufferBytes);
    CallbackTarget target(json);
    const int r = Call<kp::FetchExFn>("FetchEx", uniRegId.c_str(), type.c_str(), count, &TakeJson,
                                      L"", &begin, &end, err.Slot(), &MessageFetchFilter);
    error = err.Text();
    return r;
  });
}

int TConsumerHelper::FetchOffsetEx(const std::wstring& uniRegId, const std::wstring& type,
                                   int count, std::int64_t offset, std::int64_t& end,
                                   std::wstring& json, std::wstring& error) {
  std::lock_guard lock(lock_);
  return Guard(*this, L"FetchOffset", error, [&] {
    OutText err(kp::kErrorBufferBytes);
    CallbackTarget target(json);
    const int r =
        Call<kp::FetchOffsetExFn>("FetchOffsetEx", uniRegId.c_str(), type.c_str(), count, offset,
                                  &TakeJson, L"", &end, err.Slot(), &MessageFetchFilter);
    error = err.Text();
    return r;
  });
}

int TConsumerHelper::HttpRequestFetch(const std::wstring& uniRegId, std::wstring& error) {
  std::lock_guard lock(lock_);
  return Guard(*this, L"HttpRequestFetch", error, [&] {
    OutText err(kp::kErrorBufferBytes);
    const int r = Call<kp::HttpRequestFetchFn>("HttpRequestFetch", uniRegId.c_str(), err.Slot());
    error = err.Text();
    return r;
  });
}

void TConsumerHelper::GetLastNetFetchError(const std::wstring& uniRegId, std::wstring& code,
                                           std::wstring& message) {
  std::lock_guard lock(lock_);
  code.clear();
  Guard(*this, L"GetLastNetFetchError", message, [&] {
    OutText c(kp::kErrorBufferBytes), m(kp::kErrorBufferBytes);
    const int r = Call<kp::GetLastNetFetchErrorFn>("GetLastNetFetchError", uniRegId.c_str(),
                                                   c.Slot(), m.Slot());
    code = c.Text();
    message = m.Text();
    return r;
  });
}

int TConsumerHelper::SendMsgReceipt(const std::wstring& uniRegId, int messageId, int receipt,
                                    std::wstring& error) {
  return Guard(*this, L"SendMsgReceipt", error, [&] {
    OutText err(kp::kErrorBufferBytes);
    const int r = Call<kp::SendMsgReceiptFn>("SendMsgReceipt", uniRegId.c_str(), messageId, receipt,
                                             err.Slot());
    error = err.Text();
    return r;
  });
}

std::wstring DefaultConsumerLibraryPath() {
  wchar_t windows[MAX_PATH] = {};
  const UINT n = ::GetWindowsDirectoryW(windows, MAX_PATH);
  const std::wstring drive = n >= 2 && windows[1] == L':' ? std::wstring(windows, 2) : L"C:";
  return drive + L"\\Tamberk\\KQPNS\\KQPNSApi.dll";
}

namespace {
std::wstring& ConfiguredPath() {
  static std::wstring path;
  return path;
}
}  // namespace

void UseConsumerLibrary(const std::wstring& path) { ConfiguredPath() = path; }

TConsumerHelper& ConsumerHelper() {
  static TConsumerHelper helper(ConfiguredPath().empty() ? DefaultConsumerLibraryPath()
                                                         : ConfiguredPath());
  return helper;
}

}  // namespace velmont::outside
