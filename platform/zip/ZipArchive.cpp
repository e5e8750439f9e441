/*
 * Reads zip archives through a Source, checking the structure before any entry is handed out. Open
 * locates the end record, loads the central directory into entries_, then checks that the entries'
 * byte ranges do not overlap and builds the name index; each step relies on the results of the one
 * before. Read later finds an entry's data through its local header, streams it to a sink in
 * chunks and verifies size and CRC-32. Failures go through Fail, which stores the message in
 * lastError_.
 */
#include "ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "Text/Utf.h"

namespace zip {
namespace {

// Signatures as U32 reads them: the bytes 50 4B 05 06 ("PK", 5, 6) give 0x06054B50.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kDigitalSignature = 0x05054b50;
// The record sizes here are the fixed parts only; names, extra fields and comments follow them and
// are added from the lengths each record states.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kMaxCommentSize = 0xFFFF;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint16_t kUtf8NameFlag = 0x0800;
// Bytes read from the archive and produced by inflate per step.
constexpr std::size_t kChunk = 64 * 1024;
// The central directory is read into memory whole; one larger than this (over a million
// entries) is refused rather than allocated on a 32-bit process's say-so of a hostile file.
constexpr std::uint64_t kMaxDirectorySize = 64ull * 1024 * 1024;

// These build numbers from single bytes, so they work at unaligned positions and do not depend on
// the host's byte order.
std::uint16_t U16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t U32(const unsigned char* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
std::uint64_t U64(const unsigned char* p) { return U32(p) | (std::uint64_t(U32(p + 4)) << 32); }

// Each byte becomes the code point of the same value, so no name can fail to convert. The unsigned
// loop variable matters: 0xE9 must become U+00E9, not a sign-extended value.
std::wstring Latin1(std::string_view bytes) {
  std::wstring out;
  for (unsigned char c : bytes) out += wchar_t(c);
  return out;
}

// Makes the key for index_. Storing and looking up must both use it, or names that differ only in
// case or slash direction would stop matching.
std::wstring Fold(std::wstring_view name) {
  std::wstring out(name);
  for (auto& c : out) c = c == L'\\' ? L'/' : text::WideLower(c);
  return out;
}

std::wstring Num(std::uint64_t v) { return std::to_wstring(v); }

// Fields saturated in an entry's 32-bit record (all ones) come from its Zip64 extra field, in
// this order: size, compressed size, local header offset, start disk. False when one is needed
// and the field does not hold it.
bool ReadZip64Fields(const unsigned char* extra, std::size_t extraLength, Entry& entry,
                     std::uint64_t& startDisk) {
  // Decided before anything is read, because the extra field holds only the values that are
  // saturated in the 32-bit record. The disk number is a 16-bit field, so its mark is 0xFFFF.
  const bool needSize = entry.size == 0xFFFFFFFFu, needPacked = entry.compressedSize == 0xFFFFFFFFu;
  const bool needOffset = entry.localHeaderOffset == 0xFFFFFFFFu, needDisk = startDisk == 0xFFFF;
  if (!needSize && !needPacked && !needOffset && !needDisk) return true;
  // Walks the extra fields, each an id and a size of two bytes followed by the data. A field that
  // claims more than is left ends the search.
  for (std::size_t x = 0; x + 4 <= extraLength;) {
    const std::uint16_t id = U16(extra + x), size = U16(extra + x + 2);
    if (x + 4 + size > extraLength) break;
    if (id == kZip64ExtraId) {
      const unsigned char* f = extra + x + 4;
      std::size_t left = size;
      // Reads the next value and moves on, so positions depend on what was needed before: with
      // only size and header offset saturated, size is at byte 0 and the offset at byte 8.
      auto take = [&](std::uint64_t& field, std::size_t width) {
        if (left < width) return false;
        field = width == 8 ? U64(f) : U32(f);
        f += width;
        left -= width;
        return true;
      };
      // The order of these calls is the order in the file, and && stops at the first value the
      // field is too short for. Values taken before that stay in the entry, so the caller must
      // drop it on failure.
      return (!needSize || take(entry.size, 8)) && (!needPacked || take(entry.compressedSize, 8)) &&
             (!needOffset || take(entry.localHeaderOffset, 8)) && (!needDisk || take(startDisk, 4));
    }
    x += 4 + size;
  }
  return false;
}

}  // namespace

bool MemorySource::ReadAt(std::uint64_t offset, void* data, std::size_t size) {
  // Subtracting after the offset check avoids an overflow in offset + size. For 100 bytes, offset
  // 90 and size 20 fail because only 10 remain; offset 100 with size 0 succeeds.
  if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
  if (size) std::memcpy(data, bytes_.data() + offset, size);
  return true;
}

// Can be chained: start with 0 and pass each result to the next call, as Read does per chunk. zlib
// takes a uInt length, so larger buffers are fed in steps of at most 1 GiB.
std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size) {
  const auto* p = static_cast<const Bytef*>(data);
  while (size > 0) {
    const uInt step = uInt(std::min<std::size_t>(size, 1u << 30));
    crc = std::uint32_t(::crc32(crc, p, step));
    p += step;
    size -= step;
  }
  return crc;
}

// The high byte of versionMadeBy names the host system, and for Unix the upper half of
// externalAttributes is the file mode. Mode 0120777 masks to 0120000, a link; 0100644 masks to
// 0100000, a plain file.
bool Entry::IsSymlink() const {
  constexpr unsigned kUnixHost = 3, kTypeMask = 0170000, kLinkType = 0120000;
  return (versionMadeBy >> 8) == kUnixHost && ((externalAttributes >> 16) & kTypeMask) == kLinkType;
}

std::unique_ptr<Archive> Archive::Open(std::unique_ptr<Source> source, NameDecoder decoder,
                                       std::wstring* error) {
  std::unique_ptr<Archive> archive(new Archive(std::move(source)));
  if (archive->ReadDirectory(decoder)) return archive;
  // Copied out now because the archive, and lastError_ with it, is destroyed on return.
  if (error) *error = archive->lastError_;
  return nullptr;
}

// Returns false so that a check can report and leave in one statement.
bool Archive::Fail(std::wstring text) {
  lastError_ = L"zip: " + std::move(text);
  return false;
}

bool Archive::ReadDirectory(const NameDecoder& decoder) {
  DirectoryPlace place;
  // The order is fixed: ReadEntries needs the place found first, and CheckEntryPlaces needs
  // entries_ and directoryOffset_ filled. The first failure stops the chain and keeps its message.
  return FindDirectory(place) && ReadEntries(place, decoder) && CheckEntryPlaces();
}

bool Archive::FindDirectory(DirectoryPlace& place) {
  const std::uint64_t fileSize = source_->Size();
  if (fileSize < kEndSize) return Fail(L"not a zip archive (too short)");

  // The end record lies behind an optional comment of up to 64 KB. Prefer a record whose
  // comment ends exactly at the end of the file; a signature inside a comment does not.
  const std::size_t tailSize =
      std::size_t(std::min<std::uint64_t>(fileSize, kEndSize + kMaxCommentSize));
  const std::uint64_t tailStart = fileSize - tailSize;
  std::string tail(tailSize, '\0');
  if (!source_->ReadAt(tailStart, tail.data(), tailSize)) return Fail(L"archive cannot be read");
  const auto* t = reinterpret_cast<const unsigned char*>(tail.data());
  std::size_t endAt = std::string::npos, looseEndAt = std::string::npos;
  // Runs backwards from the last position where a whole end record fits down to 0. The unsigned
  // count cannot wrap, since the file was found to have at least kEndSize bytes.
  for (std::size_t i = tailSize - kEndSize + 1; i-- > 0;) {
    if (U32(t + i) != kEndSignature) continue;
    // The comment length is at byte 20. In a tail of 122 bytes, a record at 90 with a 10-byte
    // comment ends at 90 + 22 + 10 = 122, an exact match.
    const std::size_t end = i + kEndSize + U16(t + i + 20);
    if (end == tailSize) {
      endAt = i;
      break;
    }
    // Fallback for files with extra bytes after the archive. Only the first hit is kept, which is
    // the one nearest the end of the file.
    if (end < tailSize && looseEndAt == std::string::npos) looseEndAt = i;
  }
  if (endAt == std::string::npos) endAt = looseEndAt;
  if (endAt == std::string::npos) return Fail(L"not a zip archive (no end of central directory)");
  const unsigned char* e = t + endAt;
  const std::uint64_t endOffset = tailStart + endAt;
  // Held in 64 bits because a Zip64 end record may replace these values below.
  std::uint64_t disk = U16(e + 4), directoryDisk = U16(e + 6);
  std::uint64_t entriesOnDisk = U16(e + 8), totalEntries = U16(e + 10);
  std::uint64_t directorySize = U32(e + 12), directoryOffset = U32(e + 16);
  std::uint64_t directoryLimit = endOffset;  // the directory ends before this

  // Zip64: a locator right before the end record points at the 64-bit end record.
  if (endOffset >= kZip64LocatorSize) {
    unsigned char loc[kZip64LocatorSize];
    if (!source_->ReadAt(endOffset - kZip64LocatorSize, loc, sizeof loc))
      return Fail(L"archive cannot be read");
    if (U32(loc) == kZip64LocatorSignature) {
      const std::uint64_t z64Offset = U64(loc + 8);
      // The first number is the disk holding the Zip64 end record, the second the count of disks;
      // a count of 0 is accepted like 1.
      if (U32(loc + 4) != 0 || U32(loc + 16) > 1)
        return Fail(L"multi-disk archives are not supported");
      // The first comparison must come first, as it keeps the subtraction in the second from
      // wrapping.
      if (z64Offset > endOffset - kZip64LocatorSize ||
          endOffset - kZip64LocatorSize - z64Offset < kZip64EndSize)
        return Fail(L"Zip64 end of central directory lies outside the archive");
      unsigned char z[kZip64EndSize];
      if (!source_->ReadAt(z64Offset, z, sizeof z)) return Fail(L"archive cannot be read");
      if (U32(z) != kZip64EndSignature) return Fail(L"Zip64 end of central directory is missing");
      disk = U32(z + 16);
      directoryDisk = U32(z + 20);
      entriesOnDisk = U64(z + 24);
      totalEntries = U64(z + 32);
      directorySize = U64(z + 40);
      directoryOffset = U64(z + 48);
      // The Zip64 end record lies behind the directory, so the directory now has to end before it.
      directoryLimit = z64Offset;
    }
  }
  if (disk != 0 || directoryDisk != 0 || entriesOnDisk != totalEntries)
    return Fail(L"multi-disk archives are not supported");
  if (directoryOffset > directoryLimit || directorySize > directoryLimit - directoryOffset)
    return Fail(L"central directory lies outside the archive (truncated?)");
  if (directorySize > kMaxDirectorySize) return Fail(L"central directory is too large");
  // An entry takes at least 46 bytes, so a directory of 460 bytes can hold no more than 10. This
  // also bounds the reserve in ReadEntries, which would otherwise follow the file's own count.
  if (totalEntries > directorySize / kCentralSize)
    return Fail(L"entry count does not fit the central directory");
  place = {directoryOffset, directorySize, totalEntries};
  return true;
}

bool Archive::ReadEntries(const DirectoryPlace& place, const NameDecoder& decoder) {
  // Kept for CheckEntryPlaces, where it is the limit for the last entry's data.
  directoryOffset_ = place.offset;
  std::string dir(std::size_t(place.size), '\0');
  if (!source_->ReadAt(place.offset, dir.data(), dir.size()))
    return Fail(L"central directory cannot be read");
  const auto* d = reinterpret_cast<const unsigned char*>(dir.data());
  std::size_t pos = 0;
  entries_.reserve(std::size_t(place.entries));
  for (std::uint64_t n = 0; n < place.entries; ++n) {
    const std::wstring where = L"central directory entry " + Num(n);
    // The subtraction cannot wrap: pos advances only past records already shown to fit in the
    // directory.
    if (dir.size() - pos < kCentralSize || U32(d + pos) != kCentralSignature)
      return Fail(where + L" is damaged");
    const unsigned char* c = d + pos;
    Entry entry;
    entry.versionMadeBy = U16(c + 4);
    entry.flags = U16(c + 8);
    entry.method = U16(c + 10);
    entry.crc32 = U32(c + 16);
    entry.compressedSize = U32(c + 20);
    entry.size = U32(c + 24);
    const std::size_t nameLength = U16(c + 28), extraLength = U16(c + 30),
                      commentLength = U16(c + 32);
    std::uint64_t startDisk = U16(c + 34);
    entry.externalAttributes = U32(c + 38);
    entry.localHeaderOffset = U32(c + 42);
    if (dir.size() - pos - kCentralSize < nameLength + extraLength + commentLength)
      return Fail(where + L" runs past the central directory");
    const std::string_view rawName(reinterpret_cast<const char*>(c + kCentralSize), nameLength);
    // Has to run before the sizes are compared or the entry is stored, since until then they may
    // be the all-ones marks.
    if (!ReadZip64Fields(c + kCentralSize + nameLength, extraLength, entry, startDisk))
      return Fail(where + L" lacks its Zip64 sizes");
    if (startDisk != 0) return Fail(L"multi-disk archives are not supported");
    // The entry's UTF-8 flag wins over the caller's decoder; Latin-1 is used when there is
    // neither.
    entry.name = (entry.flags & kUtf8NameFlag) ? text::Utf8ToWide(rawName)
                 : decoder                     ? decoder(rawName)
                                               : Latin1(rawName);
    // Stored data is a plain copy, so both sizes must agree. Encrypted entries are exempt because
    // encryption can add bytes of its own.
    if (entry.method == 0 && !entry.IsEncrypted() && entry.compressedSize != entry.size)
      return Fail(L"stored entry \"" + entry.name + L"\" has two different sizes");
    pos += kCentralSize + nameLength + extraLength + commentLength;
    entries_.push_back(std::move(entry));
  }
  // Bytes may remain only if they begin with a digital signature record, whose content is not
  // examined.
  if (pos != dir.size() && !(dir.size() - pos >= 4 && U32(d + pos) == kDigitalSignature))
    return Fail(L"central directory holds more than its entry count says");
  return true;
}

bool Archive::CheckEntryPlaces() {
  // Every entry's local header and data lie before the directory, and no two entries share
  // bytes (overlapping entries are how small archives pretend to hold huge data).
  std::vector<std::size_t> order(entries_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indices, not entries, so entries_ stays in directory order and limits_ can run parallel
  // to it.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return entries_[a].localHeaderOffset < entries_[b].localHeaderOffset;
  });
  limits_.assign(entries_.size(), directoryOffset_);
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Entry& entry = entries_[order[k]];
    // An entry may use the bytes up to the next header. Starting at 0 with the next one at 135, it
    // has 135 - 30 = 105 bytes for its data. Two entries at the same offset leave 0 bytes and
    // fail. Local name and extra lengths are not known yet; DataOffset adds them.
    const std::uint64_t limit =
        k + 1 < order.size() ? entries_[order[k + 1]].localHeaderOffset : directoryOffset_;
    if (entry.localHeaderOffset > limit || limit - entry.localHeaderOffset < kLocalSize ||
        limit - entry.localHeaderOffset - kLocalSize < entry.compressedSize)
      return Fail(L"entry \"" + entry.name + L"\" overlaps another entry or the central directory");
    limits_[order[k]] = limit;
  }
  // emplace keeps the first of several entries whose names fold alike. Later ones stay in entries_
  // but Find does not return them.
  for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(Fold(entries_[i].name), i);
  return true;
}

