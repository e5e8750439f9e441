/*
 * Reads whole files, decodes their bytes to wide text, and deletes folder trees or just their
 * contents. Reading and decoding are separate steps that the caller chains. Both deletion entry
 * points first normalise and check the path with FolderAttributes, then share one recursive walk
 * that treats links apart from real folders.
 */
#include "Win/FileText.h"

#include <windows.h>

#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/FolderEntries.h"
#include "Win/Handle.h"

namespace win {

namespace {

// Text without a zero is returned unchanged; "ab", zero, "cd" becomes "ab".
std::wstring UpToZero(std::wstring text) {
  const size_t zero = text.find(L'\0');
  if (zero != std::wstring::npos) text.resize(zero);
  return text;
}

// Removes a junction or symbolic link itself.
void RemoveLink(const std::wstring& path, DWORD attributes) {
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  // DeleteFileW refuses directories, so a link with the directory attribute needs
  // RemoveDirectoryW, which leaves the target's contents alone.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    ::RemoveDirectoryW(path.c_str());
  } else {
    ::DeleteFileW(path.c_str());
  }
}

void DeleteContents(const std::wstring& folder, bool recursive) {
  win::ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) {
    const std::wstring path = folder + L"\\" + data.cFileName;
    const bool isFolder = win::IsFolderEntry(data);
    // This comes before the link test, so a non-recursive call also keeps links to folders, while
    // links to files are removed.
    if (isFolder && !recursive) return;
    // A junction carries the directory attribute too; testing for a folder first would recurse
    // into its target.
    if (win::IsLinkEntry(data)) {
      RemoveLink(path, data.dwFileAttributes);
    } else if (isFolder) {
      // RemoveDirectoryW takes only an empty folder, so the contents go first.
      DeleteContents(path, true);
      ::RemoveDirectoryW(path.c_str());
    } else {
      ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileW(path.c_str());
    }
  });
}

// The folder's path without trailing separators and its attributes; INVALID_FILE_ATTRIBUTES
// when it is not an existing folder.
DWORD FolderAttributes(const std::wstring& input, std::wstring& folder) {
  folder = input;
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  // A path made only of separators ends up empty here and is refused.
  if (folder.empty()) return INVALID_FILE_ATTRIBUTES;
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return INVALID_FILE_ATTRIBUTES;
  }
  return attributes;
}

}  // namespace

bool ReadFileBytes(const std::wstring& path, std::string& bytes) {
  // Cleared before opening, so a failed open leaves no earlier content behind.
  bytes.clear();
  win::UniqueFile f(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
  if (!f) return false;
  char buf[65536];
  DWORD n = 0;
  while (::ReadFile(f.get(), buf, sizeof buf, &n, nullptr) && n > 0) bytes.append(buf, n);
  return true;
}

std::wstring StreamToText(std::string_view bytes) {
  if (bytes.size() <= 5) return {};
  const auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (b(0) == 0xFF && b(1) == 0xFE) {
    // Two bytes of mark are skipped and an odd last byte is dropped: 9 bytes give (9-2)/2 = 3
    // characters.
    std::wstring text((bytes.size() - 2) / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i) {
      // Low byte first: 41 00 gives 0x0041, "A".
      text[i] = wchar_t(b(2 + 2 * i) | (b(3 + 2 * i) << 8));
    }
    return UpToZero(std::move(text));
  }
  if (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) {
    return UpToZero(text::Utf8ToWide(bytes.substr(3)));
  }
  return UpToZero(win::AnsiToWide(bytes));
}

void DeleteFolderTree(const std::wstring& input) {
  std::wstring folder;
  const DWORD attributes = FolderAttributes(input, folder);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // Checked before the walk, since listing a linked folder would list its target.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    RemoveLink(folder, attributes);
    return;
  }
  DeleteContents(folder, true);
  ::RemoveDirectoryW(folder.c_str());
}

void DeleteFolderContents(const std::wstring& input, bool recursive) {
  std::wstring folder;
  const DWORD attributes = FolderAttributes(input, folder);
  // A folder that is itself a link is left alone: its contents lie elsewhere.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return;
  DeleteContents(folder, recursive);
}

}  // namespace win
