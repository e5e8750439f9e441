/*
 * Forwards four service-registration calls to an outside DLL and reports failure without calling
 * when the DLL or one of its exports could not be bound. The constructor settles this once in
 * loaded_, which the four calls test first. ServiceHost creates the single process-wide binder on
 * demand, and ReleaseServiceHost destroys it.
 */
#include "Binders/KQSvcAPIHelper.h"

#include <vector>

#include "Binders/BindExport.h"
#include "Binders/SharedServiceFolder.h"
#include "Win/GuardedCall.h"

namespace binders {

// serviceLib_ is built from rootPath_, not from the moved-out parameter, so rootPath_ must stay
// declared first. The name is appended directly: "C:\Svc\" gives "C:\Svc\KQService.dll".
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
  const char* root = rootPath_.c_str();
  const char* lib = serviceLib_.c_str();
  const char* text = v.c_str();
  return win::CallOutsideVoid("KQService.InstallService", [&] { install_(root, lib, text); });
}

void TKQSvcAPIHelper::UninstallService() {
  if (loaded_) win::CallOutsideVoid("KQService.UninstallService", [&] { uninstall_(); });
}

bool TKQSvcAPIHelper::AddService(std::string_view serviceId, std::string_view args) {
  if (!loaded_) return false;
  const std::string id(serviceId);
  // The extra byte is for the terminator: 200 bytes of arguments get the 1,024-byte minimum, 2,000
  // get 2,001.
  std::vector<char> buffer(std::max(kAddServiceArgsBytes, args.size() + 1), '\0');
  std::copy(args.begin(), args.end(), buffer.begin());
  char* pointer = buffer.data();
  char** argsAddress = &pointer;
  const char* text = id.c_str();
  return win::CallOutsideOr("KQService.AddService", false,
                            [&] { return add_(text, argsAddress) != 0; });
}

bool TKQSvcAPIHelper::DeleteService(std::string_view serviceId) {
  if (!loaded_) return false;
  const std::string id(serviceId);
  const char* text = id.c_str();
  return win::CallOutsideOr("KQService.DeleteService", false, [&] { return delete_(text) != 0; });
}

namespace {
std::unique_ptr<TKQSvcAPIHelper>& Instance() {
  static std::unique_ptr<TKQSvcAPIHelper> instance;
  return instance;
}
}  // namespace

// A reference obtained earlier dangles once ReleaseServiceHost has run, so fetch it anew instead
// of keeping it.
TKQSvcAPIHelper& ServiceHost() {
  if (!Instance()) Instance() = std::make_unique<TKQSvcAPIHelper>(SharedServiceFolder());
  return *Instance();
}

void ReleaseServiceHost() { Instance().reset(); }

}  // namespace binders
