/*
 * Opens files for sequential reading and loads whole ones into a string, looping because a read
 * may return fewer bytes than asked.
 */
#include "CryptoFile/FileReading.h"

namespace nimbrel::cryptofile {

win::UniqueFile OpenForReading(const std::wstring& fileName) {
  return win::UniqueFile(::CreateFileW(fileName.c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

bool ReadWholeFile(const std::wstring& fileName, std::string& bytes) {
  const win::UniqueFile file = OpenForReading(fileName);
  LARGE_INTEGER size{};
  // Sizes above 2 GiB - 1 are refused before anything is allocated, leaving `bytes` untouched. A
  // later read error leaves it partly filled.
  if (!file || !::GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7fffffff) return false;
  bytes.assign(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD read = 0;
    if (!::ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read,
                    nullptr)) {
      return false;
    }
    if (read == 0) break;  // shortened meanwhile
    done += read;
  }
  // Cuts the zero padding: 100 bytes measured but 60 read gives 60.
  bytes.resize(done);
  return true;
}

}  // namespace nimbrel::cryptofile
