/*
 * Answers questions about volumes, drives and files through single system calls and turns their
 * failures into -1 or an empty result. The narrow GetFileSizeByName converts its name and uses the
 * wide one.
 */
#include "DiskInfo.h"

#include <windows.h>

#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"

namespace nimbrel::ostools {

namespace {

int64_t DiskBytes(const std::wstring& folder, bool total) {
  ULARGE_INTEGER available{}, all{}, free{};
  if (!::GetDiskFreeSpaceExW(folder.c_str(), &available, &all, &free)) return -1;
  return int64_t(total ? all.QuadPart : available.QuadPart);
}

}  // namespace

int64_t GetDiskFreeBytes(const std::wstring& folder) { return DiskBytes(folder, false); }
int64_t GetDiskTotalBytes(const std::wstring& folder) { return DiskBytes(folder, true); }

std::vector<std::string> GetLogicalDriveList() {
  char buffer[1024] = {};
  const DWORD n = ::GetLogicalDriveStringsA(sizeof buffer, buffer);
  std::vector<std::string> drives;
  if (n == 0 || n >= sizeof buffer) return drives;
  // The buffer holds texts that each end with a zero, and an empty one closes the list. "C:\" has
  // 3 characters, so the next root starts 4 further on.
  for (const char* p = buffer; *p; p += drives.back().size() + 1) drives.emplace_back(p);
  return drives;
}

int64_t GetFileSizeByName(const std::string& fileName) {
  return GetFileSizeByName(win::AnsiToWide(fileName));
}

int64_t GetFileSizeByName(const std::wstring& fileName) {
  const std::wstring full = win::FullPathName(fileName);
  if (full.empty()) return -1;
  WIN32_FIND_DATAW data;
  // Reads the size from the directory entry, so the file itself need not be opened.
  win::UniqueFind find(::FindFirstFileW(full.c_str(), &data));
  if (!find) return -1;
  // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32: high 1
  // and low 5 give 4294967301.
  return int64_t((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

std::string SystemDriveEnv() {
  char buffer[MAX_PATH] = {};
  const DWORD n = ::GetEnvironmentVariableA("SYSTEMDRIVE", buffer, sizeof buffer);
  // When the buffer is too small the call returns the size it needs, which fails this test; an
  // unset variable gives 0 and so an empty text.
  return n < sizeof buffer ? std::string(buffer, n) : std::string();
}

}  // namespace nimbrel::ostools
