#pragma once
// The built-in page functions of a frame (window commands, page data, snapshots, scripts,
// program launches, registered functions, configuration), found by name: one row per name in
// one table, so a new built-in is one handler and one row. Main thread only.
#include <cstdint>
#include <string>

#include "bridge/PageCall.h"
#include "bridge/PageFrame.h"

namespace bridge {

// A built-in call with its page arguments (the call's last two arguments are the reply event's
// name and the caller number).
class BuiltInCall {
 public:
  explicit BuiltInCall(const PageCall& call) : call_(call), pages_(call.PageArgCount()) {}
  const PageCall& Call() const { return call_; }
  std::size_t Pages() const { return pages_; }
  // The page argument at `i`; past the page arguments an empty value.
  const MsgValue& Page(std::size_t i) const {
    return i < pages_ ? call_.args[i] : call_.Arg(call_.args.size());
  }
  std::int32_t CallerNo() const { return call_.CallerNo(); }

 private:
  const PageCall& call_;
  std::size_t pages_;
};

// Runs one built-in for the frame; `reply` gets the answer of a waiting page.
using BuiltInHandler = void (*)(IPageFrame& frame, const BuiltInCall& call, std::string& reply);

// The handler of the built-in named `name` (compared without regard to case), or nullptr when
// the name is none.
BuiltInHandler FindBuiltIn(const std::wstring& name);

}  // namespace bridge
