/*
 * Turns index entries into the bytes of an index file and back. Encoding appends field after field
 * to one growing string; decoding walks over the bytes through a reader whose first error sticks,
 * so a whole entry can be read and checked once at its end. The format carries no field tags, so
 * both sides must keep the same fields in the same order and width.
 */
#include "cache/IndexFile.h"

#include <cstring>

#include "cache/CacheText.h"

namespace cache {
namespace {

template <typename T>
void AppendLittle(std::string& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    // Shifting fixes the byte order whatever the machine: the 16-bit value 0x1234 goes out as 34
    // 12.
    out += char(static_cast<unsigned char>(std::uint64_t(value) >> (8 * i)));
  }
}

// Reads fields from the front of the file's bytes; a read past the end sets the error and
// answers zeros, and every later read fails the same way.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}
  IndexError error() const { return error_; }

  template <typename T>
  T Little() {
    if (!Take(sizeof(T))) return T{};
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      v |= std::uint64_t(std::uint8_t(last_[i])) << (8 * i);
    return T(v);
  }

  std::string String() {
    const std::uint16_t shortLength = Little<std::uint16_t>();
    // An empty text is its zero length alone, with no zero byte after it, just as
    // AppendIndexString writes it.
    if (error_ != IndexError::None || shortLength == 0) return {};
    std::size_t length = shortLength;
    if (shortLength == kLongStringMarker) {
      const std::int32_t longLength = Little<std::int32_t>();
      if (error_ != IndexError::None) return {};
      if (longLength < 0) return Fail(IndexError::NegativeLength);
      length = std::size_t(longLength);
    } else if (shortLength >= kLongStringLength) {
      return Fail(IndexError::BadStringLength);
    }
    // The text and its zero byte must both lie in what is left of the file.
    if (length >= rest_.size()) return Fail(IndexError::Truncated);
    Take(length);
    // The copy must come before the next Take, which points last_ at the zero byte.
    std::string text(last_);
    Take(1);
    return text;
  }

 private:
  // Moves the next n bytes from rest_ to last_, or leaves both as they were. After an error it
  // refuses even reads that would fit, so no field is taken from a wrong offset.
  bool Take(std::size_t n) {
    if (error_ != IndexError::None) return false;
    if (n > rest_.size()) {
      error_ = IndexError::Truncated;
      return false;
    }
    last_ = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return true;
  }
  std::string Fail(IndexError e) {
    error_ = e;
    return {};
  }

  // Both views point into the caller's bytes, which must outlive the reader.
  std::string_view rest_;
  std::string_view last_;
  IndexError error_ = IndexError::None;
};

}  // namespace

void AppendIndexString(std::string& out, std::string_view text) {
  // A text of 65,519 bytes still gets a two-byte length; one of 65,520 gets FF FF and then F0 FF
  // 00 00.
  if (text.size() < kLongStringLength) {
    AppendLittle(out, std::uint16_t(text.size()));
    if (text.empty()) return;
  } else {
    AppendLittle(out, kLongStringMarker);
    AppendLittle(out, std::int32_t(text.size()));
  }
  out.append(text);
  out += '\0';
}

void AppendIndexEntry(std::string& out, const IndexEntry& e, std::int64_t size) {
  AppendIndexString(out, e.sUrl);
  AppendIndexString(out, e.sFileExt);
  out += char(e.bIsPsScript ? 1 : 0);
  // The size comes from the caller, not from e.iTotal, which may still hold what an earlier index
  // said.
  AppendLittle(out, size);
  for (const std::string* s : {&e.sBufferDir, &e.sBufferHost, &e.sIndexKey, &e.sStoreFileName,
                               &e.MimeType, &e.sLastModify}) {
    AppendIndexString(out, *s);
  }
}

std::string EncodeIndex(const std::vector<std::pair<const IndexEntry*, std::int64_t>>& entries) {
  std::string out;
  AppendLittle(out, kIndexVersion);
  AppendLittle(out, std::int32_t(entries.size()));
  for (const auto& [entry, size] : entries) AppendIndexEntry(out, *entry, size);
  return out;
}

IndexReadResult DecodeIndex(std::string_view bytes) {
  IndexReadResult r;
  Reader in(bytes);
  r.version = in.Little<std::int32_t>();
  r.count = in.Little<std::int32_t>();
  r.error = in.error();
  if (r.error != IndexError::None || r.version <= 0) return r;
  // Nothing is reserved from the count: one too large ends at the first read past the end, and a
  // negative one runs no round.
  for (std::int32_t i = 0; i < r.count; ++i) {
    IndexEntry e;
    e.sUrl = in.String();
    e.sFileExt = in.String();
    e.bIsPsScript = in.Little<std::uint8_t>() != 0;
    e.iTotal = in.Little<std::int64_t>();
    for (std::string* s : {&e.sBufferDir, &e.sBufferHost, &e.sIndexKey, &e.sStoreFileName,
                           &e.MimeType, &e.sLastModify}) {
      *s = in.String();
    }
    // One check covers all ten fields: an entry cut off midway is discarded, while those before it
    // stay.
    r.error = in.error();
    if (r.error != IndexError::None) break;
    if (!IsStoredFileName(e.sStoreFileName)) {
      ++r.droppedNames;
      continue;
    }
    r.entries.push_back(std::move(e));
  }
  return r;
}

}  // namespace cache
