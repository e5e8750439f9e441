/*
 * Loads a tracking library at run time, binds two of its exports by name and forwards page events
 * to it as writable, single-byte text. TrackingSdk builds the one shared instance when first
 * asked, and the constructor then loads, binds and initialises in that order. Enable and Track
 * reach the module through that instance, and destroying a page object releases it.
 */
#include "ZQEnvUpdate.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Binders/BindExport.h"
#include "OsTools/DiskInfo.h"
#include "OsTools/FileFacts.h"
#include "Text/KvPair.h"
#include "Text/PathText.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/GuardedCall.h"
#include "Win/ModulePath.h"
#include "ops/SettingsRules.h"

namespace nimbrel::bridges {
namespace {

// Digits of the tracking module's area code taken from the tax office code.
constexpr std::size_t kTrackingAreaDigits = 4;

// A writable copy of the text: at least kTrackingBufferBytes, and always its whole length with
// the terminator, so no text is cut or written past the buffer.
std::vector<char> ParameterBuffer(const std::string& text) {
  // The extra 1 is the terminator: a 20-byte text gets 10240 bytes, a 10240-byte text gets 10241.
  std::vector<char> buffer(std::max(kTrackingBufferBytes, text.size() + 1), '\0');
  std::copy(text.begin(), text.end(), buffer.begin());
  return buffer;
}

std::wstring LibraryFileOfThisMachine() {
  // The copy under the system drive wins; the one beside the host program is the fallback,
  // returned without checking that it exists.
  const std::wstring shared =
      win::AnsiToWide(ostools::SystemDriveEnv()) + L"\\Tamberk\\EnvUpdate\\ZQEnvUpdateSDK.dll";
  if (win::FileExists(shared)) return shared;
  return text::FolderOf(win::ModulePath(nullptr)) + L"ZQEnvUpdateSDK.dll";
}

std::wstring CommonIniOfThisMachine() {
  wchar_t windows[MAX_PATH] = {};
  ::GetWindowsDirectoryW(windows, MAX_PATH);
  // Only the drive is kept: "C:\Windows" gives "C:" and so "C:\Tamberk\common\KQCommon.ini".
  return std::wstring(windows, 2) + L"\\Tamberk\\common\\KQCommon.ini";
}

}  // namespace

std::wstring ReadAreaCode(const std::wstring& commonIni) {
  if (!win::FileExists(commonIni)) return L"0000";
  return ops::AreaCodeFromCommonIni(ostools::ReadIniValue(commonIni, L"QYXX", L"SWJGDM", L""),
                                    ostools::ReadIniValue(commonIni, L"Common", L"Areacode", L""),
                                    kTrackingAreaDigits)
      .value_or(L"0000");
}

// Each early return leaves a usable object. Without the initialise export the library stays held,
// so Loaded() is still true; that is why TrackCustomEvent tests track_ separately.
TZQEnvUpdate::TZQEnvUpdate(const std::wstring& libraryFile, const std::wstring& commonIni) {
  if (!win::FileExists(libraryFile)) return;
  library_.reset(::LoadLibraryW(libraryFile.c_str()));
  if (!library_) return;
  binders::BindExport(library_.get(), "InitializeZQEnvUpdate", initialize_);
  binders::BindExport(library_.get(), "TrackCustomData", track_);
  if (!initialize_) return;
  std::vector<char> parameters =
      ParameterBuffer(text::MakeKvPair("AreaCode", win::WideToAnsi(ReadAreaCode(commonIni))));
  char* buffer = parameters.data();
  // A failure (logged) counts as result -1, which nothing uses.
  win::CallOutsideOr("ZQEnvUpdateSDK.InitializeZQEnvUpdate", -1,
                     [&] { return initialize_(buffer); });
}

void TZQEnvUpdate::TrackCustomEvent(const std::string& userId, const std::string& productId,
                                    const std::string& theme, const std::string& data) {
  if (!library_ || !track_) return;
  std::vector<char> parameters = ParameterBuffer(text::MakeKvPair("gatherData", data));
  // The export takes a pointer to the text pointer. Passing this local's address means a changed
  // pointer cannot disturb the vector, which still frees its own storage.
  char* variable = parameters.data();
  const char* user = userId.c_str();
  const char* product = productId.c_str();
  const char* subject = theme.c_str();
  // An event the module fails on is dropped (its failure is logged).
  win::CallOutsideOr("ZQEnvUpdateSDK.TrackCustomData", -1,
                     [&] { return track_(user, product, subject, &variable); });
}

namespace {
std::unique_ptr<TZQEnvUpdate> gSdk;
}  // namespace

TZQEnvUpdate& TrackingSdk() {
  // A failed load is remembered too: the object exists without a library, and loading is tried
  // again only after ReleaseTrackingSdk. References returned earlier dangle once that has run.
  if (!gSdk) {
    gSdk = std::make_unique<TZQEnvUpdate>(LibraryFileOfThisMachine(), CommonIniOfThisMachine());
  }
  return *gSdk;
}

void ReleaseTrackingSdk() { gSdk.reset(); }

THotGatherMethods::~THotGatherMethods() { ReleaseTrackingSdk(); }

bool THotGatherMethods::Enable() { return TrackingSdk().Loaded(); }

bool THotGatherMethods::Track(const std::wstring& theme, const std::wstring& data,
                              const std::wstring& uid, const std::wstring& pid) {
  try {
    // Both IDs are required, while theme and data may be empty.
    if (!TrackingSdk().Loaded() || uid.empty() || pid.empty()) return false;
    TrackingSdk().TrackCustomEvent(win::WideToAnsi(uid), win::WideToAnsi(pid),
                                   win::WideToAnsi(theme), win::WideToAnsi(data));
    return true;
  } catch (const std::exception& e) {
    ::OutputDebugStringW((L"[THotGatherMethods.Track]" + win::AnsiToWide(e.what())).c_str());
    return false;
  }
}

}  // namespace nimbrel::bridges
