#pragma once
// Small text rules of the frame object: URL protocols, offline-cache hosts, configuration
// references and the names built from the frame code. Pure code.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rules {

// The first five characters equal "https" without regard to case.
bool IsHttpsProtocol(std::wstring_view url);
// The URL with a leading "https" turned into "http" (other URLs unchanged).
std::wstring HttpsToHttp(std::wstring_view url);
// The URL without a leading "http://" or "https://" (any case).
std::wstring StripHttpProtocol(std::wstring_view url);

// Offline-cache hosts: buffer folder name -> host prefix (URL without protocol).
using HostList = std::vector<std::pair<std::wstring, std::wstring>>;
// Whether a host prefix begins a URL without its protocol (without regard to case), ending
// where the URL ends or at "/", "?", "#" or a port (":" and digits up to one of those or the
// end) after it. A URL whose authority carries user-info ("name@host") matches no prefix.
bool HostPrefixMatches(std::wstring_view bareUrl, std::wstring_view prefix);
// The first folder whose host prefix begins the URL (protocol stripped); "" and no host when
// none.
std::wstring FindBufferDir(const HostList& hosts, std::wstring_view url, std::wstring* host);

// A reference "configuration,section,key": split at the delimiter and at blanks, pieces may be
// double-quoted ("" inside quotes is one quote); pieces are trimmed and empty ones dropped.
std::vector<std::wstring> SplitReference(std::wstring_view reference, wchar_t delimiter);

// The frame code as it may appear in a file name: path and device characters removed.
std::wstring FrameCodeForFileName(std::wstring_view frameCode);
// "ZQBrowser_<frame code>.cfg": where a running instance records its window handle.
std::wstring RunningInstanceFileName(std::wstring_view frameCode);
// The class-room mutex: program path with "\" written "//", "_", the mutex part, the frame
// code. A backslash would make the name a namespace path, so none is left in it.
std::wstring ClassRoomMutexName(std::wstring_view programPath, std::wstring_view mutexPart,
                                std::wstring_view frameCode);

}  // namespace rules
