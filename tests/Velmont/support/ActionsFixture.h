#pragma once
// A main context over a program folder of the test's own, with the account module double bound
// and the business classes registered, as the start-up leaves them. Notifications to pages are
// recorded instead of delivered (no page registers functions in these tests).
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "context/VeskContext.h"
#include "Binders/KQAccountBinder.h"
#include "VelmontFixture.h"

namespace velmont_test {

struct Delivery {
  std::string function;
  std::vector<std::string> args;  // ANSI texts
};

class ActionsFixture {
 public:
  ActionsFixture();
  ~ActionsFixture();

  ProgramFolder folder;
  std::wstring token;  // the scripted user's token
  std::unique_ptr<velmont::context::TVeskContext> context;

  // Runs a page call; the router's answer (0, 1, 2).
  int Call(const std::string& name, int callerNo, HWND webId, const std::vector<std::string>& args,
           std::string* syncResult = nullptr);
  // The result of a synchronous call ("" when it did not run).
  std::string Sync(const std::string& name, const std::vector<std::string>& args = {});
  // Waits (bounded) until `count` deliveries were recorded; a copy of them.
  std::vector<Delivery> WaitForDeliveries(std::size_t count);

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Delivery> deliveries_;
};

// The lines of the framework's day logs beside the tests (any test's lines among them).
std::string FrameworkDayLogs();

}  // namespace velmont_test
