#pragma once
// TZQEnvUpdate: the binding of the maker's usage-tracking module "ZQEnvUpdateSDK.dll" (under the
// system drive the environment names, else beside the host program), initialised once with the
// machine's four-digit area code; and THotGatherMethods, the page object over it. Main thread.
#include <string>

#include "Win/Handle.h"

namespace nimbrel::bridges {

// Parameter texts hold at least this many bytes with their terminator; a longer event text gets
// a buffer of its own length.
constexpr std::size_t kTrackingBufferBytes = 10240;

class TZQEnvUpdate {
 public:
  // Loads the library when the file exists and initialises it with the area code read from
  // `commonIni` ("<drive of the Windows folder>\Tamberk\common\KQCommon.ini" for the process).
  TZQEnvUpdate(const std::wstring& libraryFile, const std::wstring& commonIni);
  bool Loaded() const { return static_cast<bool>(library_); }
  // Forwards one event (single-byte texts) when the library is loaded.
  void TrackCustomEvent(const std::string& userId, const std::string& productId,
                        const std::string& theme, const std::string& data);

 private:
  using InitializeFn = int(__stdcall*)(char* parameters);
  using TrackFn = int(__stdcall*)(const char* userId, const char* productId, const char* theme,
                                  char** parameters);
  win::UniqueModule library_;
  InitializeFn initialize_ = nullptr;
  TrackFn track_ = nullptr;
};

// The area code the tracking module is given: four digits from the common INI file, "0000" when
// the file is missing or names none.
std::wstring ReadAreaCode(const std::wstring& commonIni);

// The process's tracking module, bound and initialised on first use; released with the page
// object (the plug-in is unloaded).
TZQEnvUpdate& TrackingSdk();
void ReleaseTrackingSdk();

class THotGatherMethods {
 public:
  ~THotGatherMethods();
  bool Enable();
  // True when the event went to the module: it is loaded and both IDs are given.
  bool Track(const std::wstring& theme, const std::wstring& data, const std::wstring& uid,
             const std::wstring& pid);
};

}  // namespace nimbrel::bridges
