#pragma once
// TKQAppRepoMethods: the page object over the maker's application repository "KQAppRepo.dll" in
// the shared service folder under the system drive the environment names: registering,
// updating, deleting and querying installed applications, their extension values (TKQAppExt)
// and the list of product IDs; and the usage keeper, which records the products' use in
// "KQbgupKeeper.cfg" beside it. Texts the repository answers come in buffers of 10,240 wide
// characters that are terminated at their end before they are read. Main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "Binders/KQAppRepoAPIHelper.h"

namespace nimbrel::bridges {

class TKQAppRepoMethods;

// The extension values of the repository's products.
class TKQAppExt {
 public:
  explicit TKQAppExt(TKQAppRepoMethods& owner) : owner_(owner) {}
  std::uint32_t Count(const std::wstring& pid);
  std::wstring Get(const std::wstring& pid, const std::wstring& key);
  bool Set_(const std::wstring& pid, const std::wstring& key, const std::wstring& value);
  // {"key","value"} of the value at `index`; "" for an index below 0 (no call) or none there.
  std::wstring Enum(const std::wstring& pid, std::int32_t index);
  bool Delete(const std::wstring& pid, const std::wstring& key);

 private:
  TKQAppRepoMethods& owner_;
};

class TKQAppRepoMethods {
 public:
  TKQAppRepoMethods();
  TKQAppRepoMethods(const TKQAppRepoMethods&) = delete;
  TKQAppRepoMethods& operator=(const TKQAppRepoMethods&) = delete;

  bool Enable() const { return repo_.Loaded(); }
  const std::wstring& RootPath() const { return rootPath_; }
  const std::wstring& LibFile() const { return libFile_; }
  // JSON array of the registered product IDs ("[]" when none or unavailable).
  std::wstring PIDList();
  // `option`: a JSON object whose members name, mainfile, cmdline, serverid, serverfile and
  // eventplan become the application's parameter KvList.
  bool Add(const std::wstring& pid, const std::wstring& version, const std::wstring& path,
           const std::wstring& option);
  bool Update(const std::wstring& pid, const std::wstring& version, const std::wstring& path);
  bool Delete(const std::wstring& pid);
  // {"pid","version","path","name","mainfile","cmdline","serverid","serverflie","eventplan"};
  // "" when the product is not registered.
  std::wstring Query(const std::wstring& pid);
  // Records a use of the product in the keeper file; false when its folder is missing.
  bool Keeper(const std::wstring& pid, const std::wstring& appPath, const std::wstring& option);
  TKQAppExt& Ext();

  binders::TKQAppRepoAPIHelper& Repo() { return repo_; }

 private:
  std::wstring rootPath_;
  std::wstring libFile_;
  binders::TKQAppRepoAPIHelper repo_;
  std::unique_ptr<TKQAppExt> ext_;
};

// A repository answer buffer: 10,240 wide characters, zero-filled.
constexpr std::size_t kRepoBufferChars = 10240;

}  // namespace nimbrel::bridges
