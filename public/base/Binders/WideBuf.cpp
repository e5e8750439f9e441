/*
 * Allocates, fills and reads wide-text blocks that carry their size in front. Callers hold the
 * address of the first character, and BlockOf steps back from it to the start of the allocation,
 * so only pointers from AllocWideBuf may be passed to the functions that free or measure a block.
 */
#include "Binders/WideBuf.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace binders {
namespace {

std::byte* BlockOf(const wchar_t* buf) {
  return reinterpret_cast<std::byte*>(const_cast<wchar_t*>(buf)) - kWideBufPrefixBytes;
}

}  // namespace

wchar_t* AllocWideBuf(std::size_t n) {
  // Keeps 2 * n + 4 within the 32-bit prefix; n = 10 gives 24 bytes.
  if (n > (UINT32_MAX - kWideBufPrefixBytes) / 2) throw std::bad_alloc();
  const std::size_t bytes = 2 * n + kWideBufPrefixBytes;
  auto* block = static_cast<std::byte*>(std::malloc(bytes));
  if (!block) throw std::bad_alloc();
  const std::uint32_t size = std::uint32_t(bytes);
  std::memcpy(block, &size, sizeof size);
  return reinterpret_cast<wchar_t*>(block + kWideBufPrefixBytes);
}

void FreeWideBuf(wchar_t* buf) {
  if (buf) std::free(BlockOf(buf));
}

std::size_t WideBufCapacity(const wchar_t* buf) {
  if (!buf) return 0;
  std::uint32_t size = 0;
  std::memcpy(&size, BlockOf(buf), sizeof size);
  // A size below 4 would wrap around in the unsigned subtraction.
  return size < kWideBufPrefixBytes ? 0 : (size - kWideBufPrefixBytes) / 2;
}

wchar_t* CopyWideBufN(wchar_t* dst, const wchar_t* src, std::size_t count) {
  std::size_t i = 0;
  for (; i < count && src[i] != L'\0'; ++i) dst[i] = src[i];
  dst[i] = L'\0';
  return dst;
}

wchar_t* CopyStringToWideBuf(wchar_t* dst, std::wstring_view text) {
  const std::size_t capacity = WideBufCapacity(dst);
  if (capacity == 0) return dst;  // no room even for the terminator
  // With capacity 10, a text of 9 characters fits whole and one of 12 is cut to 9.
  return CopyWideBufN(dst, text.data(), text.size() < capacity ? text.size() : capacity - 1);
}

std::wstring ReadWideBuf(wchar_t* buf) {
  const std::size_t capacity = WideBufCapacity(buf);
  if (capacity == 0) return {};
  buf[capacity - 1] = L'\0';
  return std::wstring(buf);
}

WideBuf::WideBuf(std::size_t n) : block_(AllocWideBuf(n)) { Clear(); }

}  // namespace binders
