// Fuzzes the extraction of update packages into a folder kept in memory. Whatever the archive:
// no folder or file is made outside the target, nor through the target's link "link" that leads
// outside; a file is made only in a folder made before it; nothing at all is made when an entry's
// name is refused; no file or archive unpacks beyond the caps; and an extraction that succeeds
// leaves every file holding its entry's bytes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "Text/Utf.h"
#include "zip/ZipArchive.h"
#include "zip/ZipExtract.h"

namespace {

constexpr zip::ExtractLimits kLimits{1 << 16, 1 << 18};

std::wstring Folded(std::wstring path) {
  for (auto& c : path) c = text::WideLower(c);
  return path;
}

bool IsDeviceName(std::wstring piece) {
  piece = Folded(piece.substr(0, piece.find(L'.')));
  if (piece == L"con" || piece == L"prn" || piece == L"aux" || piece == L"nul") return true;
  return piece.size() == 4 && (piece.rfind(L"com", 0) == 0 || piece.rfind(L"lpt", 0) == 0) &&
         piece[3] >= L'1' && piece[3] <= L'9';
}

// Judged on the path alone: relative with "\" separators, every piece a plain name (not empty,
// "." or "..", no ":" of a drive or stream, no trailing dot or blank the system would drop, no
// device), and not under the target's link.
bool StaysInside(const std::wstring& path) {
  if (path.empty() || path.find_first_of(L":/") != std::wstring::npos) return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring piece = path.substr(start, end - start);
    if (piece.empty() || piece == L"." || piece == L".." || piece.back() == L'.' ||
        piece.back() == L' ' || IsDeviceName(piece))
      return false;
    if (start == 0 && Folded(piece) == L"link") return false;
    if (end == path.size()) return true;
    start = end + 1;
  }
}

class MemoryFolder : public zip::FolderSink {
 public:
  std::map<std::wstring, std::string> files;  // by folded path
  std::set<std::wstring> folders;             // folded
  bool touched = false;
  std::uint64_t total = 0;

  bool ResolvesInside(const std::wstring& relative) override {
    const std::wstring folded = Folded(relative);
    return folded != L"link" && folded.rfind(L"link\\", 0) != 0;
  }
  bool MakeFolder(const std::wstring& relative) override {
    Touch(relative);
    const std::wstring folded = Folded(relative);
    for (std::size_t cut = folded.find(L'\\'); cut != std::wstring::npos;
         cut = folded.find(L'\\', cut + 1))
      folders.insert(folded.substr(0, cut));
    folders.insert(folded);
    return true;
  }
  std::unique_ptr<zip::FileWriter> NewFile(const std::wstring& relative) override {
    Touch(relative);
    const std::wstring folded = Folded(relative);
    const std::size_t slash = folded.rfind(L'\\');
    if (slash != std::wstring::npos && !folders.count(folded.substr(0, slash))) __builtin_trap();
    if (folders.count(folded)) __builtin_trap();  // a file where a folder was made
    std::string& bytes = files[folded];
    total -= bytes.size();
    bytes.clear();
    return std::make_unique<Writer>(bytes, total);
  }
  void RemoveFile(const std::wstring& relative) override {
    Touch(relative);
    auto it = files.find(Folded(relative));
    if (it == files.end()) __builtin_trap();  // removes only what it made
    total -= it->second.size();
    files.erase(it);
  }

 private:
  struct Writer : zip::FileWriter {
    Writer(std::string& bytes, std::uint64_t& total) : bytes_(bytes), total_(total) {}
    bool Write(const char* data, std::size_t size) override {
      bytes_.append(data, size);
      total_ += size;
      if (bytes_.size() > kLimits.maxEntrySize || total_ > kLimits.maxTotalSize) __builtin_trap();
      return true;
    }
    bool Close() override { return true; }
    std::string& bytes_;
    std::uint64_t& total_;
  };

  void Touch(const std::wstring& relative) {
    touched = true;
    if (!StaysInside(relative)) __builtin_trap();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto archive = zip::Archive::Open(std::make_unique<zip::MemorySource>(bytes), nullptr, nullptr);
  if (!archive) return 0;
  bool refusedName = false;
  for (const zip::Entry& e : archive->Entries())
    refusedName = refusedName || zip::CheckEntryName(e.name, nullptr).empty();

  MemoryFolder folder;
  std::wstring error;
  const bool extracted = zip::ExtractAll(*archive, folder, kLimits, &error);
  if (refusedName && (extracted || folder.touched)) __builtin_trap();
  if (!extracted) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  // The last entry of each path decides what its file holds.
  std::map<std::wstring, std::string> expected;
  for (const zip::Entry& e : archive->Entries()) {
    if (e.IsFolder() && !e.IsSymlink()) continue;
    std::string content;
    if (!archive->ReadAll(e, content, kLimits.maxEntrySize)) __builtin_trap();
    expected[Folded(zip::CheckEntryName(e.name, nullptr))] = std::move(content);
  }
  if (expected != folder.files) __builtin_trap();
  return 0;
}
