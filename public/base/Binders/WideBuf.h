#pragma once
// WideBuf: the wide-text buffer through which the application repository (and the daemon's
// callers) pass texts out. Layout, shared with the outside module:
//   offset 0: total size of the block in bytes, 2 * n + 4, for a buffer of n wide characters;
//   offset 4: the n wide characters; a text is zero-terminated.
// The block travels as the address of its first character; its size lies 4 bytes before it.
// Pure memory routines: any thread, no lock (a buffer belongs to one caller at a time).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace binders {

// Bytes of the size prefix in front of the characters.
constexpr std::size_t kWideBufPrefixBytes = 4;

// A new block of n wide characters behind its size prefix; the characters are not cleared.
// Released with FreeWideBuf (or owned by a WideBuf).
wchar_t* AllocWideBuf(std::size_t n);
// Releases a block made by AllocWideBuf (reads the prefix); nullptr is ignored.
void FreeWideBuf(wchar_t* buf);
// The number of characters the block holds, from its size prefix.
std::size_t WideBufCapacity(const wchar_t* buf);

// Copies from src until `count` characters are copied or a zero character is met, then writes
// a zero; answers dst. dst must hold the copied characters plus the terminator.
wchar_t* CopyWideBufN(wchar_t* dst, const wchar_t* src, std::size_t count);
// Copies the text into a WideBuf, cut to the block's capacity less the terminator (the size
// comes from the prefix, so a text that is too long never writes past the block). An empty
// text only writes the terminator: clears the buffer before a call.
wchar_t* CopyStringToWideBuf(wchar_t* dst, std::wstring_view text);
// The text an outside module left in the block. The module may have filled the block to its
// end without a terminator, so the last character is set to zero before the text is read.
std::wstring ReadWideBuf(wchar_t* buf);

// Owns one block for its lifetime.
class WideBuf {
 public:
  explicit WideBuf(std::size_t n);
  wchar_t* data() const { return block_.get(); }
  std::size_t capacity() const { return WideBufCapacity(block_.get()); }
  // Empties the text (writes the terminator).
  void Clear() { CopyStringToWideBuf(block_.get(), {}); }
  // ReadWideBuf of the block.
  std::wstring Text() const { return ReadWideBuf(block_.get()); }

 private:
  struct Free {
    void operator()(wchar_t* p) const { FreeWideBuf(p); }
  };
  std::unique_ptr<wchar_t, Free> block_;
};

}  // namespace binders
