#pragma once
// The maker's three Windows services: "ZQUpdateService" (automatic, kept running),
// "ServiceZQIPC" (on demand, created only) and "TamberkMaintSvc" (installed by the service-host
// library, kept running), and the stop step used before their files are replaced.
#include <windows.h>

#include <string>

namespace wardmill {

class ServiceHost;
struct Folders;

inline constexpr wchar_t kUpdateServiceName[] = L"ZQUpdateService";
inline constexpr wchar_t kIpcServiceName[] = L"ServiceZQIPC";
inline constexpr wchar_t kMaintServiceName[] = L"TamberkMaintSvc";

// Makes sure the service exists and, for an automatic one, runs.
bool EnsureService(const std::wstring& name, const std::wstring& program, DWORD startType,
                   const std::wstring& displayName, const std::wstring& description);
bool InstallZqEnvUpdate(const Folders& folders, ServiceHost& host);
bool InstallKQService(const Folders& folders, ServiceHost& host);
bool InstallZQIPCService(const Folders& folders);
// Stops a running service (any other state is left alone and counts as success).
bool StopServies(const std::wstring& name, DWORD limitMs);

}  // namespace wardmill
