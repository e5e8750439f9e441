/*
 * Turns a page call's argument list into the facts both routers act on, and maps show options and
 * host answers to their stored form. ReadHostCallHead has to run before DescribeHostCall, which
 * copies the name and caller number from its result. No state is kept between calls, and a call
 * with too few arguments gives empty fields, "false" or nullopt instead of an error.
 */
#include "bridge/RouterRules.h"

#include "Text/KvList.h"

namespace bridge {
namespace {

bool Is(std::wstring_view name, const wchar_t* what) { return text::WideEqualsNoCase(name, what); }

// Window options a page may give Show and PopBubble.
constexpr const char* kShowOptionKeys[] = {
    "HideHeadBar",    "OpenMode",         "HideBoard",  "HidePageControl", "HideToolBar", "Fixed",
    "HideWebBoarder", "HideActionButton", "FullScreen", "StayOnTop",       "KeepSession"};

}  // namespace

HostCallHead ReadHostCallHead(const PageCall& call) {
  HostCallHead head;
  if (call.args.size() > 2) {
    head.name = ValueText(call.args[0]);
    head.callerNo = call.CallerNo();
  }
  head.replyName = call.ReplyEventName();
  head.sync = Is(call.name, L"SyncCallFun") && !head.replyName.empty();
  return head;
}

text::CallerDescription DescribeHostCall(const PageCall& call, const HostCallHead& head,
                                         std::int64_t webId) {
  text::CallerDescription desc;
  desc.funName = head.name;
  desc.webId = webId;
  desc.callerNo = head.callerNo;
  // Skips the called name at index 0 and the two trailing arguments: of five arguments, indexes 1
  // and 2 become parameters; three or fewer give none. The sum i + 2 is compared because size - 2
  // would wrap around for a short list.
  for (size_t i = 1; i + 2 < call.args.size(); ++i) desc.params.push_back(ToJsParam(call.args[i]));
  return desc;
}

std::optional<std::string> LoadResultReply(std::wstring_view name, const PageCall& call) {
  if (!Is(name, L"core.loadResult")) return std::nullopt;
  // Four is the least count that leaves a page argument beside the name and the two trailing ones.
  return call.args.size() > 3 ? "true" : "false";
}

std::optional<ControlParamsArgs> ReadControlParams(const PageCall& call) {
  if (call.PageArgCount() < 4) return std::nullopt;
  return ControlParamsArgs{ValueText(call.PageArg(0)), ValueText(call.PageArg(1)),
                           ValueText(call.PageArg(2)), ValueText(call.PageArg(3))};
}

bool AsksNetworkState(const ControlParamsArgs& args) {
  return Is(args.config, L"Quillon") && Is(args.section, L"Net") && Is(args.key, L"State");
}

void ApplyShowOptions(rules::ParamBag& options, const ShowRequest& request,
                      std::string_view ansiOptions) {
  if (request.width > 0) options.SetInt("Width", request.width);
  if (request.height > 0) options.SetInt("Height", request.height);
  // Set before the loop so that a StayOnTop value from the page replaces it.
  options.Set("StayOnTop", "1");
  for (const char* key : kShowOptionKeys) {
    const std::string v = text::GetKvValue(ansiOptions, key);
    if (!v.empty()) options.Set(key, v);
  }
  // Also overwrites an OpenMode already among the default options when the page gives none.
  if (text::GetKvValue(ansiOptions, "OpenMode").empty()) options.SetInt("OpenMode", 3);
  if (request.popBubble) options.Set("AsPopBubble", "1");
}

// The text is compared untrimmed, so " 1" gives nullopt.
std::optional<bool> BooleanAnswer(std::string_view value) {
  if (text::Cp936NameEqualsNoCase(value, "true") || value == "-1" || value == "1") return true;
  if (text::Cp936NameEqualsNoCase(value, "false") || value == "0") return false;
  return std::nullopt;
}

}  // namespace bridge
