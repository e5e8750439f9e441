/*
 * Copies, empties, removes and describes folder trees, and reports drives and shell folders to
 * page code, often as JSON text. The public functions check and normalise their paths first, then
 * hand the work to recursive helpers that walk the entries through win::ForEachEntry. Copying and
 * deleting depend on comparing absolute paths in one fixed form, which keeps a copy from
 * descending into itself and a deletion away from the running program. No state is kept between
 * calls.
 */
#include "FolderOps.h"

#include <windows.h>

#include <shlobj.h>

#include "Http/DownloadText.h"
#include "Json/JsonIntf.h"
#include "OsTools/DiskInfo.h"
#include "OsTools/FileFacts.h"
#include "OsTools/SystemInfo.h"
#include "Text/PathText.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"
#include "Win/FileTimes.h"
#include "Win/FolderEntries.h"
#include "Win/Handle.h"
#include "Win/ModulePath.h"

namespace nimbrel::machine {
namespace {

constexpr wchar_t kMovedAsideFolder[] = L"__DeleteFiles";
// The pause before a copy is tried again over a file that was moved aside.
constexpr DWORD kRetryPauseMs = 1;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The absolute form of a path ("." and ".." resolved) with exactly one trailing backslash.
std::wstring FullFolderPath(const std::wstring& path) {
  std::wstring full = win::FullPathName(path);
  if (full.empty()) return {};
  while (!full.empty() && IsSeparator(full.back())) full.pop_back();
  // The closing backslash makes prefix comparison work on whole folder names: "C:\app\" is not a
  // prefix of "C:\apple\", while "C:\app" would be one of "C:\apple".
  return full + L'\\';
}

// Equal texts match too, which is how a folder is found to hold itself.
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
  return text.size() >= prefix.size() &&
         win::WideEqualsNoCase(std::wstring_view(text).substr(0, prefix.size()), prefix);
}

// Whether deleting below `folder` would delete the running program's own folder.
bool HoldsHostProgram(const std::wstring& folder) {
  const std::wstring full = FullFolderPath(folder);
  // A path that cannot be resolved counts as holding the program, so the deletion is refused. With
  // the program in C:\Apps\Host, the folder C:\Apps gives "C:\Apps\", a prefix of "C:\Apps\Host\",
  // and is refused; C:\Apps\Ho gives "C:\Apps\Ho\" and is not.
  return full.empty() ||
         StartsWithNoCase(FullFolderPath(text::FolderOf(win::ModulePath(nullptr))), full);
}

bool IsBlank(const std::wstring& text) {
  return text.find_first_not_of(L" \t\r\n") == std::wstring::npos;
}

// Callers append "\" and a name themselves, so the end must be bare. One character is kept at
// least: "C:\data\\" becomes "C:\data", but "\" stays.
std::wstring WithoutTrailingSeparators(std::wstring path) {
  while (path.size() > 1 && IsSeparator(path.back())) path.pop_back();
  return path;
}

// The high half is widened before the shift; a 32-bit shift by 32 would be undefined. High 1 and
// low 0 give 4294967296.
std::int64_t SizeOf(const WIN32_FIND_DATAW& data) {
  return std::int64_t((ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

// The entry's last-write time as local time, in milliseconds since 1970-01-01.
std::int64_t LocalMillis(const FILETIME& utc) {
  FILETIME local{};
  // When the conversion fails the UTC time stands in, so the entry still gets a usable value.
  if (!::FileTimeToLocalFileTime(&utc, &local)) local = utc;
  return win::UnixMillis(local);
}

bool IsLibrary(const std::wstring& name) {
  // Searching for separators along with the dot keeps a dot in a folder name from passing as an
  // extension: in "v1.2\tool" the last match is the backslash, so the answer is false.
  const size_t dot = name.find_last_of(L".\\:");
  if (dot == std::wstring::npos || name[dot] != L'.') return false;
  const std::wstring ext = name.substr(dot);
  for (const wchar_t* lib : {L".exe", L".dll", L".bpl", L".ocx"}) {
    if (win::WideEqualsNoCase(ext, lib)) return true;
  }
  return false;
}

std::wstring TimeSuffix() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  wchar_t text[16];
  // 14:05:09.007 gives ".140509007", ten characters and the terminating zero, which fits the 16.
  // The milliseconds help keep files of the same name apart in the folder for moved files.
  std::swprintf(text, 16, L".%02u%02u%02u%03u", now.wHour, now.wMinute, now.wSecond,
                now.wMilliseconds);
  return text;
}

// Tries a plain overwriting copy first. If that fails and the target exists, the target is moved
// into the "__DeleteFiles" folder beside it, which frees the name; then the copy is tried once
// more, and that second result is the answer.
bool CopyOneFile(const std::wstring& source, const std::wstring& targetFolder,
                 const std::wstring& name) {
  const std::wstring target = targetFolder + L"\\" + name;
  if (::CopyFileW(source.c_str(), target.c_str(), FALSE)) return true;
  if (win::FileExists(target)) {
    // A target that cannot be overwritten (a running program, say) is moved aside.
    const std::wstring aside = targetFolder + L"\\" + kMovedAsideFolder;
    win::CreateFolderTree(aside);
    // Windows lets a running program file be renamed within its volume though not overwritten,
    // which is why moving can succeed where copying failed. If the move fails too, a retry has
    // nothing to gain.
    if (!::MoveFileW(target.c_str(), (aside + L"\\" + name + TimeSuffix()).c_str())) return false;
  }
  ::Sleep(kRetryPauseMs);
  return ::CopyFileW(source.c_str(), target.c_str(), FALSE) != FALSE;
}

bool CopyTree(const std::wstring& source, const std::wstring& target, bool ignoreIfExists) {
  // Made before the walk, so empty source folders also appear in the target.
  win::CreateFolderTree(target);
  bool ok = true;
  win::ForEachEntry(source, [&](const WIN32_FIND_DATAW& data) {
    const std::wstring name = data.cFileName;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (win::IsLinkEntry(data)) return true;  // never entered
      // The result of the sub-folder lands in the same flag the callback returns, so a failure
      // deep in the tree ends the walk at each level above it. Files copied until then stay in the
      // target.
      ok = CopyTree(source + L"\\" + name, target + L"\\" + name, ignoreIfExists);
    } else if (!(ignoreIfExists && win::FileExists(target + L"\\" + name))) {
      ok = CopyOneFile(source + L"\\" + name, target, name);
    }
    return ok;
  });
  return ok;
}

// Carries what adds up over the whole tree. The folder count is absent because dirsCount covers
// just the direct sub-folders of the top folder.
struct TreeTotals {
  std::int64_t files = 0;
  std::int64_t bytes = 0;
};

// Adds the summary members of `folder` to `summary` (when it can be listed) and answers its
// totals for the folder above.
TreeTotals SummariseTree(const std::wstring& folder, const json::IJsonObjectPtr& summary) {
  TreeTotals totals;
  std::int64_t dirs = 0;
  const bool listed = win::ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ++dirs;
      // A linked folder is counted as a folder, but its content adds nothing to the totals.
      if (!win::IsLinkEntry(data)) {
        // The null summary makes the recursion return totals without writing members. For a folder
        // with one file and a sub-folder holding two, the top level reports filesCount 3 and
        // dirsCount 1.
        const TreeTotals below = SummariseTree(folder + L"\\" + data.cFileName, nullptr);
        totals.files += below.files;
        totals.bytes += below.bytes;
      }
    } else {
      ++totals.files;
      totals.bytes += SizeOf(data);
    }
    return true;
  });
  if (listed && summary) {
    summary->AddInteger(L"filesCount", totals.files);
    summary->AddInteger(L"filesSize", totals.bytes);
    summary->AddString(L"filesSizeStr", http::FormatByteSize(double(totals.bytes)));
    summary->AddInteger(L"dirsCount", dirs);
  }
  return totals;
}

