#include "windows/MessageMemory.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "windows/ScopedRecord.h"

namespace windows {
namespace {

constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kWritable =
    PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
// Texts are read in pieces of this size, so a short text in a large region costs one piece.
constexpr std::size_t kReadPiece = 4096;

// The bytes from `address` on, at most `limit`, that lie in committed pages with the access.
std::size_t AccessibleBytes(const void* address, std::size_t limit, DWORD access) {
  if (!address) return 0;
  auto at = reinterpret_cast<std::uintptr_t>(address);
  std::size_t total = 0;
  while (total < limit) {
    MEMORY_BASIC_INFORMATION info{};
    if (::VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) != sizeof info) break;
    if (info.State != MEM_COMMIT || (info.Protect & PAGE_GUARD) || !(info.Protect & access)) break;
    const auto end = reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
    if (end <= at) break;
    total += end - at;
    at = end;
  }
  return std::min(total, limit);
}

// The bound of a read or write at `address`: a registered record's size caps it.
std::size_t Bound(const void* address, std::size_t limit) {
  const auto registered = RegisteredRecordSize(address);
  return registered ? std::min(*registered, limit) : limit;
}

bool CopyFrom(const void* address, char* out, std::size_t size) {
  SIZE_T copied = 0;
  return ::ReadProcessMemory(::GetCurrentProcess(), address, out, size, &copied) && copied == size;
}

}  // namespace

std::optional<std::string> ReadMessageText(const void* address, std::size_t limit) {
  const std::size_t readable = AccessibleBytes(address, Bound(address, limit), kReadable);
  if (readable == 0) return std::nullopt;
  std::string text;
  const char* p = static_cast<const char*>(address);
  char piece[kReadPiece];
  for (std::size_t done = 0; done < readable;) {
    const std::size_t n = std::min(kReadPiece, readable - done);
    if (!CopyFrom(p + done, piece, n)) return std::nullopt;
    const void* end = std::memchr(piece, 0, n);
    if (end) {
      text.append(piece, static_cast<const char*>(end) - piece);
      return text;
    }
    text.append(piece, n);
    done += n;
  }
  return text;
}

std::optional<std::string> ReadMessageBytes(const void* address, std::size_t size) {
  if (AccessibleBytes(address, size, kReadable) < size || Bound(address, size) < size) {
    return std::nullopt;
  }
  std::string bytes(size, '\0');
  if (!CopyFrom(address, bytes.data(), size)) return std::nullopt;
  return bytes;
}

std::size_t MessageBufferRoom(void* address, std::size_t limit) {
  return AccessibleBytes(address, Bound(address, limit), kWritable);
}

bool WriteMessageText(void* address, std::string_view text, std::size_t limit) {
  const std::size_t room = MessageBufferRoom(address, limit);
  if (room == 0) return false;
  // A text cut to the room ends with a whole character: a lead byte whose trail byte does not
  // fit goes too.
  std::size_t length = 0;
  while (length < text.size()) {
    const bool lead = ::IsDBCSLeadByte(static_cast<BYTE>(text[length])) && length + 1 < text.size();
    const std::size_t next = length + (lead ? 2 : 1);
    if (next > room - 1) break;
    length = next;
  }
  std::string bytes(text.substr(0, length));
  bytes.push_back('\0');
  SIZE_T written = 0;
  return ::WriteProcessMemory(::GetCurrentProcess(), address, bytes.data(), bytes.size(),
                              &written) &&
         written == bytes.size();
}

}  // namespace windows
