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
  // The JSON value a one-value callback received in its `index`-th call (null when it has not).
  nlohmann::json Received(const std::wstring& function, size_t index = 0);
  // Waits for the `count`-th call of the function and answers its value.
  nlohmann::json Await(const std::wstring& function, size_t count = 1);
};

// Both values of a two-value callback call: the first as its script text, the second parsed
// when it is JSON, else as the quoted text's content.
std::pair<std::wstring, nlohmann::json> TwoValues(const std::wstring& arguments);

// Waits (handling messages) until the fixture server has seen a GET of /file/*/<name>.
bool AwaitServerGet(const std::wstring& name);

}  // namespace pluginhost
