#pragma once
// The functions of the page objects and the built-in ones among them (window commands, page
// data, snapshots, scripts, program launches, registered functions, configuration): one row per
// name in one table, from which the render side defines the page objects and the frame finds its
// built-ins, so a new page function is one row (and a handler when the frame answers it).
// The table is read on any thread; the handlers run on the main thread only.
#include <cstddef>
#include <cstdint>
#include <iterator>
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

// The frame's built-ins, one per row of the table below (BuiltInCalls.cpp).
namespace builtin {
void LoadScript(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
void CallScript(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
void RunScript(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
void OpenZqbrowserCall(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
void MoveWindow(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
void Max(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
void Min(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
void Restore(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
void Close(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
void ModalResult(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
void GetControlParams(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
void SetControlParams(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
void Show(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
void ScreenSnapshot(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
void PopBubble(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
void RegisterFunCall(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
void CallRegFunCall(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
void OpenAppCall(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
void QueryInfo(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
void Get(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
void Set(IPageFrame& frame, const BuiltInCall& call, std::string& reply);
}  // namespace builtin

// Every page function, in the order the page objects list theirs.
// name, page objects, waits for the reply, the frame's handler.
inline constexpr PageFunction kPageFunctions[] = {
    {L"CallFun", kOnExternal, false, nullptr},
    {L"SyncCallFun", kOnExternal, true, nullptr},
    {L"LoadScript", kOnExternal, false, &builtin::LoadScript},
    {L"CallScript", kOnExternal, false, &builtin::CallScript},
    {L"RunScript", kOnExternal, true, &builtin::RunScript},
    {L"OpenZqbrowser", kOnExternal, true, &builtin::OpenZqbrowserCall},
    {L"MoveWindow", kOnForm, false, &builtin::MoveWindow},
    {L"Max", kOnForm, false, &builtin::Max},
    {L"Min", kOnForm, false, &builtin::Min},
    {L"Restore", 0, false, &builtin::Restore},
    {L"Close", kOnForm, false, &builtin::Close},
    {L"ModalResult", kOnForm, false, &builtin::ModalResult},
    {L"GetControlParams", kOnQuillon, true, &builtin::GetControlParams},
    {L"SetControlParams", kOnQuillon, true, &builtin::SetControlParams},
    {L"Show", kOnForm | kOnQuillon, false, &builtin::Show},
    {L"ScreenSnapshot", kOnQuillon, true, &builtin::ScreenSnapshot},
    {L"PopBubble", kOnQuillon, false, &builtin::PopBubble},
    {L"RegisterFun", kOnQuillon, true, &builtin::RegisterFunCall},
    {L"CallRegFun", kOnQuillon, false, &builtin::CallRegFunCall},
    {L"OpenApp", kOnQuillon, true, &builtin::OpenAppCall},
    {L"QueryInfo", kOnQuillon, true, &builtin::QueryInfo},
    {L"Get", kOnForm | kOnQuillon, true, &builtin::Get},
    {L"Set", kOnForm | kOnQuillon, true, &builtin::Set},
};

// Whether two page-function names are the same without regard to case (the names are ASCII),
// as the routers and the render side compare them.
constexpr bool SamePageFunctionName(const wchar_t* a, const wchar_t* b) {
  const auto lower = [](wchar_t c) {
    return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c;
  };
  for (;; ++a, ++b) {
    if (lower(*a) != lower(*b)) return false;
    if (*a == 0) return true;
  }
}

// Whether `name` is a page function that the frame answers itself.
constexpr bool IsBuiltInName(const wchar_t* name) {
  for (const PageFunction& f : kPageFunctions) {
    if (f.builtIn && SamePageFunctionName(f.name, name)) return true;
  }
  return false;
}

// A page function's name given twice would leave its second row unreachable: the render side
// would define the first one's function and the frame would find the first one's handler.
constexpr bool PageFunctionNamesDiffer() {
  for (std::size_t i = 0; i < std::size(kPageFunctions); ++i) {
    for (std::size_t j = i + 1; j < std::size(kPageFunctions); ++j) {
      if (SamePageFunctionName(kPageFunctions[i].name, kPageFunctions[j].name)) return false;
    }
  }
  return true;
}
static_assert(PageFunctionNamesDiffer(), "a page function's name is given twice");

// The handler of the built-in named `name` (compared without regard to case), or nullptr when
// the name is none.
BuiltInHandler FindBuiltIn(const std::wstring& name);

}  // namespace bridge