// The result points into entries_, which is what Read needs: it recognises an entry by its
// address.
const Entry* Archive::Find(std::wstring_view name) const {
  auto it = index_.find(Fold(name));
  return it == index_.end() ? nullptr : &entries_[it->second];
}

bool Archive::CanRead(const Entry& entry) {
  if (entry.IsEncrypted()) return Fail(L"entry \"" + entry.name + L"\" is encrypted");
  // Method 0 is stored, 8 is deflate.
  if (entry.method != 0 && entry.method != 8)
    return Fail(L"entry \"" + entry.name + L"\" uses compression method " + Num(entry.method) +
                L", which is not supported");
  return true;
}

bool Archive::DataOffset(const Entry& entry, std::uint64_t& offset) {
  unsigned char local[kLocalSize];
  if (!source_->ReadAt(entry.localHeaderOffset, local, sizeof local) ||
      U32(local) != kLocalSignature)
    return Fail(L"entry \"" + entry.name + L"\" has no local header");
  // The lengths come from the local header because they may differ from the central record's. A
  // header at 1000 with an 8-byte name and 20 extra bytes puts the data at 1058.
  offset = entry.localHeaderOffset + kLocalSize + U16(local + 26) + U16(local + 28);
  // The entry's index is derived from its address, so it must be an element of entries_; Read
  // makes sure of that before calling.
  const std::uint64_t limit = limits_[std::size_t(&entry - entries_.data())];
  if (offset > limit || limit - offset < entry.compressedSize)
    return Fail(L"entry \"" + entry.name + L"\" runs into the next entry");
  return true;
}

