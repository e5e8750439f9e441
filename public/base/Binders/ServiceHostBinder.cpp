/*
 * Wraps four functions of KQService.dll behind one shared instance. The constructor loads the
 * library and sets loaded_ only when all four exports are bound; each method tests it first, so a
 * missing or partial library makes calls fail or do nothing. ReleaseServiceHost destroys the
 * instance, which invalidates references obtained earlier, and the next ServiceHost call loads the
 * library again.
 */
#include "Binders/ServiceHostBinder.h"

#include <vector>

#include "Binders/BindExport.h"
#include "Binders/SharedServiceFolder.h"

namespace binders {

ServiceHostBinder::ServiceHostBinder(std::string rootPath)
    : rootPath_(std::move(rootPath)), serviceLib_(rootPath_ + "KQService.dll") {
  module_.reset(::LoadLibraryA(serviceLib_.c_str()));
  if (!module_) return;
  // In this order, stopping at the first that is missing.
  loaded_ = BindExport(module_.get(), "InstallService", install_) &&
            BindExport(module_.get(), "UninstallService", uninstall_) &&
            BindExport(module_.get(), "AddService", add_) &&
            BindExport(module_.get(), "DeleteService", delete_);
}

bool ServiceHostBinder::InstallService(std::string_view version) {
  if (!loaded_) return false;
  const std::string v(version);
  try {
    install_(rootPath_.c_str(), serviceLib_.c_str(), v.c_str());
    return true;
  } catch (...) {
    return false;
  }
}

void ServiceHostBinder::UninstallService() {
  if (loaded_) uninstall_();
}

bool ServiceHostBinder::AddService(std::string_view serviceId, std::string_view args) {
  if (!loaded_) return false;
  const std::string id(serviceId);
  // Holds at least kAddServiceArgsBytes; longer arguments get their own length plus one for the
  // zero.
  std::vector<char> buffer(std::max(kAddServiceArgsBytes, args.size() + 1), '\0');
  std::copy(args.begin(), args.end(), buffer.begin());
  char* pointer = buffer.data();
  // The library receives the address of a local pointer, and whatever it writes into the buffer is
  // dropped on return.
  return add_(id.c_str(), &pointer) != 0;
}

bool ServiceHostBinder::DeleteService(std::string_view serviceId) {
  if (!loaded_) return false;
  const std::string id(serviceId);
  return delete_(id.c_str()) != 0;
}

namespace {
std::unique_ptr<ServiceHostBinder>& Instance() {
  static std::unique_ptr<ServiceHostBinder> instance;
  return instance;
}
}  // namespace

ServiceHostBinder& ServiceHost() {
  if (!Instance()) Instance() = std::make_unique<ServiceHostBinder>(SharedServiceFolder());
  return *Instance();
}

void ReleaseServiceHost() { Instance().reset(); }

}  // namespace binders
