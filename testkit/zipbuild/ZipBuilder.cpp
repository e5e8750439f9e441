/*
 * Turns entries into the bytes of a zip archive, and strings into raw deflate or gzip streams.
 * BuildZip makes one pass over the entries: each local header and its data go straight to the
 * output, while the matching directory record grows in a second string that is appended after the
 * last entry. Values an entry overrides are written unchecked, so headers can disagree with the
 * data.
 */
#include "ZipBuilder.h"

#include <zlib.h>

#include <stdexcept>

namespace zipbuild {
namespace {

// Little-endian whatever the host's byte order; higher bits are dropped, so 0x12345 is written as
// 45 23.
void Put16(std::string& s, std::uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
void Put64(std::string& s, std::uint64_t v) {
  Put32(s, std::uint32_t(v));
  Put32(s, std::uint32_t(v >> 32));
}

// `windowBits` also picks the wrapper: -15 gives bare deflate data as zip entries need, 16 + 15
// adds the gzip header and trailer.
std::string DeflateRaw(const std::string& data, int level, int windowBits) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  // The bound covers the worst case for this stream's settings, so one Z_FINISH call can take all
  // the input; it needs the initialised stream.
  std::string out(deflateBound(&z, uLong(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

std::string Deflate(const std::string& data, int level) { return DeflateRaw(data, level, -15); }
std::string Gzip(const std::string& data) { return DeflateRaw(data, 6, 16 + 15); }

std::string GzipRepeat(const std::string& piece, std::size_t times) {
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::string out, buf(1 << 16, '\0');
  // One round more than `times`: with 3, rounds 0 to 2 feed the piece and round 3 feeds nothing
  // but finishes the stream.
  for (std::size_t i = 0; i <= times; ++i) {
    const bool last = i == times;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    z.avail_in = last ? 0 : uInt(piece.size());
    // A full buffer may mean more output is waiting, so the same input continues until some room
    // is left.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf.data());
      z.avail_out = uInt(buf.size());
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      out.append(buf.data(), buf.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

std::string BuildZip(const std::vector<BuildEntry>& entries, const BuildOptions& options) {
  std::string out, directory;
  bool anyZip64 = options.zip64End;
  for (const BuildEntry& e : entries) {
    // Taken over the plain content even when `packed` supplies other bytes.
    const std::uint32_t crc =
        e.crc ? *e.crc
              : std::uint32_t(
                    crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size())));
    const std::string packed = !e.packed.empty() ? e.packed
                               : e.method == 8   ? Deflate(e.data)
                                                 : e.data;
    // An override reaches both headers, the extra fields and the descriptor; the compressed size
    // is always the real one.
    const std::uint64_t size = e.size ? *e.size : e.data.size();
    // Must be read before the local header is appended, since the directory points at that header.
    const std::uint64_t offset = out.size();
    const std::uint16_t flags =
        std::uint16_t((e.utf8Flag ? 0x0800 : 0) | (e.dataDescriptor ? 0x0008 : 0) | e.extraFlags);
    anyZip64 = anyZip64 || e.zip64;

    std::string localExtra;
    // Two 8-byte values, uncompressed size first. With a descriptor the local sizes stay zero and
    // this field is left out.
    if (e.zip64 && !e.dataDescriptor) {
      Put16(localExtra, 1);
      Put16(localExtra, 16);
      Put64(localExtra, size);
      Put64(localExtra, packed.size());
    }
    Put32(out, 0x04034b50);
    Put16(out, e.zip64 ? 45 : 20);
    Put16(out, flags);
    Put16(out, e.method);
    Put32(out, 0);  // time, date
    Put32(out, e.dataDescriptor ? 0 : crc);
    const bool sat = e.zip64 && !e.dataDescriptor;
    Put32(out, e.dataDescriptor ? 0 : sat ? 0xFFFFFFFFu : std::uint32_t(packed.size()));
    Put32(out, e.dataDescriptor ? 0 : sat ? 0xFFFFFFFFu : std::uint32_t(size));
    Put16(out, std::uint32_t(e.name.size()));
    Put16(out, std::uint32_t(localExtra.size()));
    out += e.name + localExtra + packed;
    // Here the compressed size comes first, the reverse of the extra field.
    if (e.dataDescriptor) {
      Put32(out, 0x08074b50);
      Put32(out, crc);
      if (e.zip64) {
        Put64(out, packed.size());
        Put64(out, size);
      } else {
        Put32(out, std::uint32_t(packed.size()));
        Put32(out, std::uint32_t(size));
      }
    }

    std::string extra;
    // Unlike the local one, this field also holds the offset (3 x 8 = 24 bytes) and is written
    // with a descriptor too.
    if (e.zip64) {
      Put16(extra, 1);
      Put16(extra, 24);
      Put64(extra, size);
      Put64(extra, packed.size());
      Put64(extra, offset);
    }
    Put32(directory, 0x02014b50);
    Put16(directory, e.versionMadeBy);
    Put16(directory, e.zip64 ? 45 : 20);
    Put16(directory, flags);
    Put16(directory, e.method);
    Put32(directory, 0);
    Put32(directory, crc);
    Put32(directory, e.zip64 ? 0xFFFFFFFFu : std::uint32_t(packed.size()));
    Put32(directory, e.zip64 ? 0xFFFFFFFFu : std::uint32_t(size));
    Put16(directory, std::uint32_t(e.name.size()));
    Put16(directory, std::uint32_t(extra.size()));
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, e.externalAttributes);
    Put32(directory, e.zip64 ? 0xFFFFFFFFu : std::uint32_t(offset));
    directory += e.name + extra;
  }
  const std::uint64_t directoryOffset = out.size();
  out += directory;
  if (anyZip64) {
    const std::uint64_t z64 = out.size();
    Put32(out, 0x06064b50);
    // Bytes that follow this field: 2 + 2 + 4 + 4 + 4 x 8 = 44.
    Put64(out, 44);
    Put16(out, 45);
    Put16(out, 45);
    Put32(out, 0);
    Put32(out, 0);
    Put64(out, entries.size());
    Put64(out, entries.size());
    Put64(out, directory.size());
    Put64(out, directoryOffset);
    Put32(out, 0x07064b50);
    Put32(out, 0);
    Put64(out, z64);
    Put32(out, 1);
  }
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  // Saturated even for small archives, which sends readers to the Zip64 record for the real
  // values.
  Put16(out, anyZip64 ? 0xFFFF : std::uint32_t(entries.size()));
  Put16(out, anyZip64 ? 0xFFFF : std::uint32_t(entries.size()));
  Put32(out, anyZip64 ? 0xFFFFFFFFu : std::uint32_t(directory.size()));
  Put32(out, anyZip64 ? 0xFFFFFFFFu : std::uint32_t(directoryOffset));
  Put16(out, std::uint32_t(options.comment.size()));
  out += options.comment;
  return out;
}

}  // namespace zipbuild
