/*
 * Keeps a byte string with one position, and converts wide text to and from UTF-16LE bytes. Read
 * and Write both start at that shared position and advance it, so bytes just written can be read
 * back only after a Seek to where they begin. The converters hold no state.
 */
#include "JsonStreams.h"

#include <algorithm>
#include <cstring>

namespace json {

// Shrinking pulls the position back to the new end; growing adds zero bytes and leaves it alone.
void JsonMemoryStream::SetSize(std::uint64_t size) {
  bytes_.resize(std::size_t(size));
  position_ = std::min(position_, bytes_.size());
}

std::size_t JsonMemoryStream::Read(void* buffer, std::size_t count) {
  const std::size_t n = position_ < bytes_.size() ? std::min(count, bytes_.size() - position_) : 0;
  std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

void JsonMemoryStream::Write(const void* buffer, std::size_t count) {
  if (position_ + count > bytes_.size()) {
    // Geometric growth keeps repeated small writes cheap.
    if (position_ + count > bytes_.capacity())
      bytes_.reserve(std::max<std::size_t>({64, bytes_.capacity() * 2, position_ + count}));
    // After a Seek past the end, this also fills the gap with zero bytes.
    bytes_.resize(position_ + count);
  }
  std::memcpy(bytes_.data() + position_, buffer, count);
  position_ += count;
}

std::string WideToUtf16Le(std::wstring_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  auto unit = [&](std::uint32_t u) {
    out += char(u & 0xFF);
    out += char((u >> 8) & 0xFF);
  };
  for (wchar_t c : text) {
    const std::uint32_t cp = static_cast<std::uint32_t>(c);
    // U+1F600 becomes the units D83D and DE00, written as bytes 3D D8 00 DE.
    if (cp > 0xFFFF) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

std::wstring Utf16LeToWide(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size() / 2);
  // A last odd byte has no partner and is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const std::uint32_t u =
        std::uint8_t(bytes[i]) | (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8);
    if constexpr (sizeof(wchar_t) == 4) {
      const std::size_t len = out.size();
      if (u >= 0xDC00 && u <= 0xDFFF && len > 0 && out[len - 1] >= 0xD800 &&
          out[len - 1] <= 0xDBFF) {
        out[len - 1] =
            wchar_t(0x10000 + ((std::uint32_t(out[len - 1]) - 0xD800) << 10) + (u - 0xDC00));
        continue;
      }
    }
    out += wchar_t(u);
  }
  return out;
}

}  // namespace json
