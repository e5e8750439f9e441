#pragma once
// Operations on single files for the page methods. A path marked "host-relative" is taken
// relative to the host program's folder when it holds no ":". Paths stay wide text throughout,
// so no character of a name is lost. Main thread (the page handlers), though nothing here needs
// it.
#include <cstdint>
#include <string>

namespace nimbrel::machine {

// Host-relative; true for a folder too (its attributes can be read).
bool FileExists(const std::wstring& path);
bool DirExists(const std::wstring& path);  // host-relative
bool ForceDir(const std::wstring& path);   // host-relative; every missing folder of the path
// Host-relative; the 64-bit size of the first entry matching the path, -1 when none.
std::int64_t GetFileSize(const std::wstring& path);
// Host-relative; lower-case MD5 / upper-case SHA-1 hexadecimal of the content. Raises for a file
// that cannot be read.
std::wstring GetFileMd5Code(const std::wstring& path);
std::wstring GetFileSHA1Code(const std::wstring& path);
// Host-relative; the "FileVersion" text of the version resource; "" without one.
std::wstring GetFileVersion(const std::wstring& path);
// Host-relative; the last-write time as stored (UTC) as an OLE date; 0 when unreadable.
double GetFileLastModified(const std::wstring& path);

// Host-relative; the file's text: FF FE starts UTF-16LE, EF BB BF starts UTF-8, otherwise the
// whole file is UTF-8 when `utf8`, else the system code page. "" for an empty name. Raises
// OperationError when the file cannot be opened.
std::wstring GetFileStr(const std::wstring& path, bool utf8);
// Host-relative; writes the text in the named character set (as the system's multi-language
// service knows it: "utf-8", "gb2312", "unicode", ...), without byte-order mark, replacing the
// file in one step. False, and nothing written, for an empty name, an unknown character set or
// any failure.
bool SaveStrToFile(const std::wstring& path, const std::wstring& text,
                   const std::wstring& encoding);

bool DeleteFileOp(const std::wstring& path);  // host-relative
bool RenameFile(const std::wstring& oldPath, const std::wstring& newPath);
bool CopyFileOp(const std::wstring& source, const std::wstring& target, bool failIfExists);

}  // namespace nimbrel::machine
