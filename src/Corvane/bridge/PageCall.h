#pragma once
// A page call as the browser side routes it: the process message's name and its arguments,
// copied out of the engine's message with their types, in the layout of bridge/ProcessMessages.h
// (the page's arguments, the reply event name, the caller number). Pure code: builds natively
// too.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "Text/TypedParams.h"
#include "bridge/ProcessMessages.h"

namespace bridge {

// A binary, dictionary or list value of the engine: routed as an empty text.
struct OtherValue {
  bool operator==(const OtherValue&) const { return true; }
};
// null (an unset index), Boolean, integer, floating point, text, other.
using MsgValue = std::variant<std::monostate, bool, std::int32_t, double, std::wstring, OtherValue>;

struct PageCall {
  std::wstring name;
  std::vector<MsgValue> args;

  // The page's own arguments: every argument but the reply event name and the caller number.
  size_t PageArgCount() const {
    return args.size() >= kPageCallTrailingArgs ? args.size() - kPageCallTrailingArgs : 0;
  }
  // Argument `i` when it exists, else null.
  const MsgValue& Arg(size_t i) const;
  // Page argument `i` when the page gave it, else null (never the reply name or caller number).
  const MsgValue& PageArg(size_t i) const;
  // The reply event name ("" for an asynchronous call) and the caller number (0 for none).
  std::wstring ReplyEventName() const;
  std::int32_t CallerNo() const;
};

// A text, or an integer, number or Boolean spelled out ("True"/"False"); "" otherwise.
std::wstring ValueText(const MsgValue& v);
// An integer, a whole number, or a text holding an integer; `def` otherwise.
std::int32_t ValueInt(const MsgValue& v, std::int32_t def);
// A Boolean, a number other than 0, or a text "true"/"1" (any case); `def` when null.
bool ValueBool(const MsgValue& v, bool def);
// As a typed value of the caller description: Boolean, integer, double or (any other) text.
text::JsParam ToJsParam(const MsgValue& v);

// The arguments of "CallJsFunObj" made from a result text: a typed list's pairs (a value of an
// unknown type leaves its index null), nothing when its two arrays do not match, and the whole
// text as one string when it is no typed list (not JSON, or JSON without either key).
std::vector<MsgValue> CallJsParamArgs(const std::wstring& text);

// The layout of the page arguments of Show and PopBubble.
struct ShowRequest {
  bool popBubble = false;
  bool modal = false;
  std::int32_t callerNo = 0;
  std::wstring url;
  bool useIE = false;
  std::int32_t width = 0, height = 0;
  bool hasTitle = false;
  std::wstring title;
  std::wstring options;  // KvList of window options
  std::wstring windowName;
  std::wstring windowData;
  std::int32_t autoCloseMs = 0;
};
// Reads a Show or PopBubble call. A call with fewer arguments than a layout names leaves the
// missing ones at their defaults.
ShowRequest ReadShowRequest(const PageCall& call, bool popBubble);

}  // namespace bridge
