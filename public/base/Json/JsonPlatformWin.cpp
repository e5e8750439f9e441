// The system parts of the JSON model on Windows: the ANSI code page, files by wide name (so
// names outside the ANSI code page work too) and the user locale's comparison.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "JsonPlatform.h"
#include "Win/Ansi.h"
#include "Win/AtomicFile.h"
#include "Win/Handle.h"

namespace json::jsonplatform {

std::wstring AnsiToWide(std::string_view bytes) { return win::AnsiToWide(bytes); }
std::string WideToAnsi(std::wstring_view t) { return win::WideToAnsi(t); }

namespace {

[[noreturn]] void RaiseLastError(const char* what) {
  throw std::system_error(int(::GetLastError()), std::system_category(), what);
}

}  // namespace

std::string ReadFileBytes(const std::wstring& fileName) {
  win::UniqueFile f(::CreateFileW(fileName.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) RaiseLastError("cannot open file");
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(f.get(), &size)) RaiseLastError("cannot read file size");
  std::string bytes;
  // Files of 4 GiB and more are refused in every build: a 32-bit process cannot hold them (the
  // size would otherwise be cut to its low bits), and a 64-bit one must not answer differently.
  constexpr std::uint64_t kMaxFileBytes = UINT32_MAX;
  if (std::uint64_t(size.QuadPart) > std::min<std::uint64_t>(kMaxFileBytes, bytes.max_size())) {
    throw std::system_error(int(ERROR_FILE_TOO_LARGE), std::system_category(), "file too large");
  }
  bytes.resize(std::size_t(size.QuadPart));
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    const DWORD want = DWORD(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (!::ReadFile(f.get(), bytes.data() + done, want, &got, nullptr))
      RaiseLastError("read failed");
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

// Whole or not at all: a process ending mid-write leaves the previous file, never a cut one.
void WriteFileBytes(const std::wstring& fileName, std::string_view bytes) {
  if (!win::WriteFileAtomic(fileName, bytes)) RaiseLastError("cannot write file");
}

int CompareText(std::wstring_view a, std::wstring_view b, bool caseSensitive) {
  const int r = ::CompareStringW(LOCALE_USER_DEFAULT, caseSensitive ? 0 : NORM_IGNORECASE, a.data(),
                                 int(a.size()), b.data(), int(b.size()));
  return r == 0 ? 0 : r - CSTR_EQUAL;
}

}  // namespace json::jsonplatform
