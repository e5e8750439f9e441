/*
 * Turns the scripts run in the page into values a test can check, and a folder tree into a
 * comparable list. CallsOf picks the calls of one function out of the recorded scripts;
 * WaitForCalls pumps messages until there are enough of them, and Received parses one. Each look
 * starts at the beginning of the record, so counts and indexes cover all calls so far, not just
 * new ones.
 */
#include "PageCalls.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Text/Utf.h"
#include "Win/FolderEntries.h"
#include "support/TestSupport.h"

namespace pluginhost {

std::wstring PageCalls::Text(const std::wstring& method, Args args) {
  const pluginhost::Answer answer = Call(method, args);
  EXPECT_EQ(answer.status, 200) << text::WideToUtf8(method + L": " + answer.statusText);
  return text::Utf8ToWide(answer.body);
}

namespace {

// Whether the script calls the page function; its argument text then.
bool CallOf(const std::wstring& script, const std::wstring& function, std::wstring* arguments) {
  const std::wstring head = L"if (window[\"" + function + L"\"]) " + function + L"(";
  // At least two characters must follow the head, or the length computed below would wrap around.
  if (script.compare(0, head.size(), head) != 0 || script.size() < head.size() + 2) return false;
  *arguments = script.substr(head.size(), script.size() - head.size() - 2);  // ");"
  return true;
}

}  // namespace

std::vector<std::wstring> PageCalls::CallsOf(const std::wstring& function) {
  std::vector<std::wstring> calls;
  std::wstring arguments;
  for (const std::wstring& script : Scripts()) {
    if (CallOf(script, function, &arguments)) calls.push_back(arguments);
  }
  return calls;
}

std::vector<DWORD> PageCalls::CallThreadsOf(const std::wstring& function) {
  const std::vector<std::wstring> scripts = Scripts();
  const std::vector<DWORD> threads = ScriptThreads();
  std::vector<DWORD> calls;
  std::wstring arguments;
  // The two lists are fetched one after the other and may differ in length, so the shorter one
  // ends the loop.
  for (size_t i = 0; i < scripts.size() && i < threads.size(); ++i) {
    if (CallOf(scripts[i], function, &arguments)) calls.push_back(threads[i]);
  }
  return calls;
}

bool PageCalls::WaitForCalls(const std::wstring& function, size_t count) {
  return pluginhost::PumpUntil([&] { return CallsOf(function).size() >= count; });
}

nlohmann::json PageCalls::Received(const std::wstring& function, size_t index) {
  const auto calls = CallsOf(function);
  if (index >= calls.size()) return nullptr;
  return nlohmann::json::parse(text::WideToUtf8(calls[index]), nullptr, false);
}

nlohmann::json PageCalls::Await(const std::wstring& function, size_t count) {
  // A timeout is not reported here; it shows as the null that Received gives for a call that never
  // came.
  WaitForCalls(function, count);
  return Received(function, count - 1);
}

std::pair<std::wstring, nlohmann::json> TwoValues(const std::wstring& arguments) {
  // Only the first comma splits, so the second value may contain commas but the first may not.
  const size_t comma = arguments.find(L',');
  const std::wstring first = arguments.substr(0, comma);
  std::wstring second = comma == std::wstring::npos ? L"" : arguments.substr(comma + 1);
  // Text in single quotes is taken as it stands, without unescaping; anything else is parsed as
  // JSON.
  if (!second.empty() && second.front() == L'\'')
    return {first, text::WideToUtf8(second.substr(1, second.size() - 2))};
  return {first, nlohmann::json::parse(text::WideToUtf8(second), nullptr, false)};
}

namespace {

void Collect(const std::wstring& folder, const std::wstring& prefix,
             std::vector<std::pair<std::wstring, std::string>>& files) {
  win::ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) {
    const std::wstring name = data.cFileName;
    if (win::IsFolderEntry(data)) {
      files.emplace_back(prefix + name + L"\\", std::string());
      // A linked folder is listed but not entered, so a link back to a parent cannot recurse
      // forever.
      if (!win::IsLinkEntry(data)) Collect(folder + L"\\" + name, prefix + name + L"\\", files);
    } else {
      files.emplace_back(prefix + name, testing_support::ReadFileBytes(folder + L"\\" + name));
    }
  });
}

}  // namespace

std::vector<std::pair<std::wstring, std::string>> TreeContent(const std::wstring& folder) {
  std::vector<std::pair<std::wstring, std::string>> files;
  Collect(folder, L"", files);
  // The system promises no order of entries; sorting lets two listings be compared with ==.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace pluginhost
