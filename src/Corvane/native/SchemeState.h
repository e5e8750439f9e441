#pragma once
// Process-wide state of the `native` scheme: the library folder (the host "public"), the
// root-path provider, the message-pump routine, the common session and the per-browser counts
// of requests being served. Any thread unless said otherwise.
#include <functional>
#include <string>

#include "engine/CefBrowser.h"
#include "native/WebStringMap.h"

namespace native {

// The framework library's own folder with a trailing backslash.
std::wstring LibraryFolder();

// The folder against which relative paths of a browser resolve (with a trailing backslash).
// An empty answer of the provider (a window the process opened for itself) means the library
// folder, never the working directory.
using RootPathProvider = std::function<std::wstring(CefRefPtr<CefBrowser>)>;
void SetRootPathProvider(RootPathProvider provider);  // start-up, main thread
std::wstring RootPathOf(CefRefPtr<CefBrowser> browser);

// One pass of the application's message processing (IWebContext::ProcessMessage).
void SetMessagePump(std::function<void()> pump);  // start-up, main thread
void PumpMessages();

// The one session shared by all plug-ins; made by the first request of the process.
ComPtr<TWebSession> CommonSession();

// Counts of `native` requests being served, per browser identifier (under one lock).
void IncRequestRec(int browserId);
void DecRequestRec(int browserId);
bool IsBrowserRequesting(int browserId);
int RequestingBrowserCount();

}  // namespace native
