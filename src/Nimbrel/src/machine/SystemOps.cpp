/*
 * Gathers facts about the machine and returns them as JSON text: Windows version, locale, user and
 * host, network adapters and memory; it also makes GUIDs and time stamps. GetMacAddress takes the
 * adapters from the registry, asks the device of each usable one for its address through
 * PermanentAddress, and then drops repeats and sorts. An adapter that cannot be read is left out
 * and does not fail the call. The functions keep no state between calls, so each call queries the
 * system afresh.
 */
#include "SystemOps.h"

#include <windows.h>

#include <winioctl.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Json/JsonIntf.h"
#include "OsTools/SystemInfo.h"
#include "Win/Ansi.h"
#include "Win/FileTimes.h"
#include "Win/Handle.h"

namespace nimbrel::machine {
namespace {

constexpr wchar_t kNetworkCardsKey[] =
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\";
// The NDIS query of an adapter device and the object of its permanent address.
constexpr DWORD kNdisQueryIoctl = 0x00170002;
constexpr DWORD kOidPermanentAddress = 0x01010101;
constexpr DWORD kAdapterValueBytes = 1024;
constexpr DWORD kAddressBufferBytes = 256;

// RtlGetNtVersionNumbers is looked up at run time and is not affected by the program's manifest,
// as GetVersionEx is from Windows 8.1 on. Without the export both numbers stay 0, for which
// WindowsVersionName has no name.
void NtVersion(std::uint32_t& major, std::uint32_t& minor) {
  using Numbers = void(WINAPI*)(DWORD*, DWORD*, DWORD*);
  const auto numbers = reinterpret_cast<Numbers>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetNtVersionNumbers")));
  DWORD ma = 0, mi = 0, build = 0;
  if (numbers) numbers(&ma, &mi, &build);
  major = ma;
  minor = mi;
}

// A text value of at most kAdapterValueBytes bytes, always ending within the buffer.
std::wstring AdapterValue(HKEY key, const wchar_t* name) {
  // One wchar_t more than the query may fill: 1024 bytes are 512 characters, so index 512 is still
  // free for the zero written below.
  wchar_t value[kAdapterValueBytes / sizeof(wchar_t) + 1] = {};
  DWORD size = kAdapterValueBytes;
  DWORD type = 0;
  // A value longer than the buffer fails with ERROR_MORE_DATA and gives "", not a shortened text.
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return {};
  }
  // The registry may hold a string without its terminating zero, so one is set right after the
  // bytes that were returned.
  value[std::min<DWORD>(size, kAdapterValueBytes) / sizeof(wchar_t)] = 0;
  return value;
}

// Opens the adapter's device under its plain service name or, failing that, with the NPF_ prefix,
// and queries it for the address. The result is hex pairs such as 00-1A-2B; "" when neither name
// opens or the query fails.
std::wstring PermanentAddress(const std::wstring& serviceName) {
  win::UniqueFile device;
  for (const wchar_t* prefix : {L"\\\\.\\", L"\\\\.\\NPF_"}) {
    device.reset(::CreateFileW((prefix + serviceName).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr));
    if (device) break;
  }
  if (!device) return {};
  DWORD oid = kOidPermanentAddress;
  unsigned char address[kAddressBufferBytes] = {};
  DWORD returned = 0;
  if (!::DeviceIoControl(device.get(), kNdisQueryIoctl, &oid, sizeof oid, address, sizeof address,
                         &returned, nullptr)) {
    return {};
  }
  std::wstring text;
  // Only the bytes the driver reported are turned into text, so the length of the address comes
  // from the device and is not assumed.
  for (DWORD i = 0; i < std::min<DWORD>(returned, sizeof address); ++i) {
    wchar_t hex[4];
    // Two digits for every byte, so 10 becomes 0A. The fixed width lets GetMacAddress sort the
    // texts in the same order as the bytes.
    std::swprintf(hex, 4, L"%02X", address[i]);
    if (!text.empty()) text += L'-';
    text += hex;
  }
  return text;
}

}  // namespace

std::wstring WindowsVersionName(std::uint32_t major, std::uint32_t minor) {
  struct Known {
    std::uint32_t major, minor;
    const wchar_t* name;
  };
  static const Known known[] = {
      {3, 51, L"windows NT 3.51"}, {4, 0, L"windows NT 4.0"}, {5, 0, L"windows 2000"},
      {5, 1, L"windows XP"},       {5, 2, L"windows 2003"},   {6, 0, L"windows VISTA"},
      {6, 1, L"windows 7"},        {6, 2, L"windows 8"},      {6, 3, L"windows 8.1"},
      {10, 0, L"windows 10"},
  };
  for (const Known& k : known) {
    // Both numbers must match exactly: 6 and 1 give "windows 7", while an unlisted pair such as 6
    // and 4 gives "", and GetOSInfo then omits "name".
    if (k.major == major && k.minor == minor) return k.name;
  }
  return {};
}