std::wstring SpecialFolder(bool common, int commonId, int userId) {
  return ostools::GetSpecialFolder(common ? commonId : userId);
}

}  // namespace

bool CopyDir(const std::wstring& source, const std::wstring& target, bool ignoreIfExists) {
  if (IsBlank(source) || IsBlank(target)) return false;
  const std::wstring from = WithoutTrailingSeparators(ostools::HostRelativePath(source));
  const std::wstring to = WithoutTrailingSeparators(ostools::HostRelativePath(target));
  if (!win::FolderExists(from)) return false;
  // A target inside the source would be copied into itself without end.
  const std::wstring fullFrom = FullFolderPath(from);
  // With source "C:\a", the target "C:\a\b" is refused because "C:\a\b\" starts with "C:\a\"; the
  // target "C:\ab" passes. Both sides must be in the absolute form, or ".." could hide the
  // nesting.
  if (fullFrom.empty() || StartsWithNoCase(FullFolderPath(to), fullFrom)) return false;
  return CopyTree(from, to, ignoreIfExists);
}

bool RemoveDir(const std::wstring& folder) {
  if (IsBlank(folder)) return false;
  const std::wstring path = WithoutTrailingSeparators(ostools::HostRelativePath(folder));
  if (HoldsHostProgram(path)) return false;
  // RemoveDirectoryW takes an empty folder only, so the content goes first. If something in it
  // could not be deleted, the removal fails and the caller gets false.
  win::DeleteFolderContents(path, true);
  return ::RemoveDirectoryW(path.c_str()) != FALSE;
}

void EmptyDir(const std::wstring& folder, bool recursive) {
  if (IsBlank(folder)) return;
  const std::wstring path = ostools::HostRelativePath(folder);
  // This check must come before the deletion, and it applies without recursion as well, since the
  // program's own files could be lost either way.
  if (HoldsHostProgram(path)) return;
  win::DeleteFolderContents(path, recursive);
}

