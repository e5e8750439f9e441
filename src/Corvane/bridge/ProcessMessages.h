#pragma once
// The process messages between a page's render process and the browser process, each with both
// of its ends: the render side (render/AppExternal.cpp sends page calls,
// render/RenderProcessHandler.cpp runs "CallJsFunObj") and the browser side (bridge/PageCall.h
// reads page calls, bridge/CallBack.cpp sends "CallJsFunObj") take their layout from here only,
// so that neither end can move an argument the other still reads in its old place. Pure code.
#include <cstddef>

namespace bridge {

// A page call, render process to browser process. The message is named after the page
// function ("SyncCallFun", "Show", ...); its arguments are the page's own (from index 0), then
// the name of the reply block's event ("" for a call that does not wait for its reply), then the
// caller number of the page function the call stored for a call back (0 for none), last.
inline constexpr std::size_t kPageCallTrailingArgs = 2;
constexpr std::size_t PageCallReplyNameIndex(std::size_t pageArgs) { return pageArgs; }
constexpr std::size_t PageCallCallerNoIndex(std::size_t pageArgs) { return pageArgs + 1; }

// A call back of a stored page function, browser process to render process: the function's
// arguments (from index 0), then the caller number it was stored under, last. A one-shot
// callback is dropped after its call; a registered function (RegisterFun) stays.
inline constexpr wchar_t kCallJsFunObj[] = L"CallJsFunObj";
constexpr std::size_t CallJsFunObjCallerNoIndex(std::size_t values) { return values; }

}  // namespace bridge
