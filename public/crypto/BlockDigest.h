#pragma once
// The frame shared by the 64-byte-block digests (MD5, SHA-1): input buffering, the final
// padding with the message length, and the incremental context around a compression function.
// Whole blocks go straight from the caller's buffer to the compression function, only a partial
// block is copied.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace crypto {

// Processes `count` consecutive 64-byte blocks into `state`.
using CompressBlocks = void (*)(std::uint32_t* state, const std::uint8_t* blocks,
                                std::size_t count);

// Byte order of the message length and of the digest's words.
enum class ByteOrder { kLittleEndian, kBigEndian };

class BlockFeeder {
 public:
  void Add(std::uint32_t* state, CompressBlocks compress, const void* data, std::size_t size);
  // Appends 0x80, zeros and the message length in bits, and compresses the last block(s).
  void Finish(std::uint32_t* state, CompressBlocks compress, ByteOrder order);
  void Wipe();

 private:
  std::uint8_t buffer_[64] = {};
  std::size_t used_ = 0;
  std::uint64_t total_ = 0;
};

// Zeroes memory in a way the optimiser keeps (for key material and digest state).
void SecureZero(void* p, std::size_t size);

// Incremental digest: initialise, add bytes, finish into the digest (after which the context is
// wiped and starts afresh). Algo gives kInit (the initial state words), kDigestSize, kOrder
// and Compress().
template <typename Algo>
class BlockDigest {
 public:
  using Digest = std::array<std::uint8_t, Algo::kDigestSize>;

  BlockDigest() { Reset(); }
  ~BlockDigest() { Wipe(); }
  BlockDigest(const BlockDigest&) = delete;
  BlockDigest& operator=(const BlockDigest&) = delete;

  void Update(const void* data, std::size_t size) {
    feeder_.Add(state_, Algo::Compress(), data, size);
  }
  void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }

  Digest Final() {
    feeder_.Finish(state_, Algo::Compress(), Algo::kOrder);
    Digest digest;
    for (std::size_t i = 0; i < digest.size(); ++i) {
      const std::size_t shift =
          Algo::kOrder == ByteOrder::kLittleEndian ? 8 * (i % 4) : 24 - 8 * (i % 4);
      digest[i] = static_cast<std::uint8_t>(state_[i / 4] >> shift);
    }
    Wipe();
    Reset();
    return digest;
  }

  static Digest Of(std::string_view bytes) {
    BlockDigest context;
    context.Update(bytes);
    return context.Final();
  }

 private:
  static constexpr std::size_t kWords = std::size(Algo::kInit);
  void Reset() {
    for (std::size_t i = 0; i < kWords; ++i) state_[i] = Algo::kInit[i];
  }
  void Wipe() {
    SecureZero(state_, sizeof(state_));
    feeder_.Wipe();
  }

  std::uint32_t state_[kWords];
  BlockFeeder feeder_;
};

}  // namespace crypto
