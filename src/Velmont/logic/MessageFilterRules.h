#pragma once
// Which message-center messages reach pages. Pure code.
#include <functional>
#include <string>
#include <string_view>

namespace velmont::logic {

// Reads a member of the message as text by its name ("" when missing).
using MessageMember = std::function<std::wstring(const wchar_t* name)>;

// By "bizType" (without regard to case): "000000_ZYTZ" is kept unless "isDiscard" is "true";
// "xctp" is dropped when "isDiscard" is "true", else kept when "expireTime" is empty or not
// earlier than `now` ("YYYY-MM-DD hh:mm:ss", compared as text); "xms.cancel" is dropped; any
// other type is kept.
bool KeepMessage(const MessageMember& member, std::wstring_view now);

}  // namespace velmont::logic
