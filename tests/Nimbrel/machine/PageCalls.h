#pragma once
// Page calls of the plug-in's methods for the machine tests (see MethodsPage), with the answers
// checked and the page functions' calls picked out of the recorded scripts.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "pluginhost/MethodsPage.h"

namespace pluginhost {

class PageCalls : public MethodsPage {
 public:
  // The answer's text (for text, integer, JSON and Boolean answers alike); "" with a failure
  // recorded when the call did not answer OK.
  std::wstring Text(const std::wstring& method, Args args = {});
  bool Bool(const std::wstring& method, Args args = {}) { return Text(method, args) == L"true"; }

  // The argument texts of every call of the page function `function`, in order.
  std::vector<std::wstring> CallsOf(const std::wstring& function);
  // The threads those calls were made on, in the same order.
  std::vector<DWORD> CallThreadsOf(const std::wstring& function);
  // Handles this thread's messages until `function` was called `count` times (15 s at most).
  bool WaitForCalls(const std::wstring& function, size_t count = 1);
  // The JSON value a one-value callback received in its `index`-th call (null when it has not).
  nlohmann::json Received(const std::wstring& function, size_t index = 0);
  // Waits for the `count`-th call of the function and answers its value.
  nlohmann::json Await(const std::wstring& function, size_t count = 1);
};

// Both values of a two-value callback call: the first as its script text, the second parsed
// when it is JSON, else as the quoted text's content.
std::pair<std::wstring, nlohmann::json> TwoValues(const std::wstring& arguments);

// Files of a folder tree with their bytes ("sub\name" -> content), for comparing trees.
std::vector<std::pair<std::wstring, std::string>> TreeContent(const std::wstring& folder);

}  // namespace pluginhost
