#pragma once
// Memory that window messages pass by address: the URL and window record of 2029, the URL of 3030
// with LParam 10, the script and output buffer of 6036. The host program sends them from its own
// module and threads (its worker thread answers 2029 with its result), the library from its own.
// An address is not trusted: it is used only where its pages are committed and readable (writable
// for output), never beyond a bound, and every access goes through ReadProcessMemory or
// WriteProcessMemory on this process, which fail instead of faulting when the memory is freed
// meanwhile. A stray address (another process's, or freed) that points nowhere is refused; one
// that happens to point at readable memory is read as text up to its bound at most. A record the
// library registered itself (ScopedRecord) is also bounded by its registered size.
// Any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "shell/ShareMem.h"

namespace windows {

// The largest text a message carries by address: the size of the protocol's shared blocks, the
// room the host gives every text it exchanges with the library.
constexpr std::size_t kMaxMessageBytes = shell::TShareMem::kBlockSize;

// The bytes of a zero-terminated text at `address`, up to its terminator and at most `limit`
// bytes; nullopt when the address is null or not readable.
std::optional<std::string> ReadMessageText(const void* address,
                                           std::size_t limit = kMaxMessageBytes);
// Exactly `size` bytes at `address`; nullopt unless all of them are readable.
std::optional<std::string> ReadMessageBytes(const void* address, std::size_t size);
// The room of an output buffer at `address`: its registered size, else the writable bytes from
// there (at most `limit`); 0 when none.
std::size_t MessageBufferRoom(void* address, std::size_t limit = kMaxMessageBytes);
// Writes `text` and a terminator into the output buffer, cut to its room at the end of a
// character (of the ANSI code page); false when it has none.
bool WriteMessageText(void* address, std::string_view text, std::size_t limit = kMaxMessageBytes);

}  // namespace windows
