#pragma once
// Identities of the machine and the user, special folders, host look-up and COM helpers.
#include <windows.h>

#include <unknwn.h>
#include <wrl/client.h>

#include <stdexcept>
#include <string>

#include "Win/ComApartment.h"

namespace nimbrel::ostools {

// A new GUID in the braced upper-case form of 38 characters.
std::wstring NewGuidString();
// Whether the operating system is 64-bit (this 32-bit process runs under emulation).
bool IsWindows64();
std::wstring GetLocaleInfoText(LCTYPE type);
std::wstring GetLoginUserName();
std::wstring GetComputerNameText();
// The first IPv4 address of the host as "a.b.c.d"; "" when the name does not resolve.
std::string HostToIPv4(const std::string& host);
// The path of a shell folder (CSIDL); "" when the shell gives none.
std::wstring GetSpecialFolder(int csidl);

// Creating the object failed; the text names the class and the system's message.
class ComObjectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Creates the object in-process or as a local server. Throws ComObjectError.
Microsoft::WRL::ComPtr<IUnknown> CreateComObjectLocal(REFCLSID classId);

// COM for the calling thread while the object lives (the plug-in holds one for the thread that
// loads it).
using win::ComApartment;

}  // namespace nimbrel::ostools
