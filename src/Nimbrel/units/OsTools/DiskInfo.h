#pragma once
// Facts about volumes, drives and files. Failures are reported through the results.
#include <cstdint>
#include <string>
#include <vector>

namespace nimbrel::ostools {

// Bytes available to the caller on the volume of `folder`; -1 on failure.
int64_t GetDiskFreeBytes(const std::wstring& folder);
// Total bytes of the volume of `folder`; -1 on failure.
int64_t GetDiskTotalBytes(const std::wstring& folder);
// Root paths of all logical drives ("C:\" form, ANSI); empty on failure.
std::vector<std::string> GetLogicalDriveList();
// Size of the first directory entry that matches the (full) path, any attribute; -1 when none.
int64_t GetFileSizeByName(const std::string& fileName);
int64_t GetFileSizeByName(const std::wstring& fileName);
// The value of %SYSTEMDRIVE% (e.g. "C:").
std::string SystemDriveEnv();

}  // namespace nimbrel::ostools
