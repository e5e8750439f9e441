#pragma once
// Whole-folder routines of the daemon. None of them enters a junction or symbolic link: a link
// found inside a folder is listed as nothing, copied as nothing and deleted as the link itself,
// so a link planted in a package or install folder never leads the daemon outside it.
#include <string>
#include <vector>

namespace wardmill {

// Appends the full path of every file below the folder whose name matches the mask ("*", "?",
// case ignored): each folder's own files before those of its sub-folders.
void ListFiles(const std::wstring& folder, std::vector<std::wstring>& list,
               const std::wstring& mask = L"*");
// Deletes everything below the folder and the folder itself; each file or folder that cannot
// be deleted is written to the trace log and the deletion goes on.
void DeleteDirTree(const std::wstring& folder);
// Deletes the folder's files and, when recursive, its sub-folders; the folder stays.
void ClearDir(const std::wstring& folder, bool recursive);
// Copies every file below `source` to the same place below `target`, overwriting, except the
// files `skip` names (full source paths, case ignored). The failed copies' source paths are
// returned; an empty list means every file was copied.
std::vector<std::wstring> CopyTree(const std::wstring& source, const std::wstring& target,
                                   const std::vector<std::wstring>& skip = {});
// The whole file's bytes (opened without denying anyone access); "" on any failure.
std::string ReadFileText(const std::wstring& path);

}  // namespace wardmill
