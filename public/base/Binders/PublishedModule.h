#pragma once
// Outside modules that publish their entry table through a global window class (the account
// and web-login modules): the class record's window-procedure field holds the table's address,
// so every module of the process finds the one loaded copy. Main thread.
#include <windows.h>

#include <string>

#include "Win/Handle.h"

namespace binders {

// The table published under the class, as `caller` sees it; nullptr when the class is not
// registered.
void* PublishedTable(const char* className, HINSTANCE caller);
// Loads `file`, which registers the class; the library, or an empty one when the file is missing,
// does not load or registers no class (the failure goes to the debugger output as
// "[<file>]加载失败：<reason>").
win::UniqueModule LoadPublishingModule(const std::wstring& file, const char* className,
                                       HINSTANCE caller);

}  // namespace binders
