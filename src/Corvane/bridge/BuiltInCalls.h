#pragma once
// The functions of the page objects and the built-in ones among them (window commands, page
// data, snapshots, scripts, program launches, registered functions, configuration): one row per
// name in one table, from which the render side defines the page objects and the frame finds its
// built-ins, so a new page function is one row (and a handler when the frame answers it).
// The table is read on any thread; the handlers run on the main thread only.
#include <cstdint>
#include <span>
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

// The page objects a function sits on.
enum PageObjectBits : unsigned { kOnExternal = 1, kOnForm = 2, kOnQuillon = 4 };

// One function of the page objects: the objects it sits on (none: only its name's process
// message reaches it), whether the page waits for its reply, and the frame's own handler
// (nullptr: the call goes to the host).
struct PageFunction {
  const wchar_t* name;
  unsigned objects;
  bool sync;
  BuiltInHandler builtIn;
};
// Every page function, in the order the page objects list theirs.
std::span<const PageFunction> PageFunctions();

// The handler of the built-in named `name` (compared without regard to case), or nullptr when
// the name is none.
BuiltInHandler FindBuiltIn(const std::wstring& name);

}  // namespace bridge
