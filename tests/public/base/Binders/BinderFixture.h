#pragma once
// A shared service folder of the test's own: a scratch folder into which the test copies the
// doubles it needs (under the outside module's file name).
#include <string>
#include <vector>

#include "Win/Ansi.h"
#include "support/TestSupport.h"

namespace binders_test {

class ServiceFolder {
 public:
  // `name` tells apart the folders of one test.
  explicit ServiceFolder(const std::wstring& name = L"repo") : path_(dir_ / name + L"\\") {
    ::CreateDirectoryW(path_.c_str(), nullptr);
  }
  // Copies each double (file in the fakes folder -> name in the service folder).
  void Install(const std::wstring& fake, const std::wstring& as) {
    ASSERT_TRUE(testing_support::CopyFake(fake, path_ + as)) << win::WideToAnsi(fake);
  }
  std::string Root() const { return win::WideToAnsi(path_); }
  const std::wstring& Path() const { return path_; }
  std::vector<std::string> Journal(const std::wstring& module) const {
    return testing_support::JournalLines(path_, module);
  }

 private:
  testing_support::ScratchDir dir_;
  std::wstring path_;
};

}  // namespace binders_test
