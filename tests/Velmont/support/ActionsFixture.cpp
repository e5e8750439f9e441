/*
 * Brings a whole context up in the constructor, then lets tests work it from two sides: Call and
 * Sync push a page call through the router, and WaitForDeliveries reads what the deliver callback
 * recorded. Callback and reader share deliveries_ under lock_, and changed_ wakes the reader after
 * each append.
 */
#include "ActionsFixture.h"

#include <gtest/gtest.h>

#include "Win/Ansi.h"
#include "Win/Handle.h"
#include "actions/CallerContext.h"
#include "framework/Corvane.h"

namespace velmont_test {

ActionsFixture::ActionsFixture() {
  token = folder.InstallAccountModule();
  velmont::actions::NotifyOptions options;
  options.deliver = [this](const std::string& name, const framework::TypedArgs& args) {
    Delivery d{name, {}};
    for (const text::TaggedValue& a : args) d.args.push_back(win::WideToAnsi(a.text));
    std::lock_guard lock(lock_);
    deliveries_.push_back(std::move(d));
    changed_.notify_all();
    return true;
  };
  options.passPauseMs = 0;
  options.retryPauseMs = 0;
  context = std::make_unique<velmont::context::TVeskContext>(folder.Path(), nullptr, options);
  context->SetAppID(L"VelmontTest");
  EXPECT_TRUE(binders::LoadKQAccount(folder / L"KQAccount.dll", L""));
  context->InitAllModules();
  context->Router().StartActionWorker();
}

// The context must go first: its deliver callback captures this, and lock_, changed_ and
// deliveries_ are declared after context, so default destruction would end them before it.
ActionsFixture::~ActionsFixture() { context.reset(); }

int ActionsFixture::Call(const std::string& name, int callerNo, HWND webId,
                         const std::vector<std::string>& args, std::string* syncResult) {
  auto call =
      std::make_unique<velmont::actions::TCallerContext>(PageCall(name, callerNo, webId, args));
  const int result = context->CallActionFun(name, call);
  // The pointer is passed as an lvalue, so the callee can move the call away; the result is copied
  // only while the object is still held here.
  if (syncResult && call) *syncResult = call->FRetValue;
  return result;
}

std::string ActionsFixture::Sync(const std::string& name, const std::vector<std::string>& args) {
  std::string result;
  Call(name, 0, nullptr, args, &result);
  return result;
}

std::vector<Delivery> ActionsFixture::WaitForDeliveries(std::size_t count) {
  std::unique_lock lock(lock_);
  // On a timeout the shorter list is still returned, so callers must check its size before
  // indexing.
  changed_.wait_for(lock, std::chrono::seconds(60), [&] { return deliveries_.size() >= count; });
  return deliveries_;
}

std::string FrameworkDayLogs() {
  std::string all;
  const std::wstring folder = testing_support::ExeDir() + L"Temp\\";
  WIN32_FIND_DATAW data;
  win::UniqueFind find(::FindFirstFileW((folder + L"*.log").c_str(), &data));
  if (!find) return all;
  do {
    all += testing_support::ReadFileBytes(folder + data.cFileName);
  } while (::FindNextFileW(find.get(), &data));
  return all;
}

}  // namespace velmont_test
