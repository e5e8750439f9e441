#pragma once
// Downloads as named background workers: progress and the end reach the page callbacks (variants
// holding script function objects) on the main thread. The running downloads are listed in the
// operations object (ops::TNativeMethod::DownloadList). Main thread.
#include <cstdint>
#include <string>

#include "Http/HttpClientIntf.h"
#include "OsTools/OleVariant.h"

namespace nimbrel::machine {

// Starts the download of `url` into `file` (host-relative, resolved once); true when a job was
// started. A running job of the url keeps going (false): with the same file it takes the given
// callbacks. A job that was asked to stop is replaced; the new one starts on the file once the
// old one has let it go.
bool Download(const std::wstring& url, const std::wstring& file, const std::wstring& md5,
              const ostools::OleVariant& onProgress, const ostools::OleVariant& onDone);
// Whether `url` is being downloaded; a running job takes the given callbacks.
bool IsDownloading(const std::wstring& url, const ostools::OleVariant& onProgress,
                   const ostools::OleVariant& onDone);
// Asks the download of `url` to stop at its next progress report: `abort` false deletes the
// partial download, true keeps it (".tmp", ".sdc") for a later resume.
bool StopDownload(const std::wstring& url, bool abort);
std::wstring GetAllDownloadUrls();  // JSON array
// A download on the calling thread: 0 done, 1 stopped, -1 failed (traced).
std::int32_t DownloadFile(const std::wstring& url, const std::wstring& file, bool resume);
bool CrackUrl(const std::wstring& url, http::TURLParts& parts);

}  // namespace nimbrel::machine
