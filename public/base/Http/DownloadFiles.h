#pragma once
// The files around a download: sizes and time stamps of the target and its data side file, and
// the state side file (INI) that remembers what the server announced and how much is on disk.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace http {

// What a server says about the file: size, time stamp and validators.
struct ServerFile {
  int64_t size = 0;  // announced Content-Length, 0 when unknown
  std::optional<SYSTEMTIME> modified;
  std::wstring modifiedText;  // the Last-Modified header as sent
  std::wstring etag;

  bool HasValidator() const { return modified.has_value() || !etag.empty(); }
  // "yyyy-mm-dd hh:nn:ss"; the date 1899-12-30 00:00:00 without a time stamp.
  std::wstring ModifiedText() const;
  std::optional<FILETIME> ModifiedFileTime() const;
  // The validator for If-Range: the ETag, else the Last-Modified text.
  std::wstring IfRange() const { return etag.empty() ? modifiedText : etag; }
};

// Size of a file; -1 when it does not exist.
int64_t FileSize64(const std::wstring& path);
// The target exists with the server's size and exactly the server's time stamp.
bool FileMatchesServer(const std::wstring& path, const ServerFile& server);
// Sets the last-write time of a file; false when it cannot be opened or set.
bool SetFileModified(const std::wstring& path, const FILETIME& time);

// The state side file of a download ("server": ContentLen, LastModified, ETag; "download":
// downloadedSize).
class DownloadState {
 public:
  explicit DownloadState(std::wstring path) : path_(std::move(path)) {}
  const std::wstring& Path() const { return path_; }
  // The recorded server facts equal these, and the server gave a validator to compare.
  bool Matches(const ServerFile& server) const;
  int64_t DownloadedSize() const;
  void WriteServer(const ServerFile& server);
  void WriteDownloadedSize(int64_t size);

 private:
  std::wstring Read(const wchar_t* section, const wchar_t* key, const wchar_t* fallback) const;
  void Write(const wchar_t* section, const wchar_t* key, const std::wstring& value);
  std::wstring path_;
};

}  // namespace http
