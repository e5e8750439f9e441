#pragma once
// What the job tests share: page calls against the local HTTP fixture server, and the values the
// page callbacks received.
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "PageCalls.h"
#include "public/base/Http/HttpFixture.h"
#include "support/TestSupport.h"

namespace pluginhost {

// Page calls whose HTTP client goes to the fixture server directly.
class JobPage : public PageCalls {
 public:
  JobPage() { Call(L"HttpConfig", {{L"config", L"{\"accessType\":\"direct\"}"}}); }
};

// Waits (handling messages) until the fixture server has seen a GET of /file/*/<name>.
bool AwaitServerGet(const std::wstring& name);

}  // namespace pluginhost
