/*
 * Unpacks a gzip body held in a string, replacing it only after every check has passed. The member
 * header is parsed by hand to find the raw deflate data, zlib inflates that into a separate buffer
 * under a size cap, and the trailer's CRC-32 and length are compared with the result. On the other
 * outcomes the input is left as it was.
 */
#include "Gzip.h"

#include <zlib.h>

#include <algorithm>

#include "ZipArchive.h"

namespace zip {
namespace {

constexpr unsigned char kFlagHeaderCrc = 0x02, kFlagExtra = 0x04, kFlagName = 0x08,
                        kFlagComment = 0x10, kFlagReserved = 0xE0;
constexpr std::size_t kHeaderSize = 10, kTrailerSize = 8;
constexpr std::size_t kChunk = 64 * 1024;

// Offset of the deflate data behind the member header, or 0 when the header is not valid.
std::size_t DeflateStart(const std::string& d) {
  const auto* p = reinterpret_cast<const unsigned char*>(d.data());
  // 1F 8B is the gzip magic and 8 the deflate method. A real offset is at least 10, which leaves 0
  // free to mean failure.
  if (d.size() < kHeaderSize + kTrailerSize || p[0] != 0x1F || p[1] != 0x8B || p[2] != 8) return 0;
  const unsigned char flags = p[3];
  if (flags & kFlagReserved) return 0;
  std::size_t pos = kHeaderSize;
  if (flags & kFlagExtra) {
    if (d.size() < pos + 2) return 0;
    // The length is little-endian: bytes 05 01 mean 261, so pos moves by 263 with the length field
    // itself.
    pos += 2 + std::size_t(p[pos] | (p[pos + 1] << 8));
  }
  for (unsigned char zeroTerminated : {kFlagName, kFlagComment}) {
    if (!(flags & zeroTerminated)) continue;
    while (pos < d.size() && p[pos] != 0) ++pos;
    // Steps over the terminator. If there was none, pos is now past the end and the last check
    // rejects the header.
    ++pos;
  }
  if (flags & kFlagHeaderCrc) pos += 2;
  return pos + kTrailerSize <= d.size() ? pos : 0;
}

std::uint32_t Le32(const unsigned char* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

}  // namespace

GunzipResult GunzipInPlace(std::string& data, std::uint64_t maxSize) {
  const std::size_t start = DeflateStart(data);
  if (start == 0) return GunzipResult::NotGzip;
  z_stream z{};
  // Negative window bits select raw deflate, as the gzip header and trailer are handled here.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return GunzipResult::NotGzip;
  struct End {
    z_stream* z;
    ~End() { inflateEnd(z); }
  } end{&z};
  z.next_in = reinterpret_cast<Bytef*>(data.data() + start);
  z.avail_in = uInt(data.size() - start);
  std::string out;
  int status = Z_OK;
  while (status == Z_OK) {
    // Grow by doubling (linear total work), but never past one byte over the cap, so a stream
    // that claims little and unpacks to much costs at most the cap.
    const std::size_t had = out.size();
    // With a cap of 100000 the first step is 65536 and the second 34465, ending at 100001: the
    // extra byte is what reveals an oversized stream.
    const std::uint64_t room = maxSize - had + 1;
    const std::size_t step = std::size_t(std::min<std::uint64_t>(std::max(kChunk, had), room));
    out.resize(had + step);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + had);
    z.avail_out = uInt(step);
    status = inflate(&z, Z_NO_FLUSH);
    out.resize(had + (step - z.avail_out));
    if (out.size() > maxSize) return GunzipResult::TooLarge;
  }
  // Truncated input ends the loop with Z_BUF_ERROR and is rejected here.
  if (status != Z_STREAM_END) return GunzipResult::NotGzip;
  const std::uint32_t crc = Crc32(0, out.data(), out.size());
  // What inflate left unread must be exactly the trailer.
  const std::size_t used = data.size() - z.avail_in;
  if (data.size() - used != kTrailerSize)
    return GunzipResult::NotGzip;  // one member, nothing after
  const auto* trailer = reinterpret_cast<const unsigned char*>(data.data() + used);
  // The stored length is the unpacked size modulo 2^32, hence the cast.
  if (Le32(trailer) != crc || Le32(trailer + 4) != std::uint32_t(out.size()))
    return GunzipResult::NotGzip;
  data.swap(out);
  return GunzipResult::Unpacked;
}

}  // namespace zip
