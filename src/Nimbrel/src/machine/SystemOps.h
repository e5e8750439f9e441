#pragma once
// Facts about the machine, identifiers and time stamps for the page methods. Main thread.
#include <cstdint>
#include <string>

namespace nimbrel::machine {

// {"version", "win64", ["name",] "country", "language", "username", "hostname", "ip"}
std::wstring GetOSInfo();
// A JSON array of {"id","desc","mac"} of the network adapters with a permanent address, sorted
// by "mac", each address once.
std::wstring GetMacAddress();
// {"Usage","totalPhys","availPhys","totalPageFile","availPageFile","totalVirtual",
// "availVirtual"}
std::wstring GetMemoryStatus();
std::wstring CreateGUID();
// Milliseconds since 1970-01-01 00:00 of the current local time (not UTC), and as text.
std::int64_t CreateTimeStampInt();
std::wstring CreateTimeStamp();

// The name of a Windows version of the NT family ("windows 7" for 6.1); "" for one without.
std::wstring WindowsVersionName(std::uint32_t major, std::uint32_t minor);

}  // namespace nimbrel::machine