std::wstring GetFilesOfDir(const std::wstring& folder) {
  json::IJsonArrayPtr entries = json::NewJsonArray();
  if (folder.empty()) return entries->ToString();
  const std::wstring path = WithoutTrailingSeparators(ostools::HostRelativePath(folder));
  if (!win::FolderExists(path)) return entries->ToString();
  win::ForEachEntry(path, [&](const WIN32_FIND_DATAW& data) {
    json::IJsonObjectPtr entry = json::NewJsonObject();
    const std::wstring name = data.cFileName;
    const DWORD attributes = data.dwFileAttributes;
    entry->AddString(L"name", name);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      entry->AddString(L"type", L"dir");
    } else {
      entry->AddBoolean(L"lib", IsLibrary(name));
      entry->AddString(L"type", L"file");
      entry->AddInteger(L"time", LocalMillis(data.ftLastWriteTime));
      entry->AddInteger(L"size", SizeOf(data));
      entry->AddString(L"sizeStr", http::FormatByteSize(double(SizeOf(data))));
    }
    // These members are added when set and left out otherwise, so a page must read a missing one
    // as false.
    if (attributes & FILE_ATTRIBUTE_READONLY) entry->AddBoolean(L"readonly", true);
    if (attributes & FILE_ATTRIBUTE_HIDDEN) entry->AddBoolean(L"hidden", true);
    // 0x40 is what the entries' "link" bit was defined as; links show as reparse points.
    if (attributes & (0x40 | FILE_ATTRIBUTE_REPARSE_POINT)) entry->AddBoolean(L"link", true);
    entries->AddObject(entry);
    return true;
  });
  return entries->ToString();
}

std::wstring GetDirInfos(const std::wstring& folder) {
  if (folder.empty()) return {};
  const std::wstring path = WithoutTrailingSeparators(folder);
  WIN32_FIND_DATAW own;
  {
    // Looks up the folder's own entry, which FindFirstFileW does not give for a path ending in a
    // backslash; hence the stripping above. The inner block closes the find handle before the tree
    // is walked.
    win::UniqueFind find(::FindFirstFileW(path.c_str(), &own));
    if (!find || !(own.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  }
  json::IJsonObjectPtr summary = json::NewJsonObject();
  summary->AddString(L"name", own.cFileName);
  summary->AddBoolean(L"readonly", (own.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0);
  summary->AddBoolean(L"hidden", (own.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0);
  summary->AddBoolean(L"sysfile", (own.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0);
  summary->AddInteger(L"time", LocalMillis(own.ftLastWriteTime));
  // Adds the count and size members after the folder's own; if the folder cannot be listed they
  // are missing from the result.
  SummariseTree(path, summary);
  return summary->ToString();
}

std::wstring GetSystemDrive() { return win::AnsiToWide(ostools::SystemDriveEnv()); }

std::wstring GetDesktopDir(bool common) {
  return SpecialFolder(common, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_DESKTOPDIRECTORY);
}
std::wstring GetProgramsDir(bool common) {
  return SpecialFolder(common, CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS);
}
std::wstring GetStartMenuDir(bool common) {
  return SpecialFolder(common, CSIDL_COMMON_STARTMENU, CSIDL_STARTMENU);
}
std::wstring GetStartupDir(bool common) {
  return SpecialFolder(common, CSIDL_COMMON_STARTUP, CSIDL_STARTUP);
}
std::wstring GetFontsDir() { return ostools::GetSpecialFolder(CSIDL_FONTS); }
std::wstring GetSendToDir() { return ostools::GetSpecialFolder(CSIDL_SENDTO); }

std::wstring GetAllDrivers() {
  json::IJsonArrayPtr drives = json::NewJsonArray();
  for (const std::string& root : ostools::GetLogicalDriveList()) {
    const wchar_t* type = nullptr;
    switch (::GetDriveTypeA(root.c_str())) {
      case DRIVE_REMOVABLE: type = L"removable"; break;
      case DRIVE_FIXED: type = L"fixed"; break;
      // Network drives are reported as removable and CD-ROM drives as remote, as pages know them.
      case DRIVE_REMOTE: type = L"removable"; break;
      case DRIVE_CDROM: type = L"remote"; break;
      case DRIVE_RAMDISK: type = L"ramdisk"; break;
      // Skips the drive altogether, as the continue belongs to the loop: unknown types and roots
      // without a volume are not listed.
      default: continue;
    }
    json::IJsonObjectPtr drive = json::NewJsonObject();
    // A root such as "C:\" is shown as "C:".
    drive->AddString(L"name", WithoutTrailingSeparators(win::AnsiToWide(root)));
    drive->AddString(L"type", type);
    drives->AddObject(drive);
  }
  return drives->ToString();
}

std::int64_t DiskFree(const std::wstring& drive) { return ostools::GetDiskFreeBytes(drive); }
std::int64_t DiskSize(const std::wstring& drive) { return ostools::GetDiskTotalBytes(drive); }

}  // namespace nimbrel::machine
