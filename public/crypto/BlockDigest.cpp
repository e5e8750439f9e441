/*
 * Collects input of arbitrary length into 64-byte blocks for a compression function passed in by
 * the caller, who also owns the state words. Add may be called repeatedly; Finish then closes the
 * message, and Wipe must follow before the feeder is used for another one, because Finish leaves
 * total_ unchanged.
 */
#include "crypto/BlockDigest.h"

#include <cstring>

namespace crypto {

void BlockFeeder::Add(std::uint32_t* state, CompressBlocks compress, const void* data,
                      std::size_t size) {
  if (size == 0) return;
  auto* in = static_cast<const std::uint8_t*>(data);
  total_ += size;
  if (used_ > 0) {
    const std::size_t take = size < 64 - used_ ? size : 64 - used_;
    std::memcpy(buffer_ + used_, in, take);
    used_ += take;
    in += take;
    size -= take;
    // A full buffer is compressed at once, so used_ stays below 64 between calls and Finish has
    // room for the 0x80 byte.
    if (used_ < 64) return;
    compress(state, buffer_, 1);
    used_ = 0;
  }
  if (size >= 64) {
    compress(state, in, size / 64);
    in += size - size % 64;
    size %= 64;
  }
  if (size > 0) {
    std::memcpy(buffer_, in, size);
    used_ = size;
  }
}

void BlockFeeder::Finish(std::uint32_t* state, CompressBlocks compress, ByteOrder order) {
  const std::uint64_t bits = total_ * 8;
  buffer_[used_++] = 0x80;
  // The length needs the last 8 bytes, so with 56 bytes buffered the marker makes 57 and an extra
  // block is compressed.
  if (used_ > 56) {
    std::memset(buffer_ + used_, 0, 64 - used_);
    compress(state, buffer_, 1);
    used_ = 0;
  }
  std::memset(buffer_ + used_, 0, 56 - used_);
  for (int i = 0; i < 8; ++i) {
    const int shift = order == ByteOrder::kLittleEndian ? 8 * i : 56 - 8 * i;
    buffer_[56 + i] = static_cast<std::uint8_t>(bits >> shift);
  }
  compress(state, buffer_, 1);
  used_ = 0;
}

void BlockFeeder::Wipe() {
  SecureZero(buffer_, sizeof(buffer_));
  used_ = 0;
  total_ = 0;
}

void SecureZero(void* p, std::size_t size) {
  volatile auto* bytes = static_cast<volatile std::uint8_t*>(p);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

}  // namespace crypto
