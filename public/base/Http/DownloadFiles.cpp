#include "Http/DownloadFiles.h"

#include <cstdio>

#include "Win/Handle.h"

namespace http {

std::wstring ServerFile::ModifiedText() const {
  if (!modified) return L"1899-12-30 00:00:00";
  wchar_t text[32];
  std::swprintf(text, 32, L"%04u-%02u-%02u %02u:%02u:%02u", modified->wYear, modified->wMonth,
                modified->wDay, modified->wHour, modified->wMinute, modified->wSecond);
  return text;
}

std::optional<FILETIME> ServerFile::ModifiedFileTime() const {
  if (!modified) return std::nullopt;
  SYSTEMTIME t = *modified;
  t.wMilliseconds = 0;
  FILETIME ft{};
  if (!::SystemTimeToFileTime(&t, &ft)) return std::nullopt;
  return ft;
}

int64_t FileSize64(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return -1;
  return (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool FileMatchesServer(const std::wstring& path, const ServerFile& server) {
  const auto serverTime = server.ModifiedFileTime();
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!serverTime || !::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  const int64_t size = (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return size == server.size && ::CompareFileTime(&data.ftLastWriteTime, &*serverTime) == 0;
}

bool SetFileModified(const std::wstring& path, const FILETIME& time) {
  win::UniqueFile file(::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  return file && ::SetFileTime(file.get(), nullptr, nullptr, &time);
}

std::wstring DownloadState::Read(const wchar_t* section, const wchar_t* key,
                                 const wchar_t* fallback) const {
  wchar_t value[512];
  ::GetPrivateProfileStringW(section, key, fallback, value, 512, path_.c_str());
  return value;
}

void DownloadState::Write(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
  ::WritePrivateProfileStringW(section, key, value.c_str(), path_.c_str());
}

namespace {

// Profile reads drop one pair of enclosing quotes, and entity tags come quoted: compare them
// without it.
std::wstring Unquoted(std::wstring text) {
  if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"')
    text = text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

bool DownloadState::Matches(const ServerFile& server) const {
  if (::GetFileAttributesW(path_.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  // Without a validator the server's file may have changed under the same size.
  if (!server.HasValidator()) return false;
  if (Read(L"server", L"ContentLen", L"0") != std::to_wstring(server.size)) return false;
  if (server.modified && Read(L"server", L"LastModified", L"") != server.ModifiedText())
    return false;
  if (!server.etag.empty() && Unquoted(Read(L"server", L"ETag", L"")) != Unquoted(server.etag))
    return false;
  return true;
}

int64_t DownloadState::DownloadedSize() const {
  const std::wstring text = Read(L"download", L"downloadedSize", L"0");
  int64_t value = 0;
  for (wchar_t ch : text) {
    if (ch < L'0' || ch > L'9' || value > (INT64_MAX - 9) / 10) return 0;
    value = value * 10 + (ch - L'0');
  }
  return value;
}

void DownloadState::WriteServer(const ServerFile& server) {
  // The section's three keys in one profile write: each write reads and rewrites the whole
  // file, and this one lies on the way to the first byte of every resumable download.
  std::wstring section = L"ContentLen=" + std::to_wstring(server.size);
  section += L'\0';
  section += L"LastModified=" + server.ModifiedText();
  section += L'\0';
  section += L"ETag=" + server.etag;
  section += L'\0';
  ::WritePrivateProfileSectionW(L"server", section.c_str(), path_.c_str());
}

void DownloadState::WriteDownloadedSize(int64_t size) {
  Write(L"download", L"downloadedSize", std::to_wstring(size));
}

}  // namespace http