// Data reaches the sink before the final size and CRC-32 checks, so after a false result the
// caller must discard what it received.
bool Archive::Read(const Entry& entry, const ChunkSink& sink, std::uint64_t maxSize) {
  lastError_.clear();
  // A copy of an Entry is refused too, as its address lies outside the vector.
  if (&entry < entries_.data() || &entry >= entries_.data() + entries_.size())
    return Fail(L"entry does not belong to this archive");
  if (!CanRead(entry)) return false;
  const std::wstring name = L"entry \"" + entry.name + L"\"";
  // Tests the declared size before any data is read. The inflate loop then holds the stream to
  // that size, so the limit covers the real output as well.
  if (entry.size > maxSize)
    return Fail(name + L" unpacks to " + Num(entry.size) + L" bytes, more than the limit of " +
                Num(maxSize));
  std::uint64_t offset = 0;
  if (!DataOffset(entry, offset)) return false;

  std::string in(std::size_t(std::min<std::uint64_t>(kChunk, entry.compressedSize)), '\0');
  std::uint64_t left = entry.compressedSize, produced = 0;
  std::uint32_t crc = 0;
  // Fetches the next piece and advances offset and left together. At the end of the data it
  // succeeds with got = 0.
  auto readIn = [&](std::size_t& got) {
    got = std::size_t(std::min<std::uint64_t>(in.size(), left));
    if (got && !source_->ReadAt(offset, in.data(), got)) return false;
    offset += got;
    left -= got;
    return true;
  };

  if (entry.method == 0) {
    while (left > 0) {
      std::size_t got = 0;
      if (!readIn(got)) return Fail(name + L" is truncated");
      crc = Crc32(crc, in.data(), got);
      produced += got;
      if (!sink(in.data(), got)) return Fail(name + L" could not be written");
    }
  } else {
    // Raw deflate, as zip entries carry no zlib header. The guard below ends the stream on each
    // return path.
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return Fail(L"inflate cannot start");
    struct End {
      z_stream* z;
      ~End() { inflateEnd(z); }
    } end{&z};
    // A small entry needs no full-size buffer (extracting thousands of small files).
    std::string out(
        std::size_t(std::min<std::uint64_t>(kChunk, std::max<std::uint64_t>(entry.size, 1))), '\0');
    int status = Z_OK;
    while (status != Z_STREAM_END) {
      if (z.avail_in == 0) {
        std::size_t got = 0;
        if (!readIn(got)) return Fail(name + L" is truncated");
        if (got == 0) return Fail(name + L" ends before its deflate stream does");
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = uInt(got);
      }
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = uInt(out.size());
      status = inflate(&z, Z_NO_FLUSH);
      // Z_BUF_ERROR only says that no progress was possible in this call, which more input can
      // cure, so it is not treated as corruption here.
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
        return Fail(name + L" holds corrupt deflate data");
      const std::size_t n = out.size() - z.avail_out;
      // Checked before the sink is called, so the sink never gets more than entry.size bytes. It
      // also keeps produced at or below entry.size, so this subtraction cannot wrap.
      if (n > entry.size - produced) return Fail(name + L" unpacks to more than its declared size");
      // No output and no progress with input still waiting would repeat forever.
      if (n == 0 && status == Z_BUF_ERROR && z.avail_in != 0)
        return Fail(name + L" holds corrupt deflate data");
      produced += n;
      crc = Crc32(crc, out.data(), n);
      if (n && !sink(out.data(), n)) return Fail(name + L" could not be written");
    }
  }
  if (produced != entry.size) return Fail(name + L" unpacks to fewer bytes than declared");
  if (crc != entry.crc32) return Fail(name + L" fails its CRC-32 check");
  return true;
}

// Collects the chunks in memory. A failure part-way leaves the bytes received so far in out.
bool Archive::ReadAll(const Entry& entry, std::string& out, std::uint64_t maxSize) {
  out.clear();
  try {  // only a hint: the checked read below decides
    if (entry.size <= maxSize && entry.size < SIZE_MAX / 2) out.reserve(std::size_t(entry.size));
  } catch (const std::exception&) {
  }
  return Read(
      entry,
      [&](const char* data, std::size_t size) {
        out.append(data, size);
        return true;
      },
      maxSize);
}

}  // namespace zip
