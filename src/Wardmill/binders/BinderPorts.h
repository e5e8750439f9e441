#pragma once
// The daemon's ports wired to the shared binders of the service folder's outside libraries.
// Each binder is made on first use and, for the repository, dropped by Release so that the
// next call loads the library that was just installed.
#include <memory>
#include <string>

#include "binders/OutsidePorts.h"

namespace binders {
class TKQAppRepoAPIHelper;
class TKQSvcAPIHelper;
}  // namespace binders

namespace wardmill {

class RepositoryBinderPort : public AppRepository {
 public:
  explicit RepositoryBinderPort(std::wstring serviceFolder);
  ~RepositoryBinderPort() override;
  int QueryAppRepo(const std::wstring& pid, std::wstring& version, std::wstring& appPath,
                   std::wstring& funcParams) override;
  int InstallAppToRepo(const std::wstring& pid, const std::wstring& version,
                       const std::wstring& appPath, std::wstring& funcParams) override;
  void Release() override;

 private:
  binders::TKQAppRepoAPIHelper& Binder();
  std::wstring serviceFolder_;
  std::unique_ptr<binders::TKQAppRepoAPIHelper> binder_;
};

class ServiceHostBinderPort : public ServiceHost {
 public:
  explicit ServiceHostBinderPort(std::wstring serviceFolder);
  ~ServiceHostBinderPort() override;
  bool InstallService(const std::wstring& rootPath, const std::wstring& serviceLib,
                      const std::wstring& version) override;
  bool AddService(const std::wstring& serviceId, const std::wstring& arguments) override;

 private:
  binders::TKQSvcAPIHelper& Binder();
  std::wstring serviceFolder_;
  std::unique_ptr<binders::TKQSvcAPIHelper> binder_;
};

}  // namespace wardmill
