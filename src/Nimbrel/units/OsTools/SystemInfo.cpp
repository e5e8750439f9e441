/*
 * Asks Windows about the machine, the user, shell folders and host names. The text functions
 * answer a failure with an empty string, so callers need no error handling but cannot learn the
 * cause. CreateComObjectLocal differs: it throws ComObjectError, and COM must already be
 * initialised on the calling thread. The functions do not depend on each other and share no state.
 */
#include "SystemInfo.h"

#include <shlobj.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>

#include "Win/Ansi.h"

namespace nimbrel::ostools {

std::wstring NewGuidString() {
  GUID guid{};
  // The braced GUID takes 38 characters and a closing zero, 39 in all.
  wchar_t text[40] = {};
  if (FAILED(::CoCreateGuid(&guid)) || ::StringFromGUID2(guid, text, 40) == 0) return {};
  return text;
}

bool IsWindows64() {
  // A 64-bit process (the test build) runs on a 64-bit system by definition; the emulation
  // question below only tells a 32-bit process.
  if constexpr (sizeof(void*) == 8) return true;
  HMODULE kernel = ::GetModuleHandleW(L"KERNEL32.DLL");
  using IsWow64 = BOOL(WINAPI*)(HANDLE, BOOL*);
  using NativeInfo = void(WINAPI*)(SYSTEM_INFO*);
  // Both functions are looked up at run time, so the program still loads on a Windows that lacks
  // them; such a system is taken as 32-bit.
  const auto isWow64 = reinterpret_cast<IsWow64>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "IsWow64Process")));
  const auto nativeInfo = reinterpret_cast<NativeInfo>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "GetNativeSystemInfo")));
  if (!isWow64 || !nativeInfo) return false;
  BOOL emulated = FALSE;
  if (!isWow64(::GetCurrentProcess(), &emulated) || !emulated) return false;
  SYSTEM_INFO info{};
  // GetNativeSystemInfo tells the real processor, where GetSystemInfo would report x86 to an
  // emulated process.
  nativeInfo(&info);
  return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
         info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
}

std::wstring GetLocaleInfoText(LCTYPE type) {
  wchar_t text[256] = {};
  const int n = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 256);
  // n counts the closing zero: for "CHN" it is 4 and 3 characters are kept. Zero means the call
  // failed.
  return n > 0 ? std::wstring(text, size_t(n - 1)) : std::wstring();
}

std::wstring GetLoginUserName() {
  wchar_t name[257] = {};
  DWORD size = 257;
  return ::GetUserNameW(name, &size) ? std::wstring(name) : std::wstring();
}

std::wstring GetComputerNameText() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  // On success size leaves out the closing zero, unlike GetUserNameW above, which counts it.
  return ::GetComputerNameW(name, &size) ? std::wstring(name, size) : std::wstring();
}

std::string HostToIPv4(const std::string& host) {
  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 0), &data) != 0) return {};
  std::string address;
  addrinfo hints{};
  // Restricts the answers to IPv4, which is what makes the sockaddr_in cast below valid.
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (!host.empty() && ::getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found) {
    const auto* ip = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&ip->sin_addr);
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    address = text;
    ::freeaddrinfo(found);
  }
  ::WSACleanup();
  return address;
}

std::wstring GetSpecialFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return path;
}

Microsoft::WRL::ComPtr<IUnknown> CreateComObjectLocal(REFCLSID classId) {
  Microsoft::WRL::ComPtr<IUnknown> object;
  const HRESULT hr =
      ::CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                         reinterpret_cast<void**>(object.GetAddressOf()));
  if (FAILED(hr)) {
    wchar_t name[40] = {};
    ::StringFromGUID2(classId, name, 40);
    char code[16];
    // A class that is not registered, for example, ends the message with "(0x80040154)".
    std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(hr));
    throw ComObjectError("NativePublic: cannot create " + win::WideToAnsi(name) + " (0x" + code +
                         ")");
  }
  return object;
}

}  // namespace nimbrel::ostools
