/*
 * Gives page code access to single files: existence, size, digests, version and time, reading and
 * writing text, deleting, renaming and copying. Paths are resolved with HostRelativePath before
 * the system sees them, except in renaming and copying, which use them as given. Reading picks a
 * decoding from the first bytes of the file; saving looks up the code page for a character-set
 * name through a COM service, converts in memory and then replaces the file. The functions share
 * no state, so they can be called in any order.
 */
#include "FileOps.h"

#include <windows.h>

#include <mlang.h>

#include <vector>

#include "CryptoFile/FileDigest.h"
#include "CryptoFile/FileReading.h"
#include "OperationError.h"
#include "OsTools/DiskInfo.h"
#include "OsTools/FileFacts.h"
#include "OsTools/SystemInfo.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/AtomicFile.h"
#include "Win/FileSystem.h"
#include "Win/FileTimes.h"
#include "Win/SystemMessage.h"
#include "workers/TraceLog.h"

namespace nimbrel::machine {
namespace {

// The multi-language service's class and interface.
constexpr CLSID kMultiLanguageClass = {
    0x275c23e2, 0x3747, 0x11d0, {0x9f, 0xea, 0x00, 0xaa, 0x00, 0x3f, 0x86, 0x46}};
constexpr IID kMultiLanguageInterface = {
    0x275c23e1, 0x3747, 0x11d0, {0x9f, 0xea, 0x00, 0xaa, 0x00, 0x3f, 0x86, 0x46}};

// Days from 1601-01-01 (file times) to 1899-12-30 (OLE dates).
constexpr double kFileTimeToOleDays = 109205.0;
// File times count 100-nanosecond ticks: 24 * 3600 * 10,000,000 of them make a day.
constexpr double kFileTimeTicksPerDay = 864000000000.0;

// A first call measures the text and a second fills a string of that length. The byte count is
// passed along, so zero bytes inside the data do not end the text. Size 0 returns early because
// MultiByteToWideChar treats a zero length as an error.
std::wstring Decoded(UINT codePage, const char* bytes, size_t size) {
  if (size == 0) return {};
  const int n = ::MultiByteToWideChar(codePage, 0, bytes, int(size), nullptr, 0);
  if (n <= 0) return {};
  std::wstring text(size_t(n), L'\0');
  ::MultiByteToWideChar(codePage, 0, bytes, int(size), text.data(), n);
  return text;
}

// The code page that the service gives for a character-set name; 0 when it knows none.
UINT CodePageOfCharset(IMultiLanguage* service, const std::wstring& charset) {
  BSTR name = ::SysAllocStringLen(charset.data(), UINT(charset.size()));
  MIMECSETINFO info{};
  const HRESULT hr = service->GetCharsetInfo(name, &info);
  ::SysFreeString(name);
  if (FAILED(hr)) return 0;
  // The internet encoding wins; the other code page is used when the service leaves the first at
  // 0.
  return info.uiInternetEncoding != 0 ? info.uiInternetEncoding : info.uiCodePage;
}

bool ConvertFromUnicode(IMultiLanguage* service, UINT codePage, const std::wstring& text,
                        std::string& bytes) {
  bytes.clear();
  // Empty text counts as success with no bytes, so SaveStrToFile goes on to write an empty file.
  if (text.empty()) return true;
  std::wstring source = text;
  DWORD mode = 0;
  UINT sourceSize = UINT(source.size());
  UINT size = 0;
  // With a null buffer this call just reports the size needed. It is compared with S_OK because
  // S_FALSE is a success code that a FAILED test would let through.
  if (service->ConvertStringFromUnicode(&mode, codePage, source.data(), &sourceSize, nullptr,
                                        &size) != S_OK) {
    return false;
  }
  std::vector<char> buffer(size_t(size) + 2);
  // Mode and source size are in-out parameters that the measuring call may have changed, so both
  // are set again before the real conversion.
  mode = 0;
  sourceSize = UINT(source.size());
  UINT written = UINT(buffer.size());
  if (service->ConvertStringFromUnicode(&mode, codePage, source.data(), &sourceSize, buffer.data(),
                                        &written) != S_OK) {
    return false;
  }
  bytes.assign(buffer.data(), std::min<size_t>(written, buffer.size()));
  return true;
}

}  // namespace

bool FileExists(const std::wstring& path) {
  return ::GetFileAttributesW(ostools::HostRelativePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool DirExists(const std::wstring& path) {
  return win::FolderExists(ostools::HostRelativePath(path));
}

bool ForceDir(const std::wstring& path) {
  if (path.empty()) return false;
  return win::CreateFolderTree(ostools::HostRelativePath(path));
}

std::int64_t GetFileSize(const std::wstring& path) {
  return ostools::GetFileSizeByName(ostools::HostRelativePath(path));
}

std::wstring GetFileMd5Code(const std::wstring& path) {
  crypto::Md5Digest digest{};
  cryptofile::MD5File(ostools::HostRelativePath(path), digest);
  return text::Utf8ToWide(crypto::MD5DigestToHex(digest));
}

std::wstring GetFileSHA1Code(const std::wstring& path) {
  crypto::Sha1Digest digest{};
  cryptofile::SHA1File(ostools::HostRelativePath(path), digest);
  return text::Utf8ToWide(crypto::SHA1DigestToHex(digest));
}

std::wstring GetFileVersion(const std::wstring& path) {
  return ostools::GetFileVersionText(ostools::HostRelativePath(path));
}

double GetFileLastModified(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(ostools::HostRelativePath(path).c_str(), GetFileExInfoStandard,
                              &data)) {
    return 0;
  }
  // Example: 1970-01-01 is 134774 days after 1601-01-01, and 134774 - 109205 gives 25569, the OLE
  // date of that day. The time of day stays as the fraction.
  return double(win::FileTimeTicks(data.ftLastWriteTime)) / kFileTimeTicksPerDay -
         kFileTimeToOleDays;
}

std::wstring GetFileStr(const std::wstring& path, bool utf8) {
  if (path.empty()) return {};
  const std::wstring full = ostools::HostRelativePath(path);
  std::string bytes;
  if (!cryptofile::ReadWholeFile(full, bytes)) {
    // Taken at once, because building the message makes further calls that could overwrite the
    // thread's last error.
    const DWORD code = ::GetLastError();
    throw OperationError(L"Cannot open file \"" + full + L"\". " + win::SystemMessage(code));
  }
  const auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 3 && b(0) == 0xFF && b(1) == 0xFE) {
    // Two bytes make one character, low byte first: 41 00 becomes 0x0041. An odd last byte is
    // dropped, so a 7-byte file gives (7 - 2) / 2 = 2 characters.
    std::wstring text((bytes.size() - 2) / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = wchar_t(b(2 + 2 * i) | (b(3 + 2 * i) << 8));
    return text;
  }
  // The mark outranks the utf8 argument and is left out of the text; a file of just these three
  // bytes reads as empty.
  if (bytes.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) {
    return Decoded(CP_UTF8, bytes.data() + 3, bytes.size() - 3);
  }
  return Decoded(utf8 ? CP_UTF8 : CP_ACP, bytes.data(), bytes.size());
}

bool SaveStrToFile(const std::wstring& path, const std::wstring& text,
                   const std::wstring& encoding) {
  if (path.empty()) return false;
  try {
    Microsoft::WRL::ComPtr<IMultiLanguage> service;
    if (FAILED(ostools::CreateComObjectLocal(kMultiLanguageClass)
                   ->QueryInterface(kMultiLanguageInterface,
                                    reinterpret_cast<void**>(service.GetAddressOf())))) {
      return false;
    }
    const UINT codePage = CodePageOfCharset(service.Get(), encoding);
    std::string bytes;
    // Code page 0 has to be refused here, since 0 is also CP_ACP and would select the system code
    // page. Conversion finishes before the file is touched, so a failure in it leaves the old
    // content in place.
    if (codePage == 0 || !ConvertFromUnicode(service.Get(), codePage, text, bytes)) return false;
    return win::WriteFileAtomic(ostools::HostRelativePath(path), bytes);
  } catch (const std::exception& e) {
    workers::WriteTraceLog(L"[TNativeMethod.SaveStrToFile]" + text::Utf8ToWide(e.what()));
    return false;
  }
}

bool DeleteFileOp(const std::wstring& path) {
  return ::DeleteFileW(ostools::HostRelativePath(path).c_str()) != FALSE;
}

bool RenameFile(const std::wstring& oldPath, const std::wstring& newPath) {
  // MoveFileW does not replace an existing file, so a taken new name gives false. A relative path
  // here depends on the current directory of the process.
  return ::MoveFileW(oldPath.c_str(), newPath.c_str()) != FALSE;
}

bool CopyFileOp(const std::wstring& source, const std::wstring& target, bool failIfExists) {
  return ::CopyFileW(source.c_str(), target.c_str(), failIfExists) != FALSE;
}

}  // namespace nimbrel::machine
