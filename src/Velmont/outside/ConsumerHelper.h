#pragma once
// TConsumerHelper: the binder of the outside message-consumer module "KQPNSApi.dll"
// (contract: Binders/KQPNSAbi.h), loaded once per process from "\Tamberk\KQPNS\" on the drive
// of the Windows folder; a failed load is not retried. Each operation looks its export up at
// every call. A module that is missing answers -1 with the error "没有找到KQPNSApi.dll"; an
// exception (also a missing export) answers -1 with "TConsumerHelper." + the operation's name +
// the message.
//
// The consumer lock: one process-wide recursive lock that serialises the module's fetches
// between the main thread, the action worker and the notification worker. The fetch-type
// operations take it themselves; the message center holds it across a whole action so that its
// configuration is checked, set and used under it (Lock()).
#include <windows.h>

#include <cstdint>
#include <mutex>
#include <string>

#include "Win/Handle.h"

namespace velmont::outside {

class TConsumerHelper {
 public:
  explicit TConsumerHelper(const std::wstring& libraryPath);

  std::recursive_mutex& Lock() { return lock_; }
  bool Loaded() const { return static_cast<bool>(module_); }

  // The module's answer; the registration ID and the error text out.
  int SetCofig(const std::wstring& clientId, const std::wstring& appId,
               const std::wstring& appSecret, const std::wstring& accountType,
               const std::wstring& accountName, const std::wstring& token, const std::wstring& mac,
               const std::wstring& companies, const std::wstring& areaCode, std::wstring& uniRegId,
               std::wstring& error);
  // Count mode: the JSON array text of the messages the message filter keeps
  // (logic/MessageFilterRules.h); begin and end offsets as the module left them.
  int FetchEx(const std::wstring& uniRegId, const std::wstring& type, int count,
              std::int64_t& begin, std::int64_t& end, std::wstring& json, std::wstring& error);
  // Offset mode.
  int FetchOffsetEx(const std::wstring& uniRegId, const std::wstring& type, int count,
                    std::int64_t offset, std::int64_t& end, std::wstring& json,
                    std::wstring& error);
  int HttpRequestFetch(const std::wstring& uniRegId, std::wstring& error);
  void GetLastNetFetchError(const std::wstring& uniRegId, std::wstring& code,
                            std::wstring& message);
  int SendMsgReceipt(const std::wstring& uniRegId, int messageId, int receipt, std::wstring& error);

  static constexpr int kFailed = -1;

 private:
  // Calls the module's export `name` under the outside-call guard: a fault inside it is logged
  // and raised as win::OutsideCallError, which the operation answers as its error.
  template <typename Fn, typename... Args>
  int Call(const char* name, Args... args);

  win::UniqueModule module_;
  std::recursive_mutex lock_;
};

// The module's place: "<drive of the Windows folder>:\Tamberk\KQPNS\KQPNSApi.dll".
std::wstring DefaultConsumerLibraryPath();
// Where the process's helper loads the module from; only before the first ConsumerHelper()
// (the program leaves the default; tests point it at their own folder).
void UseConsumerLibrary(const std::wstring& path);
// The process's helper, made on first use.
TConsumerHelper& ConsumerHelper();

}  // namespace velmont::outside
