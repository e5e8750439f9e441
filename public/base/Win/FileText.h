#pragma once
// Reading whole files and texts by byte-order mark, and deleting folder trees.
#include <string>
#include <string_view>

namespace win {

// The bytes of the whole file (shared for reading and writing with others); false when it
// cannot be opened.
bool ReadFileBytes(const std::wstring& path, std::string& bytes);

// FF FE: UTF-16LE; EF BB BF: UTF-8; otherwise the system code page. The text ends at the first
// zero character. Streams of 5 bytes or fewer give "".
std::wstring StreamToText(std::string_view bytes);

// Deletes the folder with everything below it, depth first; read-only files are deleted too.
// Junctions and symbolic links are removed themselves, never entered, so nothing outside the
// folder is touched. Failures of single deletions are ignored.
void DeleteFolderTree(const std::wstring& folder);
// Deletes what the folder holds but keeps the folder: its files, and when `recursive` its
// sub-folders with everything below them (links removed the same way, never entered).
void DeleteFolderContents(const std::wstring& folder, bool recursive);

}  // namespace win
