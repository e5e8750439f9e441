#pragma once
// The machine identity: the network adapters' permanent hardware addresses
// ("00-1A-2B-3C-4D-5E"), sorted and joined by "|"; when no adapter answers, a GUID stored in
// "<system drive>:\Tamberk\Common\KQCommon.ini" [Computer] COMPGUID. Computed once per process.
// Any thread may call.
#include <string>
#include <vector>

namespace win {

std::wstring GetMachineId();
// Appends one formatted address per adapter that answers with at least one byte.
void GetMacList(std::vector<std::wstring>& list);
// Formats the bytes of a hardware address: two upper-case hex digits each, "-" between pairs.
std::wstring FormatHardwareAddress(const unsigned char* bytes, unsigned count);
// The fallback identity: the GUID stored in the INI file, made and stored (creating the file's
// folder) when there is none yet.
std::wstring GetStoredMachineGuid();
// The INI file that keeps the fallback identity.
std::wstring MachineIdIniPath();

}  // namespace win
