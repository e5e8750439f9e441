#pragma once
// Page calls of the plug-in's methods for the machine tests: through the exports (linked into
// the test) on an I/O thread while this thread works as the main thread, with the arguments
// encoded as the client sends them, and the page functions that the plug-in calls back recorded
// as the script texts the host would run.
#include <windows.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "TestHost.h"

namespace machine_test {

using Args = std::initializer_list<std::pair<const wchar_t*, std::wstring>>;

class PageCalls {
 public:
  // Calls `method` with named arguments (values as the page gives them).
  nimbrel_test::Answer Call(const std::wstring& method, Args args = {});
  // The answer's text (for text, integer, JSON and Boolean answers alike); "" with a failure
  // recorded when the call did not answer OK.
  std::wstring Text(const std::wstring& method, Args args = {});
  bool Bool(const std::wstring& method, Args args = {}) { return Text(method, args) == L"true"; }

  std::vector<std::wstring> Scripts() { return context_->Scripts(); }
  // The argument texts of every call of the page function `function`, in order.
  std::vector<std::wstring> CallsOf(const std::wstring& function);
  // Handles this thread's messages until `function` was called `count` times (15 s at most).
  bool WaitForCalls(const std::wstring& function, size_t count = 1);

 private:
  nimbrel_test::MainThreadHop hop_;
  nimbrel_test::ComRef<nimbrel_test::TestContext> context_ =
      win::MakeComObject<nimbrel_test::TestContext>(&hop_, nullptr);
};

// Files of a folder tree with their bytes ("sub\name" -> content), for comparing trees.
std::vector<std::pair<std::wstring, std::string>> TreeContent(const std::wstring& folder);

}  // namespace machine_test
