#pragma once
// The page functions a render process keeps for calls back from the browser process: one-shot
// callbacks of asynchronous page calls and the functions pages register by name, each under
// its caller number. Render thread only, except NextCallerNo (any thread).
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "engine/CefV8.h"

namespace render {

struct TJsCallerContext {
  std::int32_t CallerNo = 0;
  CefRefPtr<CefV8Value> CallerObj;  // the object the page called the function on
  CefRefPtr<CefV8Context> context;  // where the function runs
  CefRefPtr<CefV8Value> funObj;     // the function
  bool bIsRegFun = false;           // kept after a call (RegisterFun)
};

class TCallerContextList {
 public:
  static TCallerContextList& Get();

  // The next caller number: the counter's next value, restarting at 1 after it would turn 0
  // or negative, skipping numbers still in the list. Any thread.
  std::int32_t NextCallerNo();
  void Store(TJsCallerContext entry);
  std::optional<TJsCallerContext> Find(std::int32_t callerNo) const;
  void Remove(std::int32_t callerNo);
  // Drops the entries of one script context (its page went away); those of other pages stay.
  void DropContext(const CefRefPtr<CefV8Context>& context);
  size_t Count() const;

 private:
  bool Contains(std::int32_t callerNo) const;

  std::map<std::int32_t, TJsCallerContext> entries_;
  mutable std::mutex m_;  // NextCallerNo reads the keys from any thread
  std::int32_t counter_ = 0;
};

}  // namespace render
