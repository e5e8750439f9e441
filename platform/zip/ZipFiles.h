#pragma once
// Zip archives on disk (Windows, wide paths): the file source, the folder sink and the two calls
// most callers need.
//
//   std::wstring error;
//   auto archive = zip::OpenArchiveFile(L"C:\\App\\res.zip", &error);   // nullptr: see error
//   zip::ExtractArchiveFile(L"pkg.zip", L"C:\\Target", {}, &error);      // false: see error
//
// An open archive keeps its file open, shared for reading only (it cannot change underneath).
#include <memory>
#include <string>
#include <string_view>

#include "ZipArchive.h"
#include "ZipExtract.h"

namespace zip {

// Names stored without the UTF-8 flag are code page 936.
std::wstring DecodeCodePage936(std::string_view bytes);

// The file as a random-access source; nullptr with *error set (the system's message) on failure.
std::unique_ptr<Source> OpenFileSource(const std::wstring& path, std::wstring* error);

// Opens an archive file with code-page-936 names.
std::unique_ptr<Archive> OpenArchiveFile(const std::wstring& path, std::wstring* error);

// A target folder (made when missing) for ExtractAll. A path resolves inside it unless it
// leaves the folder or passes through a link (reparse point) below it.
std::unique_ptr<FolderSink> MakeFolderSink(const std::wstring& folder);

// Opens `archivePath` and extracts all of it into `folder` under the checks of ExtractAll.
bool ExtractArchiveFile(const std::wstring& archivePath, const std::wstring& folder,
                        const ExtractLimits& limits, std::wstring* error);

}  // namespace zip
