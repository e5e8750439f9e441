#pragma once
// RAII owner of WinHTTP handles (sessions, connections, requests).
#include <windows.h>
#include <winhttp.h>

#include "Win/Handle.h"

namespace http {

struct InternetHandleTraits {
  using Type = HINTERNET;
  static HINTERNET Invalid() { return nullptr; }
  static void Close(HINTERNET h) { ::WinHttpCloseHandle(h); }
};
using UniqueInternet = win::UniqueResource<InternetHandleTraits>;

}  // namespace http
