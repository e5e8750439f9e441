#pragma once
// The calling contract of the sibling product's outside libraries: the application API library
// ("KWBAppSafeguard.dll" on its disk or mirror, "KWBAppAPI.dll" when installed) and the device
// library "UniqUDiskAPI.dll". Every export is stdcall. A result buffer is one the caller
// allocated, into which the library writes a zero-terminated KvList text (wide, or ANSI for the
// version and the taxpayer query); it is passed either as the address of a variable that points
// to the buffer (V) or as the buffer's own address (B), fixed per export.
#include <cstddef>
#include <cstdint>

namespace binders::kwb {

// Size of the buffers the main program passes for its queries (the caller terminates the last
// byte before reading).
inline constexpr std::size_t kQueryBufferBytes = 1024;

// "GetKWBVersion" (V, ANSI KvList with "version").
using VersionFn = int(__stdcall*)(char** buffer);
// "KWBGetTaxpayer" (B, ANSI KvList with "taxpayerfile").
using TaxpayerFn = int(__stdcall*)(char* buffer);
// "KWBInsertUpdateEvent", "KWBIsInsert", "KWBStartup", "GetKWB5Sign".
using NoArgFn = int(__stdcall*)();

// Device library; `work` is a zero-filled work area of kDeviceWorkBytes passed to each call.
inline constexpr std::size_t kDeviceWorkBytes = 1024;
using OrvoInitFn = int(__stdcall*)(const char* options, void* work);  // 0: ready
using OrvoSelectDeviceFn = int(__stdcall*)(int index, void* work);
using OrvoFileIsExistFn = int(__stdcall*)(const char* name, std::uint8_t* exists, void* work);
using OrvoReadFileFn = int(__stdcall*)(const char* name, const char* destination, void* work);
using OrvoFreeFn = int(__stdcall*)(void* work);

// "KwbQovInfo.dll" beside the host program: "GetKwbInfo" fills the record and answers whether a
// product device is inserted (a one-byte Boolean).
struct QovInfoRecord {
  char kfqpf[3];
  char cdrompf[3];
  std::uint8_t versionType;  // 0 unknown, 1 qov40, 2 qov51, 3 qov52, 4 qov60, 5 qov61
  char qovCpbm[51];
  char reserved[2];
};
static_assert(sizeof(QovInfoRecord) == 60);
using GetKwbInfoFn = std::uint8_t(__stdcall*)(QovInfoRecord* record);

// The progress procedure of the library's jobs: one KvList with "Msg", "Pos" and "Tag".
using ProgressProc = void(__stdcall*)(const char* kvList);

}  // namespace binders::kwb
