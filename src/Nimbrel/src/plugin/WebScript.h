#pragma once
// A piece of script handed to the host as an argument of IWebContext::Call: the host inserts its
// text into the call unquoted.
#include "WebApi.h"

namespace nimbrel::plugin {

ComRef<IWebScript> MakeWebScript(const std::wstring& text);

}  // namespace nimbrel::plugin
