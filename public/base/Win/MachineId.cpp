/*
 * Builds a text that identifies the computer from its network hardware. GetMachineId collects
 * addresses through GetMacList, which reads service names from the registry and asks each named
 * device for its address bytes, then sorts and joins them. An adapter that fails at any step is
 * skipped, and only an empty result leads to the GUID in the INI file. The finished text lives in
 * a function static filled under a once flag, so later calls touch neither registry nor devices.
 */
#include "Win/MachineId.h"

#include <windows.h>
#include <objbase.h>
#include <winioctl.h>

#include <algorithm>
#include <mutex>

#include "Text/PathText.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "Win/ModulePath.h"

namespace win {

namespace {

constexpr wchar_t kNetworkCards[] =
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards";
constexpr DWORD kIoctlNdisQueryGlobalStats = 0x00170002;
constexpr DWORD kOid8023PermanentAddress = 0x01010101;

// Answers an empty string for a missing value or one that is not text. An expandable value comes
// back with its variables unexpanded.
std::wstring ReadRegString(HKEY key, const wchar_t* name) {
  DWORD type = 0, size = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return {};
  }
  // One character more than stored keeps the text terminated. For "AB" stored with its terminator,
  // size is 6 bytes: 4 characters are allocated, cut to 3, then to 2 at the null.
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  size = DWORD(value.size() * sizeof(wchar_t));
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
      ERROR_SUCCESS) {
    return {};
  }
  value.resize(std::min<size_t>(value.size(), size / sizeof(wchar_t)));
  // The stored size may or may not include the terminator.
  value.resize(wcsnlen(value.c_str(), value.size()));
  return value;
}

std::wstring QueryAdapter(const std::wstring& serviceName) {
  win::UniqueFile device(
      ::CreateFileW((L"\\\\.\\" + serviceName).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!device) return {};
  DWORD oid = kOid8023PermanentAddress;
  unsigned char buffer[256] = {};
  DWORD returned = 0;
  if (!::DeviceIoControl(device.get(), kIoctlNdisQueryGlobalStats, &oid, sizeof oid, buffer,
                         sizeof buffer, &returned, nullptr)) {
    return {};
  }
  // The count may be 0; the empty text then makes GetMacList skip the adapter.
  return FormatHardwareAddress(buffer, std::min<DWORD>(returned, sizeof buffer));
}

std::wstring NewGuidText() {
  GUID g;
  ::CoCreateGuid(&g);
  wchar_t buf[40];
  swprintf(buf, 40, L"%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.Data1, g.Data2, g.Data3,
           g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
           g.Data4[7]);
  return buf;
}

}  // namespace

std::wstring GetStoredMachineGuid() {
  const std::wstring ini = MachineIdIniPath();
  wchar_t buf[128] = {};
  ::GetPrivateProfileStringW(L"Computer", L"COMPGUID", L"", buf, 128, ini.c_str());
  if (buf[0]) return buf;
  // The new text is returned even when storing it fails; the next process then makes another.
  const std::wstring guid = NewGuidText();
  // Writing fails when the folder is missing: create it, so the identity survives the process.
  win::CreateFolderTree(text::FolderOf(ini));
  ::WritePrivateProfileStringW(L"Computer", L"COMPGUID", guid.c_str(), ini.c_str());
  return guid;
}

std::wstring FormatHardwareAddress(const unsigned char* bytes, unsigned count) {
  static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
  std::wstring out;
  for (unsigned i = 0; i < count; ++i) {
    if (i) out += L'-';
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

void GetMacList(std::vector<std::wstring>& list) {
  win::UniqueRegKey cards;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kNetworkCards, 0, KEY_READ, cards.put()) !=
      ERROR_SUCCESS) {
    return;
  }
  std::vector<std::wstring> subKeys;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    // Set again on each pass, since the call replaces it with the length of the name read.
    DWORD len = 256;
    if (::RegEnumKeyExW(cards.get(), i, name, &len, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    subKeys.emplace_back(name, len);
  }
  // The last enumerated card comes first; GetMachineId sorts, so only direct callers see this
  // order.
  for (auto it = subKeys.rbegin(); it != subKeys.rend(); ++it) {
    win::UniqueRegKey card;
    if (::RegOpenKeyExW(cards.get(), it->c_str(), 0, KEY_READ, card.put()) != ERROR_SUCCESS) {
      continue;
    }
    const std::wstring service = ReadRegString(card.get(), L"ServiceName");
    if (service.empty()) continue;
    std::wstring address = QueryAdapter(service);
    if (!address.empty()) list.push_back(std::move(address));
  }
}

std::wstring MachineIdIniPath() {
  wchar_t system[MAX_PATH] = {};
  ::GetSystemDirectoryW(system, MAX_PATH);
  // Only the drive letter is used: "D:\Windows\system32" gives D, while a failed query leaves the
  // buffer zeroed and gives C.
  std::wstring path(1, system[0] ? system[0] : L'C');
  path += L":\\Tamberk\\Common\\KQCommon.ini";
  return path;
}

std::wstring GetMachineId() {
  static std::once_flag once;
  static std::wstring id;
  std::call_once(once, [] {
    std::vector<std::wstring> list;
    GetMacList(list);
    // Sorting keeps the identity the same when the registry lists the cards in another order.
    std::sort(list.begin(), list.end(), [](const std::wstring& a, const std::wstring& b) {
      return ::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) ==
             CSTR_LESS_THAN;
    });
    for (size_t i = 0; i < list.size(); ++i) {
      if (i) id += L'|';
      id += list[i];
    }
    if (id.empty()) id = GetStoredMachineGuid();
  });
  return id;
}

}  // namespace win
