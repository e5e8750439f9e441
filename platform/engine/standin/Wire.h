#pragma once
// The byte form of messages between the browser process and a render sub-process: a name and an
// argument list of typed values (null, bool, int, double, string, binary, dictionary, list).
#include <string>
#include <string_view>

#include "engine/CefProcessMessage.h"

namespace standin {

std::string EncodeMessage(const std::wstring& name, CefRefPtr<CefListValue> args);
// False for malformed bytes.
bool DecodeMessage(std::string_view bytes, std::wstring& name, CefRefPtr<CefListValue>& args);
// A process message named `name` whose argument list holds the items of `args`.
CefRefPtr<CefProcessMessage> MessageWithArgs(const CefString& name, CefRefPtr<CefListValue> args);

}  // namespace standin
