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

std::vector<std::wstring> PageCalls::CallsOf(const std::wstring& function) {
  const std::wstring head = L"if (window[\"" + function + L"\"]) " + function + L"(";
  std::vector<std::wstring> calls;
  for (const std::wstring& script : Scripts()) {
    if (script.compare(0, head.size(), head) != 0 || script.size() < head.size() + 2) continue;
    calls.push_back(script.substr(head.size(), script.size() - head.size() - 2));  // ");"
  }
  return calls;
}

bool PageCalls::WaitForCalls(const std::wstring& function, size_t count) {
  return pluginhost::PumpUntil([&] { return CallsOf(function).size() >= count; });
}

namespace {

void Collect(const std::wstring& folder, const std::wstring& prefix,
             std::vector<std::pair<std::wstring, std::string>>& files) {
  win::ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) {
    const std::wstring name = data.cFileName;
    if (win::IsFolderEntry(data)) {
      files.emplace_back(prefix + name + L"\\", std::string());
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
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace pluginhost
