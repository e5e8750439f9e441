#pragma once
// The rules of the page-call routers' shared core (bridge/RouterCore.h) that need no window,
// engine, log or configuration file: the routers' name tables, what a page call to the host
// program names, the argument rules of the built-ins both routers answer alike, the window
// options of Show and PopBubble and the host's Boolean answers. Pure code: builds natively too.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Text/TypedParams.h"
#include "Text/Utf.h"
#include "bridge/PageCall.h"
#include "rules/ContextData.h"

namespace bridge {

// One entry of a router's name table.
template <typename Handler>
struct NamedRoute {
  const wchar_t* name;
  Handler handler;
};

// The handler of `name` (any case), or null.
template <typename Handler, size_t N>
const Handler* FindRoute(const NamedRoute<Handler> (&table)[N], const std::wstring& name) {
  for (const NamedRoute<Handler>& route : table)
    if (text::WideEqualsNoCase(name, route.name)) return &route.handler;
  return nullptr;
}

// Runs `f` when the scope ends, on every path: a page that waits for a reply is answered also
// when the host's handler throws.
template <typename F>
class AtScopeEnd {
 public:
  explicit AtScopeEnd(F f) : f_(std::move(f)) {}
  ~AtScopeEnd() { f_(); }
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;

 private:
  F f_;
};

// What a page call to the host program names: the called function and the caller number (both
// only in a call with more than two arguments), the reply event's name, and whether the page
// waits for the answer ("SyncCallFun", any case, with a reply event).
struct HostCallHead {
  std::wstring name;
  std::int32_t callerNo = 0;
  std::wstring replyName;
  bool sync = false;
};
HostCallHead ReadHostCallHead(const PageCall& call);
// The caller description of such a call: its name, the window, its caller number and the
// arguments between the called name and the last two, typed.
text::CallerDescription DescribeHostCall(const PageCall& call, const HostCallHead& head,
                                         std::int64_t webId);

// "core.loadResult" (any case) is answered by the library: "true" with a first page argument,
// else "false". nullopt for any other name.
std::optional<std::string> LoadResultReply(std::wstring_view name, const PageCall& call);

// The page arguments of "GetControlParams" and "SetControlParams": configuration, section, key
// and default (or value). nullopt for fewer than four.
struct ControlParamsArgs {
  std::wstring config, section, key, value;
};
std::optional<ControlParamsArgs> ReadControlParams(const PageCall& call);
// "Quillon", "Net", "State" (any case) asks for the network state, not a stored value.
bool AsksNetworkState(const ControlParamsArgs& args);

// Sets on the default window options what a page's Show or PopBubble asks for: its size (when
// above 0), "StayOnTop" "1", the window keys its options name (`ansiOptions`: the request's
// KvList in ANSI; other keys are ignored), "OpenMode" 3 unless they name one, "AsPopBubble".
void ApplyShowOptions(rules::ParamBag& options, const ShowRequest& request,
                      std::string_view ansiOptions);

// A Boolean answer of the host: "true" (any case), "1" or "-1" is true; "false" (any case) or
// "0" false; nullopt for anything else.
std::optional<bool> BooleanAnswer(std::string_view value);

}  // namespace bridge
