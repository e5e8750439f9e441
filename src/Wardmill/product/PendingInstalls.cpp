#include "product/PendingInstalls.h"

#include <windows.h>

#include "Text/Utf.h"
#include "Win/FolderEntries.h"
#include "crypto/Sha1.h"
#include "util/Folders.h"

namespace wardmill {
namespace {

constexpr std::wstring_view kPendingExtension = L".json";
constexpr std::wstring_view kHeldExtension = L".held";

// A digest of the folder's name as the system compares it: one note per folder, whatever the
// manifest's spelling, and a file name that holds no character a path forbids.
std::wstring NotePath(const Folders& folders, const std::wstring& installDir,
                      std::wstring_view extension) {
  const std::string digest = crypto::SHA1DigestToHex(
      crypto::SHA1String(text::WideToUtf8(UpperText(WithoutTrailingBackslash(installDir)))));
  return folders.PendingInstallsFolder() + text::Utf8ToWide(digest) + std::wstring(extension);
}

std::vector<std::wstring> Notes(const Folders& folders, std::wstring_view extension) {
  std::vector<std::wstring> notes;
  const std::wstring folder = folders.PendingInstallsFolder();
  win::ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) {
    // Only whole notes: a write cut short leaves its temporary file beside them.
    const std::wstring name = data.cFileName;
    if (!win::IsFolderEntry(data) && name.size() > extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
      notes.push_back(folder + name);
    }
    return true;
  });
  return notes;
}

}  // namespace

std::wstring PendingNotePath(const Folders& folders, const std::wstring& installDir) {
  return NotePath(folders, installDir, kPendingExtension);
}

std::vector<std::wstring> PendingNotes(const Folders& folders) {
  return Notes(folders, kPendingExtension);
}

std::wstring HeldNotePath(const Folders& folders, const std::wstring& installDir) {
  return NotePath(folders, installDir, kHeldExtension);
}

std::vector<std::wstring> HeldNotes(const Folders& folders) {
  return Notes(folders, kHeldExtension);
}

std::string HeldFile::Serialize() const {
  return installation + "\n" + text::WideToUtf8(relative) + "\n";
}

std::optional<HeldFile> HeldFile::Parse(std::string_view bytes) {
  // Two lines, each ended by "\n": a note cut short is no note.
  if (bytes.empty() || bytes.back() != '\n') return std::nullopt;
  bytes.remove_suffix(1);
  const size_t split = bytes.find('\n');
  if (split == 0 || split == std::string_view::npos || split + 1 == bytes.size()) {
    return std::nullopt;
  }
  const std::string_view path = bytes.substr(split + 1);
  if (path.find('\n') != std::string_view::npos) return std::nullopt;
  return HeldFile{std::string(bytes.substr(0, split)), text::Utf8ToWide(path)};
}

}  // namespace wardmill
