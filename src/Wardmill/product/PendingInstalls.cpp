#include "product/PendingInstalls.h"

#include <windows.h>

#include <string_view>

#include "Text/Utf.h"
#include "Win/FolderEntries.h"
#include "crypto/Sha1.h"
#include "util/Folders.h"

namespace wardmill {
namespace {

constexpr std::wstring_view kExtension = L".json";

}  // namespace

std::wstring PendingNotePath(const Folders& folders, const std::wstring& installDir) {
  // A digest of the folder's name as the system compares it: one note per folder, whatever
  // the manifest's spelling, and a file name that holds no character a path forbids.
  const std::string digest = crypto::SHA1DigestToHex(
      crypto::SHA1String(text::WideToUtf8(UpperText(WithoutTrailingBackslash(installDir)))));
  return folders.PendingInstallsFolder() + text::Utf8ToWide(digest) + std::wstring(kExtension);
}

std::vector<std::wstring> PendingNotes(const Folders& folders) {
  std::vector<std::wstring> notes;
  const std::wstring folder = folders.PendingInstallsFolder();
  win::ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) {
    // Only whole notes: a write cut short leaves its temporary file beside them.
    const std::wstring name = data.cFileName;
    if (!win::IsFolderEntry(data) && name.size() > kExtension.size() &&
        name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) == 0) {
      notes.push_back(folder + name);
    }
    return true;
  });
  return notes;
}

}  // namespace wardmill
