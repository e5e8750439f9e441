/*
 * Connects the daemon's two interfaces to the shared library binders. The constructors just store
 * the service folder; Binder() makes the binder at the first call, which lets the daemon put the
 * libraries in place beforehand. The calls convert between the daemon's strings and the binders'
 * single-byte texts and fixed wide buffers. Since the binders are made without a lock, one port
 * must not be used from several threads at once.
 */
#include "binders/BinderPorts.h"

#include "Binders/KQAppRepoAPIHelper.h"
#include "Binders/KQSvcAPIHelper.h"
#include "Binders/WideBuf.h"
#include "Win/Ansi.h"

namespace wardmill {
namespace {

// Sizes of the texts the repository fills in, in wide characters.
constexpr std::size_t kVersionChars = 255;
constexpr std::size_t kAppPathChars = 600;
constexpr std::size_t kFuncParamsChars = 1024;

}  // namespace

RepositoryBinderPort::RepositoryBinderPort(std::wstring serviceFolder)
    : serviceFolder_(std::move(serviceFolder)) {}
// Defined here because unique_ptr needs the complete binder type to delete it, and the header only
// declares that type.
RepositoryBinderPort::~RepositoryBinderPort() = default;

binders::TKQAppRepoAPIHelper& RepositoryBinderPort::Binder() {
  if (!binder_) {
    binder_ = std::make_unique<binders::TKQAppRepoAPIHelper>(win::WideToAnsi(serviceFolder_));
  }
  return *binder_;
}

int RepositoryBinderPort::QueryAppRepo(const std::wstring& pid, std::wstring& version,
                                       std::wstring& appPath, std::wstring& funcParams) {
  binders::WideBuf ver(kVersionChars), path(kAppPathChars), params(kFuncParamsChars);
  // Cleared so that a buffer the library does not fill reads as empty text.
  ver.Clear();
  path.Clear();
  params.Clear();
  const int result = Binder().QueryAppRepo(pid, ver, path, params);
  // The caller's strings are overwritten whatever the result is, so earlier values do not survive
  // a failed query.
  version = ver.Text();
  appPath = path.Text();
  funcParams = params.Text();
  return result;
}

int RepositoryBinderPort::InstallAppToRepo(const std::wstring& pid, const std::wstring& version,
                                           const std::wstring& appPath, std::wstring& funcParams) {
  binders::WideBuf params(kFuncParamsChars);
  // The one buffer carries the parameters in and the library's answer out.
  binders::CopyStringToWideBuf(params.data(), funcParams);
  const int result = Binder().InstallAppToRepo(pid, version, appPath, params);
  funcParams = params.Text();
  return result;
}

// Does nothing when no binder has been made yet, so it may be called at any time between queries.
void RepositoryBinderPort::Release() { binder_.reset(); }

ServiceHostBinderPort::ServiceHostBinderPort(std::wstring serviceFolder)
    : serviceFolder_(std::move(serviceFolder)) {}
ServiceHostBinderPort::~ServiceHostBinderPort() = default;

binders::TKQSvcAPIHelper& ServiceHostBinderPort::Binder() {
  if (!binder_) {
    binder_ = std::make_unique<binders::TKQSvcAPIHelper>(win::WideToAnsi(serviceFolder_));
  }
  return *binder_;
}

// The first two arguments are left unnamed because they have no effect in this port.
bool ServiceHostBinderPort::InstallService(const std::wstring&, const std::wstring&,
                                           const std::wstring& version) {
  // The binder passes its own root folder and library path: the service folder's.
  return Binder().InstallService(win::WideToAnsi(version));
}

bool ServiceHostBinderPort::AddService(const std::wstring& serviceId,
                                       const std::wstring& arguments) {
  return Binder().AddService(win::WideToAnsi(serviceId), win::WideToAnsi(arguments));
}

}  // namespace wardmill
