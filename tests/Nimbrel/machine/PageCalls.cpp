#include "PageCalls.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"
#include "methods/WebMethods.h"
#include "plugin/PluginLifetime.h"
#include "Text/Utf.h"
#include "Win/Handle.h"

extern "C" {
WebBool STDMETHODCALLTYPE NativeLoadResource(IWebContext*, IWebRequest*, IWebResponse*, WebBool*);
WebBool STDMETHODCALLTYPE NativeResourceRequire(IWebContext*, IWebRequest*, IWebResponse*);
}

// The classes of the plug-in as the library registers them.
namespace nimbrel::plugin {
void RegisterModuleClasses() { methods::RegisterWebMethods(); }
}  // namespace nimbrel::plugin

namespace machine_test {

nimbrel_test::Answer PageCalls::Call(const std::wstring& method, Args args) {
  std::vector<std::pair<std::wstring, std::wstring>> headers;
  for (const auto& [name, value] : args)
    headers.emplace_back(name, nimbrel_test::ClientEncoded(value));
  return nimbrel_test::Serve({&NativeLoadResource, &NativeResourceRequire}, context_.Get(), method,
                             L"methods", std::move(headers));
}

std::wstring PageCalls::Text(const std::wstring& method, Args args) {
  const nimbrel_test::Answer answer = Call(method, args);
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
  return nimbrel_test::PumpUntil([&] { return CallsOf(function).size() >= count; });
}

namespace {

void Collect(const std::wstring& folder, const std::wstring& prefix,
             std::vector<std::pair<std::wstring, std::string>>& files) {
  WIN32_FIND_DATAW data;
  win::UniqueFind find(::FindFirstFileW((folder + L"\\*").c_str(), &data));
  if (!find) return;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      files.emplace_back(prefix + name + L"\\", std::string());
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        Collect(folder + L"\\" + name, prefix + name + L"\\", files);
      }
    } else {
      files.emplace_back(prefix + name, testing_support::ReadFileBytes(folder + L"\\" + name));
    }
  } while (::FindNextFileW(find.get(), &data));
}

}  // namespace

std::vector<std::pair<std::wstring, std::string>> TreeContent(const std::wstring& folder) {
  std::vector<std::pair<std::wstring, std::string>> files;
  Collect(folder, L"", files);
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace machine_test
