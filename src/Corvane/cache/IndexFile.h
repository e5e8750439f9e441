#pragma once
// "MainIndex.idx", the index of one cache folder: a little-endian binary file of a version, a
// count and the entries. Texts are ANSI bytes in the system code page. Pure code: the reader
// takes bytes from anywhere (a damaged or hostile file) and never reads past them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cache {

inline constexpr const wchar_t* kIndexFileName = L"MainIndex.idx";
inline constexpr std::int32_t kIndexVersion = 1;
// String fields of this many bytes or more are written with a 0xFFFF marker and a 32-bit
// length; 16-bit lengths from here up to the marker are refused by readers.
inline constexpr std::size_t kLongStringLength = 65520;
inline constexpr std::uint16_t kLongStringMarker = 0xFFFF;

// One index entry, fields in file order.
struct IndexEntry {
  std::string sUrl;
  std::string sFileExt;
  bool bIsPsScript = false;
  // The content's size when the entry was written from memory; 0 for entries that came from an
  // earlier index. Kept, never used.
  std::int64_t iTotal = 0;
  std::string sBufferDir;
  std::string sBufferHost;
  std::string sIndexKey;
  std::string sStoreFileName;
  std::string MimeType;
  std::string sLastModify;

  bool operator==(const IndexEntry&) const = default;
};

// Appends one string field.
void AppendIndexString(std::string& out, std::string_view text);
// Appends one entry; `size` goes in its size field.
void AppendIndexEntry(std::string& out, const IndexEntry& entry, std::int64_t size);
// A whole file: the version, the count and the entries, each with its size.
std::string EncodeIndex(const std::vector<std::pair<const IndexEntry*, std::int64_t>>& entries);

enum class IndexError {
  None,
  Truncated,        // a field runs past the end of the file
  BadStringLength,  // a 16-bit string length between 65,520 and 65,534
  NegativeLength,   // a 32-bit string length below 0
};

struct IndexReadResult {
  std::int32_t version = 0;
  std::int32_t count = 0;
  // The entries read before an error, in file order; an entry whose stored file name is not of
  // the GUID form is left out.
  std::vector<IndexEntry> entries;
  int droppedNames = 0;
  IndexError error = IndexError::None;
};

// Reads a whole file. A version of 0 or less reads as empty.
IndexReadResult DecodeIndex(std::string_view bytes);

}  // namespace cache
