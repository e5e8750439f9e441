#pragma once
// What the daemon needs of the maker's application repository and service host (outside
// libraries in the service folder). The daemon's steps talk to these two interfaces; the
// program wires them to the libraries' binders.
#include <string>

namespace wardmill {

class AppRepository {
 public:
  virtual ~AppRepository() = default;
  // 0 when the app is recorded; then its version, path and parameter text are filled in.
  virtual int QueryAppRepo(const std::wstring& pid, std::wstring& version, std::wstring& appPath,
                           std::wstring& funcParams) = 0;
  // Records the app; `funcParams` goes in and comes back as the library leaves it.
  virtual int InstallAppToRepo(const std::wstring& pid, const std::wstring& version,
                               const std::wstring& appPath, std::wstring& funcParams) = 0;
  // Drops the loaded library, so that the next call loads the file now in the service folder.
  virtual void Release() = 0;
};

class ServiceHost {
 public:
  virtual ~ServiceHost() = default;
  // True when the library is loaded and the call returned.
  virtual bool InstallService(const std::wstring& rootPath, const std::wstring& serviceLib,
                              const std::wstring& version) = 0;
  // `arguments` is the KvList of the service ("SvcBin=...;EventPlan=...;SvcVer=...;").
  virtual bool AddService(const std::wstring& serviceId, const std::wstring& arguments) = 0;
};

}  // namespace wardmill
