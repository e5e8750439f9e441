#include "Binders/KQSvcAPIHelper.h"

#include <vector>

#include "Binders/BindExport.h"
#include "Binders/SharedServiceFolder.h"

namespace binders {

TKQSvcAPIHelper::TKQSvcAPIHelper(std::string rootPath)
    : rootPath_(std::move(rootPath)), serviceLib_(rootPath_ + "KQService.dll") {
  module_.reset(::LoadLibraryA(serviceLib_.c_str()));
  if (!module_) return;
  // In this order, stopping at the first that is missing.
  loaded_ = BindExport(module_.get(), "InstallService", install_) &&
            BindExport(module_.get(), "UninstallService", uninstall_) &&
            BindExport(module_.get(), "AddService", add_) &&
            BindExport(module_.get(), "DeleteService", delete_);
}

bool TKQSvcAPIHelper::InstallService(std::string_view version) {
  if (!loaded_) return false;
  const std::string v(version);
  try {
    install_(rootPath_.c_str(), serviceLib_.c_str(), v.c_str());
    return true;
  } catch (...) {
    return false;
  }
}

void TKQSvcAPIHelper::UninstallService() {
  if (loaded_) uninstall_();
}

bool TKQSvcAPIHelper::AddService(std::string_view serviceId, std::string_view args) {
  if (!loaded_) return false;
  const std::string id(serviceId);
  std::vector<char> buffer(std::max(kAddServiceArgsBytes, args.size() + 1), '\0');
  std::copy(args.begin(), args.end(), buffer.begin());
  char* pointer = buffer.data();
  return add_(id.c_str(), &pointer) != 0;
}

bool TKQSvcAPIHelper::DeleteService(std::string_view serviceId) {
  if (!loaded_) return false;
  const std::string id(serviceId);
  return delete_(id.c_str()) != 0;
}

namespace {
std::unique_ptr<TKQSvcAPIHelper>& Instance() {
  static std::unique_ptr<TKQSvcAPIHelper> instance;
  return instance;
}
}  // namespace

TKQSvcAPIHelper& ServiceHost() {
  if (!Instance()) Instance() = std::make_unique<TKQSvcAPIHelper>(SharedServiceFolder());
  return *Instance();
}

void ReleaseServiceHost() { Instance().reset(); }

}  // namespace binders
