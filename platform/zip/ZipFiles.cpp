#include "ZipFiles.h"

#include <windows.h>

#include <set>

#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "Win/SystemMessage.h"

namespace zip {
namespace {

class FileSource : public Source {
 public:
  FileSource(win::UniqueFile file, std::uint64_t size) : file_(std::move(file)), size_(size) {}
  std::uint64_t Size() override { return size_; }
  // Positional reads: no shared file pointer.
  bool ReadAt(std::uint64_t offset, void* data, std::size_t size) override {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
      OVERLAPPED at{};
      at.Offset = DWORD(offset);
      at.OffsetHigh = DWORD(offset >> 32);
      const DWORD want = DWORD(std::min<std::size_t>(size, 1u << 30));
      DWORD got = 0;
      if (!ReadFile(file_.get(), p, want, &got, &at) || got == 0) return false;
      p += got;
      offset += got;
      size -= got;
    }
    return true;
  }

 private:
  win::UniqueFile file_;
  std::uint64_t size_;
};

class FileWriterImpl : public FileWriter {
 public:
  explicit FileWriterImpl(win::UniqueFile file) : file_(std::move(file)) {}
  bool Write(const char* data, std::size_t size) override {
    while (size > 0) {
      DWORD done = 0;
      if (!WriteFile(file_.get(), data, DWORD(size), &done, nullptr) || done == 0) return false;
      data += done;
      size -= done;
    }
    return true;
  }
  // Closing reports a failed final write; the data is not forced to disk file by file (a crash
  // mid-extraction leaves an incomplete tree either way, and a flush per file costs more than
  // the whole extraction).
  bool Close() override { return CloseHandle(file_.release()) != FALSE; }

 private:
  win::UniqueFile file_;
};

class WinFolderSink : public FolderSink {
 public:
  explicit WinFolderSink(const std::wstring& folder) : root_(win::FullPathName(folder)) {
    if (!root_.empty() && root_.back() != L'\\') root_ += L'\\';
  }
  bool ResolvesInside(const std::wstring& relative) override {
    if (root_.empty()) return false;
    const std::wstring full = win::FullPathName(root_ + relative);
    if (full.size() <= root_.size() ||
        CompareStringOrdinal(full.c_str(), int(root_.size()), root_.c_str(), int(root_.size()),
                             TRUE) != CSTR_EQUAL)
      return false;
    // A link already below the target would carry the write elsewhere: look at every piece
    // that exists, from the target down.
    for (std::size_t start = root_.size();;) {
      const std::size_t next = full.find(L'\\', start);
      const std::wstring piece = full.substr(0, next);
      if (next == std::wstring::npos || !plainFolders_.count(piece)) {
        const DWORD attributes = GetFileAttributesW(piece.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) break;  // nothing exists below here
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return false;
        if (next != std::wstring::npos) plainFolders_.insert(piece);
      }
      if (next == std::wstring::npos) break;
      start = next + 1;
    }
    return true;
  }
  bool MakeFolder(const std::wstring& relative) override {
    return win::CreateFolderTree(root_ + relative);
  }
  std::unique_ptr<FileWriter> NewFile(const std::wstring& relative) override {
    const std::wstring path = root_ + relative;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
      SetFileAttributesW(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    win::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return nullptr;
    return std::make_unique<FileWriterImpl>(std::move(file));
  }
  void RemoveFile(const std::wstring& relative) override {
    DeleteFileW((root_ + relative).c_str());
  }

 private:
  std::wstring root_;  // full path with a trailing backslash
  // Folders already seen to exist without being links (the check of a whole archive looks at
  // the same folders over and over).
  std::set<std::wstring> plainFolders_;
};

}  // namespace

std::wstring DecodeCodePage936(std::string_view bytes) {
  if (bytes.empty()) return L"";
  const int n = MultiByteToWideChar(936, 0, bytes.data(), int(bytes.size()), nullptr, 0);
  std::wstring out(std::size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(936, 0, bytes.data(), int(bytes.size()), out.data(), n);
  return out;
}

std::unique_ptr<Source> OpenFileSource(const std::wstring& path, std::wstring* error) {
  win::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size)) {
    if (error)
      *error = L"zip: \"" + path + L"\" cannot be opened: " + win::SystemMessage(GetLastError());
    return nullptr;
  }
  return std::make_unique<FileSource>(std::move(file), std::uint64_t(size.QuadPart));
}

std::unique_ptr<Archive> OpenArchiveFile(const std::wstring& path, std::wstring* error) {
  auto source = OpenFileSource(path, error);
  if (!source) return nullptr;
  return Archive::Open(std::move(source), DecodeCodePage936, error);
}

std::unique_ptr<FolderSink> MakeFolderSink(const std::wstring& folder) {
  return std::make_unique<WinFolderSink>(folder);
}

bool ExtractArchiveFile(const std::wstring& archivePath, const std::wstring& folder,
                        const ExtractLimits& limits, std::wstring* error) {
  auto archive = OpenArchiveFile(archivePath, error);
  if (!archive) return false;
  if (!win::CreateFolderTree(folder)) {
    if (error)
      *error =
          L"zip: folder \"" + folder + L"\" cannot be made: " + win::SystemMessage(GetLastError());
    return false;
  }
  auto sink = MakeFolderSink(folder);
  return ExtractAll(*archive, *sink, limits, error);
}

}  // namespace zip
