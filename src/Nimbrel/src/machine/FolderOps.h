#pragma once
// Operations on folders, drives and the shell's special folders for the page methods. Walks of a
// folder tree never enter a junction or symbolic link: what a link points at lies outside the
// tree. Main thread (the page handlers).
#include <cstdint>
#include <string>

namespace nimbrel::machine {

// Copies the source tree into the target (made when missing); with `ignoreIfExists` existing
// target files are kept, otherwise overwritten (a target file that cannot be overwritten is
// moved aside into "__DeleteFiles" with a time suffix first). False for an empty argument, a
// missing source, a target inside (or equal to) the source, or the first step that fails.
// Linked folders inside the source are not copied.
bool CopyDir(const std::wstring& source, const std::wstring& target, bool ignoreIfExists);
// Host-relative; empties the folder and removes it. Refused (false) for an empty argument and
// for the host program's folder or a folder above it.
bool RemoveDir(const std::wstring& folder);
// Host-relative; deletes the files of the folder, and its sub-folders when recursive. Does
// nothing for an empty argument or the host program's folder or a folder above it.
void EmptyDir(const std::wstring& folder, bool recursive);

// Host-relative; a JSON array of the folder's entries ("[]" for an empty name or a missing
// folder): {"name", "type":"dir"} or {"name", "lib", "type":"file", "time", "size", "sizeStr"},
// then "readonly", "hidden", "link" when set.
std::wstring GetFilesOfDir(const std::wstring& folder);
// A JSON summary of the tree: {"name", "readonly", "hidden", "sysfile", "time", "filesCount",
// "filesSize", "filesSizeStr", "dirsCount"}; "" for an empty name or a missing folder.
std::wstring GetDirInfos(const std::wstring& folder);

std::wstring GetSystemDrive();
// The user's folder, or all users' when `common`.
std::wstring GetDesktopDir(bool common);
std::wstring GetProgramsDir(bool common);
std::wstring GetStartMenuDir(bool common);
std::wstring GetStartupDir(bool common);
std::wstring GetFontsDir();
std::wstring GetSendToDir();
// A JSON array of the drives of types 2 to 6: {"name":"C:","type":"fixed"}, ...
std::wstring GetAllDrivers();
// Bytes free for the caller / in all on the volume of a drive or folder; -1 on failure.
std::int64_t DiskFree(const std::wstring& drive);
std::int64_t DiskSize(const std::wstring& drive);

}  // namespace nimbrel::machine
