#pragma once
// The settings of one client, copied as a whole so a request works on a consistent snapshot
// while another thread may change the client.
#include <cstdint>
#include <string>

#include "Http/HttpClientIntf.h"

namespace http {

struct HttpSettings {
  std::wstring agent;
  THttpAccessType accessType = THttpAccessType::hatUseIEConfig;
  uint32_t timeOut = 60000;        // resolve, send, receive; 0 keeps the system's
  uint32_t connectTimeOut = 5000;  // used only when timeOut is not 0
  std::wstring proxy;
  std::wstring proxyUser;
  std::wstring proxyPassword;
  int64_t maxDownloadSize = 2097152000;
  uint32_t downloadBufferSize = 131072;
  uint32_t downloadRequestTimes = 2;
  bool resumeBrokenTransfer = false;
};

}  // namespace http
