/*
 * Polls the fixture server's log, pausing 20 ms after each fruitless look; requests other than GET
 * don't end the wait.
 */
#include "JobTesting.h"

#include "Text/Utf.h"
#include "pluginhost/TestHost.h"

namespace pluginhost {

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
