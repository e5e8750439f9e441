#pragma once
// Read-only zip archives (pure: no windows.h; reads through a random-access source).
//
//   auto archive = zip::Archive::Open(source, decoder, &error);   // central directory only
//   for (const zip::Entry& e : archive->Entries()) ...              // names and sizes
//   const zip::Entry* e = archive->Find(L"img\\Logo.PNG");          // case-insensitive, / or \ .
//   archive->ReadAll(*e, bytes, cap) / archive->Read(*e, chunkSink, cap)
//   archive->LastError()                                             // why the last call failed
//
// What is read: the end-of-central-directory record (found behind an archive comment), its
// Zip64 form, and the central directory. Names, sizes, CRC-32 and data offsets come from the
// central directory only; a local header is only skipped (its own name and extra-field lengths
// give where the data starts), so data descriptors need no special handling. Entries are stored
// (method 0) or deflated (method 8). Reading checks the CRC-32 and the exact size and never
// produces more bytes than the central directory declares or the caller's cap allows (a small
// archive cannot expand into a bomb). Names are UTF-8 when the entry's flag bit 11 is set and
// otherwise code page 936, decoded by the NameDecoder the caller injects.
//
// Refused with a clear error text: encrypted entries, other methods, multi-disk archives,
// truncated or inconsistent directories (records outside the file, counts that disagree, entry
// data overlapping another entry or the directory), and data that fails its checks.
//
// An Archive is used by one thread at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zip {

// Random-access bytes of an archive (a file, a memory block).
class Source {
 public:
  virtual ~Source() = default;
  virtual std::uint64_t Size() = 0;
  // Reads exactly `size` bytes at `offset`; false when they cannot all be read.
  virtual bool ReadAt(std::uint64_t offset, void* data, std::size_t size) = 0;
};

// An archive held in memory (tests, fuzzing); the bytes must outlive the source.
class MemorySource : public Source {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t Size() override { return bytes_.size(); }
  bool ReadAt(std::uint64_t offset, void* data, std::size_t size) override;

 private:
  std::string_view bytes_;
};

// Decodes a name stored without the UTF-8 flag (code page 936 on the systems this serves).
// Without a decoder such names are read as Latin-1.
using NameDecoder = std::function<std::wstring(std::string_view bytes)>;

struct Entry {
  std::wstring name;       // as stored (decoded), separators unchanged
  std::uint64_t size = 0;  // uncompressed
  std::uint64_t compressedSize = 0;
  std::uint64_t localHeaderOffset = 0;
  std::uint32_t crc32 = 0;
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
  std::uint16_t versionMadeBy = 0;
  std::uint32_t externalAttributes = 0;

  bool IsFolder() const { return !name.empty() && (name.back() == L'/' || name.back() == L'\\'); }
  bool IsEncrypted() const { return (flags & 0x0001) != 0 || method == 99; }
  // A Unix symbolic link (made on a Unix host with the link file type in its mode bits).
  bool IsSymlink() const;
};

// Receives the bytes of an entry in order; answering false stops the read (a failure).
using ChunkSink = std::function<bool(const char* data, std::size_t size)>;

class Archive {
 public:
  // Reads the directory of `source`. nullptr with *error set when it is not a readable archive.
  static std::unique_ptr<Archive> Open(std::unique_ptr<Source> source, NameDecoder decoder,
                                       std::wstring* error);

  const std::vector<Entry>& Entries() const { return entries_; }
  // The first entry whose name equals `name` without regard to case, "/" and "\" being the same
  // separator; nullptr when there is none.
  const Entry* Find(std::wstring_view name) const;

  // Whether the entry's data can be read at all (method, encryption); false with LastError set.
  bool CanRead(const Entry& entry);
  // Streams the entry's bytes to `sink`. Fails (LastError set) when the entry is larger than
  // `maxSize`, cannot be read, fails its size or CRC-32 check, or the sink answers false. On a
  // failure the sink may already have received bytes.
  bool Read(const Entry& entry, const ChunkSink& sink, std::uint64_t maxSize);
  // The whole entry into `out` (replaced), under the same checks.
  bool ReadAll(const Entry& entry, std::string& out, std::uint64_t maxSize);

  const std::wstring& LastError() const { return lastError_; }

 private:
  // Where the end record says the central directory lies, and how many entries it holds.
  struct DirectoryPlace {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t entries = 0;
  };

  explicit Archive(std::unique_ptr<Source> source) : source_(std::move(source)) {}
  // The three steps of Open: find the directory (end record, Zip64 end record), read its
  // entries, check that the entries' data lie apart and before the directory.
  bool ReadDirectory(const NameDecoder& decoder);
  bool FindDirectory(DirectoryPlace& place);
  bool ReadEntries(const DirectoryPlace& place, const NameDecoder& decoder);
  bool CheckEntryPlaces();
  bool Fail(std::wstring text);
  bool DataOffset(const Entry& entry, std::uint64_t& offset);

  std::unique_ptr<Source> source_;
  std::vector<Entry> entries_;
  std::unordered_map<std::wstring, std::size_t> index_;  // folded name -> first entry
  std::vector<std::uint64_t> limits_;  // per entry: where the next entry or the directory starts
  std::uint64_t directoryOffset_ = 0;
  std::wstring lastError_;
};

// The CRC-32 of zip archives, continued from `crc` (0 to start).
std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size);

}  // namespace zip