std::wstring GetOSInfo() {
  std::uint32_t major = 0, minor = 0;
  NtVersion(major, minor);
  json::IJsonObjectPtr info = json::NewJsonObject();
  // "major.minor" read as a decimal number: 6.1, 6.3, 10.
  const std::wstring versionText = std::to_wstring(major) + L"." + std::to_wstring(minor);
  if (minor == 0) {
    info->AddInteger(L"version", major);
  } else {
    // Parsing the joined text copes with a minor number of two digits: 3 and 51 give 3.51, where 3
    // + 51 / 10.0 would give 8.1.
    info->AddFloat(L"version", std::wcstod(versionText.c_str(), nullptr));
  }
  info->AddBoolean(L"win64", ostools::IsWindows64());
  const std::wstring name = WindowsVersionName(major, minor);
  if (!name.empty()) info->AddString(L"name", name);
  info->AddString(L"country", ostools::GetLocaleInfoText(LOCALE_SISO3166CTRYNAME));
  info->AddString(L"language", ostools::GetLocaleInfoText(LOCALE_SISO639LANGNAME));
  info->AddString(L"username", ostools::GetLoginUserName());
  const std::wstring host = ostools::GetComputerNameText();
  info->AddString(L"hostname", host);
  info->AddString(L"ip", win::AnsiToWide(ostools::HostToIPv4(win::WideToAnsi(host))));
  return info->ToString();
}

std::wstring GetMacAddress() {
  struct Adapter {
    std::wstring id, desc, mac;
  };
  std::vector<Adapter> adapters;
  win::UniqueRegKey cards;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kNetworkCardsKey, 0, KEY_READ, cards.put()) ==
      ERROR_SUCCESS) {
    for (DWORD index = 0;; ++index) {
      wchar_t name[256] = {};
      // Set again in each round, because RegEnumKeyExW replaces it with the length of the name it
      // found; a short name would otherwise shrink the room for the next one.
      DWORD length = 256;
      if (::RegEnumKeyExW(cards.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS) {
        break;
      }
      win::UniqueRegKey card;
      if (::RegOpenKeyExW(cards.get(), name, 0, KEY_READ, card.put()) != ERROR_SUCCESS) continue;
      const std::wstring desc = AdapterValue(card.get(), L"Description");
      const std::wstring service = AdapterValue(card.get(), L"ServiceName");
      if (desc.empty() || service.empty()) continue;
      const std::wstring mac = PermanentAddress(service);
      // When cards share an address, the first one enumerated keeps its id and description. An
      // empty address is never stored, so it never counts as known.
      const bool known = std::any_of(adapters.begin(), adapters.end(),
                                     [&](const Adapter& a) { return a.mac == mac; });
      if (!mac.empty() && !known) adapters.push_back({name, desc, mac});
    }
  }
  std::stable_sort(adapters.begin(), adapters.end(),
                   [](const Adapter& a, const Adapter& b) { return a.mac < b.mac; });
  json::IJsonArrayPtr list = json::NewJsonArray();
  for (const Adapter& a : adapters) {
    json::IJsonObjectPtr item = json::NewJsonObject();
    item->AddString(L"id", a.id);
    item->AddString(L"desc", a.desc);
    item->AddString(L"mac", a.mac);
    list->AddObject(item);
  }
  return list->ToString();
}

std::wstring GetMemoryStatus() {
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  ::GlobalMemoryStatus(&status);
  json::IJsonObjectPtr info = json::NewJsonObject();
  // The load is a percentage from 0 to 100; the six values after it are bytes.
  info->AddInteger(L"Usage", status.dwMemoryLoad);
  info->AddInteger(L"totalPhys", status.dwTotalPhys);
  info->AddInteger(L"availPhys", status.dwAvailPhys);
  info->AddInteger(L"totalPageFile", status.dwTotalPageFile);
  info->AddInteger(L"availPageFile", status.dwAvailPageFile);
  info->AddInteger(L"totalVirtual", status.dwTotalVirtual);
  info->AddInteger(L"availVirtual", status.dwAvailVirtual);
  return info->ToString();
}

std::wstring CreateGUID() { return ostools::NewGuidString(); }

// Local time is set back when daylight saving ends, so a later stamp can be smaller than an
// earlier one. Do not rely on stamps being unique or rising.
std::int64_t CreateTimeStampInt() { return win::LocalUnixMillisNow(); }

std::wstring CreateTimeStamp() { return std::to_wstring(CreateTimeStampInt()); }

}  // namespace nimbrel::machine
