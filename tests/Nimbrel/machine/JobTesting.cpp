#include "JobTesting.h"

#include "Text/Utf.h"
#include "pluginhost/TestHost.h"

namespace pluginhost {

nlohmann::json JobPage::Received(const std::wstring& function, size_t index) {
  const auto calls = CallsOf(function);
  if (index >= calls.size()) return nullptr;
  return nlohmann::json::parse(text::WideToUtf8(calls[index]), nullptr, false);
}

nlohmann::json JobPage::Await(const std::wstring& function, size_t count) {
  WaitForCalls(function, count);
  return Received(function, count - 1);
}

std::pair<std::wstring, nlohmann::json> TwoValues(const std::wstring& arguments) {
  const size_t comma = arguments.find(L',');
  const std::wstring first = arguments.substr(0, comma);
  std::wstring second = comma == std::wstring::npos ? L"" : arguments.substr(comma + 1);
  if (!second.empty() && second.front() == L'\'')
    return {first, text::WideToUtf8(second.substr(1, second.size() - 2))};
  return {first, nlohmann::json::parse(text::WideToUtf8(second), nullptr, false)};
}

bool AwaitServerGet(const std::wstring& name) {
  return pluginhost::PumpUntil([&] {
    for (const auto& entry : http_test::FileLog(name)) {
      if (entry.value("method", "") == "GET") return true;
    }
    ::Sleep(20);
    return false;
  });
}

}  // namespace pluginhost
