/*
 * Decides by message type whether a message is kept, reading its members through the caller's
 * function.
 */
#include "logic/MessageFilterRules.h"

#include "Text/Utf.h"

namespace velmont::logic {

bool KeepMessage(const MessageMember& member, std::wstring_view now) {
  const std::wstring type = member(L"bizType");
  const bool discarded = text::WideEqualsNoCase(member(L"isDiscard"), L"true");
  if (text::WideEqualsNoCase(type, L"000000_ZYTZ")) return !discarded;
  if (text::WideEqualsNoCase(type, L"xctp")) {
    if (discarded) return false;
    const std::wstring expire = member(L"expireTime");
    // Text order equals time order only while both texts use the same zero-padded layout; an equal
    // time is kept.
    return expire.empty() || expire >= now;
  }
  return !text::WideEqualsNoCase(type, L"xms.cancel");
}

}  // namespace velmont::logic
