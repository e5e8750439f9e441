#pragma once
// Opening and reading files for the digest and descriptor-file routines.
#include <cstdint>
#include <string>

#include "Win/Handle.h"

namespace nimbrel::cryptofile {

// Opens for sequential reading, sharing reading and writing; an invalid handle on failure
// (GetLastError tells why).
win::UniqueFile OpenForReading(const std::wstring& fileName);

// The whole content; false when the file cannot be opened or read.
bool ReadWholeFile(const std::wstring& fileName, std::string& bytes);

}  // namespace nimbrel::cryptofile
