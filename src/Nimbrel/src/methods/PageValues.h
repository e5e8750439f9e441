#pragma once
// Values that native code hands to page functions through IWebContext::Call. A text goes into
// the page as script only when it is a JSON text, and then as the JSON writer's own rendering of
// what was parsed, so that no text from outside (a server's answer, a file, another process) can
// run as script in the page; any other text goes as a quoted string.
#include <optional>
#include <string>
#include <vector>

#include "plugin/WebApi.h"

namespace nimbrel::methods {

// "", "null" and "undefined" name no page function.
bool NamesNoFunction(const std::wstring& name);

// The JSON text re-written from its parsed value when `text` is one strict JSON value (RFC 8259);
// nothing otherwise.
std::optional<std::wstring> CheckedJson(const std::wstring& text);

struct PageArg {
  enum Kind { Script, Text, Boolean } kind;
  std::wstring text;
  bool boolean = false;
};
inline PageArg ScriptArg(const std::wstring& script) { return {PageArg::Script, script}; }
// A JSON text as a checked script; anything else as a quoted text.
PageArg JsonOrText(const std::wstring& text);

// Calls the page function (when the page defines it) in the frame of `context`.
void CallPageFunction(IWebContext* context, const std::wstring& function,
                      const std::vector<PageArg>& args);

}  // namespace nimbrel::methods
