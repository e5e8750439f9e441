#pragma once
// ExecuteTamberkAction: what a browser frame does with a URL of the "tamberk" scheme that is
// about to be navigated. A handled command cancels the navigation. Main thread.
#include <string>

#include "bridge/PageFrame.h"

namespace bridge {

// True when the URL was a command this handler took.
bool ExecuteTamberkAction(IPageFrame& frame, const std::wstring& url);

// The commands "tamberk://OpeURL" (opens the URL it names) and "tamberk://OpenApp" (starts the
// program it names), which the web-core forms run alike.
void RunOpeUrl(const std::wstring& url);
void RunOpenApp(const std::wstring& url);

// Resolves the library a "tamberk://DLL/" URL names: below the program folder, else below its
// parent. Empty for a name that is not relative, whose full path leaves that folder, or that
// exists in neither.
std::wstring ResolvePageLibrary(const std::wstring& programFolder, const std::wstring& item);

// "AppComs\Main\UserConfig.ini" below the parent of the library folder.
std::wstring UserConfigIniPath();

}  // namespace bridge
