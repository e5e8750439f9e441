#pragma once
// Window handles and object addresses in the 32-bit fields of fixed records and messages that
// other processes read (the window record, the process-info block, the interface set).
//
// Windows keeps window handles 32-bit significant in 64-bit processes so that 32- and 64-bit
// programs can pass them to each other; a field is widened again by sign extension, as the
// system's LongToHandle does. Zero extension would turn every handle with the top bit set into
// another value.
#include <windows.h>

#include <cstdint>

namespace win {

inline std::uint32_t HandleField(HWND window) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window));
}

inline HWND WindowFromField(std::uint32_t field) {
  return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(field)));
}

// An object's address in a 32-bit field: the address where it fits (always, in a 32-bit
// process), otherwise 0, so that no reader is handed a cut address that points elsewhere.
inline std::uint32_t AddressField(const void* object) {
  const auto address = reinterpret_cast<std::uintptr_t>(object);
  return address <= UINT32_MAX ? static_cast<std::uint32_t>(address) : 0;
}

}  // namespace win
