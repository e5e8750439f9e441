/*
 * Holds a parameter text in a zero-filled buffer of fixed size, cutting an overlong text between
 * characters, and reads the answer back up to its first zero byte.
 */
#include "update/ParamBuffer.h"

#include <cstring>

namespace update {

// For bytes 41 B0 A1 a limit of 2 gives 1, because the pair B0 A1 would end at 3.
std::size_t Cp936Prefix(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t n = 0;
  while (n < limit) {
    const unsigned char c = static_cast<unsigned char>(text[n]);
    const std::size_t step = (c >= 0x81 && c <= 0xFE) ? 2 : 1;
    if (n + step > limit) break;
    n += step;
  }
  return n;
}

ParamBuffer::ParamBuffer(std::string_view ansiText) : bytes_(kParamBufferSize, '\0') {
  // The byte held back keeps its zero and ends the text.
  const std::size_t n = Cp936Prefix(ansiText, kParamBufferSize - 1);
  std::memcpy(bytes_.data(), ansiText.data(), n);
}

char** ParamBuffer::Address() {
  pointer_ = bytes_.data();
  return &pointer_;
}

std::string ParamBuffer::Text() const {
  const void* zero = std::memchr(bytes_.data(), 0, bytes_.size());
  const std::size_t n =
      zero ? std::size_t(static_cast<const char*>(zero) - bytes_.data()) : bytes_.size();
  return std::string(bytes_.data(), n);
}

}  // namespace update
