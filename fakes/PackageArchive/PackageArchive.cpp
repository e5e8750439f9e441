/*
 * Builds zip archives in memory and generates repeatable file contents to put in them. Add
 * compresses or copies each entry at once and queues it with its checksum and sizes; Finish then
 * lays out the local headers with their data, the central directory and the end record. Finish is
 * const and leaves the queue alone, so it can be called again after further Adds.
 */
#include "PackageArchive.h"

#include <zlib.h>

#include <stdexcept>

#include "Text/Utf.h"

namespace fakes {
namespace {

void Put16(std::string& out, std::uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
// Low half first keeps the bytes little-endian, as zip requires: 0x04034b50 comes out as 50 4B 03
// 04.
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::string Deflate(std::string_view bytes) {
  z_stream z{};
  // Negative window bits give a raw deflate stream; zip entries carry no zlib header or trailer.
  if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  std::string out(deflateBound(&z, uLong(bytes.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = uInt(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  // One Z_FINISH call must complete the stream, since deflateBound sized the buffer for it. The
  // check follows deflateEnd so that throwing does not leak zlib's state.
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

}  // namespace

void ZipWriter::Add(std::wstring_view name, std::string_view bytes, bool deflate) {
  Item item;
  item.name = text::WideToUtf8(name);
  // Checksum and size describe the uncompressed bytes, whichever method is used.
  item.crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()));
  item.size = std::uint32_t(bytes.size());
  item.method = deflate ? 8 : 0;
  item.data = deflate ? Deflate(bytes) : std::string(bytes);
  items_.push_back(std::move(item));
}

std::string ZipWriter::Finish() const {
  constexpr std::uint16_t kUtf8Flag = 0x0800;
  std::string out, directory;
  for (const Item& item : items_) {
    // Taken before the local header is appended, because the directory entry points at that
    // header. A stored 10-byte "a.txt" takes 30 + 5 + 10 bytes, putting the next entry at 45.
    const std::uint32_t offset = std::uint32_t(out.size());
    const auto header = [&](std::string& to, bool central) {
      Put32(to, central ? 0x02014b50 : 0x04034b50);
      if (central) Put16(to, 20);  // made by
      Put16(to, 20);               // needed
      Put16(to, kUtf8Flag);
      Put16(to, item.method);
      Put16(to, 0);       // time
      Put16(to, 0x5821);  // date
      Put32(to, item.crc);
      Put32(to, std::uint32_t(item.data.size()));
      Put32(to, item.size);
      Put16(to, std::uint16_t(item.name.size()));
      Put16(to, 0);  // extra
      if (central) {
        Put16(to, 0);  // comment
        Put16(to, 0);  // disk
        Put16(to, 0);  // internal attributes
        Put32(to, 0);  // external attributes
        Put32(to, offset);
      }
      to += item.name;
    };
    header(out, false);
    out += item.data;
    header(directory, true);
  }
  const std::uint32_t directoryOffset = std::uint32_t(out.size());
  out += directory;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, std::uint16_t(items_.size()));
  Put16(out, std::uint16_t(items_.size()));
  Put32(out, std::uint32_t(directory.size()));
  Put32(out, directoryOffset);
  Put16(out, 0);
  return out;
}

std::string PackageFileBytes(std::uint32_t seed, std::size_t size) {
  static constexpr char kWords[] = "install service update package version manifest folder ";
  std::string out;
  out.reserve(size);
  // Seed 0 starts at 1; a zero state would stay zero through the xorshifts.
  std::uint32_t x = seed * 2654435761u + 1;
  while (out.size() < size) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    if (x & 1) {  // a run of words
      const std::size_t start = (x >> 8) % (sizeof kWords - 1);
      for (std::size_t i = 0; i < 24 && out.size() < size; ++i) {
        out += kWords[(start + i) % (sizeof kWords - 1)];
      }
    } else {  // noise
      for (int i = 0; i < 4 && out.size() < size; ++i) out += char((x >> (8 * i)) & 0xFF);
    }
  }
  return out;
}

}  // namespace fakes
