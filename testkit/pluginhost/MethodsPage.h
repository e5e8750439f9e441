#pragma once
// The plug-in's page methods linked into a test or benchmark program and called through its
// exports: each request on an I/O thread while this thread works as the main thread, with the
// arguments encoded as the client sends them; the page functions that the plug-in calls back are
// recorded as the script texts the host would run.
#include <windows.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "TestHost.h"

namespace pluginhost {

using Args = std::initializer_list<std::pair<const wchar_t*, std::wstring>>;

class MethodsPage {
 public:
  // Calls `method` with named arguments (values as the page gives them).
  pluginhost::Answer Call(const std::wstring& method, Args args = {});
  std::vector<std::wstring> Scripts() { return context_->Scripts(); }
  std::vector<DWORD> ScriptThreads() { return context_->ScriptThreads(); }
  // The thread the page's calls are handled on (the plug-in's main thread).
  DWORD MainThreadId() const { return hop_.ThreadId(); }

 private:
  pluginhost::MainThreadHop hop_;
  pluginhost::ComRef<pluginhost::TestContext> context_ =
      win::MakeComObject<pluginhost::TestContext>(&hop_, nullptr);
};

}  // namespace pluginhost
