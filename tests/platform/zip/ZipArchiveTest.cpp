// The zip reader on archives built byte by byte: what it reads, and what it refuses and why.
#include <gtest/gtest.h>

#include "zip/Gzip.h"
#include "zip/ZipArchive.h"
#include "zipbuild/ZipBuilder.h"

using zipbuild::BuildEntry;
using zipbuild::BuildOptions;
using zipbuild::BuildZip;

namespace {

// 1,048,576 bytes, the cap passed to every read and unpack here. It leaves room for the largest
// honest entry, 200,000 bytes, while the oversized samples are built against it: one declares kCap
// + 1 bytes, another really holds 4 MB.
constexpr std::uint64_t kCap = 1 << 20;

// A memory source that owns its bytes (the archive may outlive the caller's string).
class OwnedSource : public zip::MemorySource {
 public:
  // The base is initialised before bytes_, so the pointer is dereferenced while it still holds the
  // string and only then moved. Moving the shared_ptr doesn't move the string itself, so a
  // reference the base keeps into it stays good.
  explicit OwnedSource(std::shared_ptr<const std::string> bytes)
      : zip::MemorySource(*bytes), bytes_(std::move(bytes)) {}

 private:
  std::shared_ptr<const std::string> bytes_;
};

// Copies the bytes into a shared string that the source owns, so callers may pass a temporary such
// as BuildZip's result. A refused archive comes back as null; a caller that doesn't want the
// reason gets a local string in place of a null error pointer.
std::unique_ptr<zip::Archive> Open(const std::string& bytes, std::wstring* error = nullptr,
                                   zip::NameDecoder decoder = nullptr) {
  std::wstring ignored;
  return zip::Archive::Open(
      std::make_unique<OwnedSource>(std::make_shared<const std::string>(bytes)), std::move(decoder),
      error ? error : &ignored);
}

// Repeatable text that still compresses. The i / 13 term shifts the alphabet by one more letter
// every 13 characters, so the text repeats after 169 characters instead of 26: index 0 gives 'a',
// 1 gives 'h', and 13 gives (91 + 1) % 26 = 14, 'o'.
std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = char('a' + (i * 7 + i / 13) % 26);
  return s;
}

}  // namespace

TEST(ZipArchive, ReadsEveryStorageForm) {
  // The third value is the compression method: 0 stores the bytes as they are, and entries that
  // leave it out are deflated.
  BuildEntry stored{"stored.txt", "plain bytes", 0};
  BuildEntry deflated{"dir/deflated.bin", Pattern(200000)};
  BuildEntry described{"described.txt", Pattern(5000)};
  described.dataDescriptor = true;
  BuildEntry big{"zip64.bin", Pattern(70000)};
  big.zip64 = true;
  BuildEntry bigDescribed{"zip64-described.bin", Pattern(3000)};
  bigDescribed.zip64 = bigDescribed.dataDescriptor = true;
  BuildEntry empty{"empty.txt", ""};
  BuildEntry folder{"dir/", "", 0};
  // A comment that itself holds an end-record signature must not be taken for the record.
  BuildOptions options{std::string("PK\x05\x06") + " not the end record"};
  // The folder must stay last, because the IsFolder check below looks at Entries().back().
  const std::vector<BuildEntry> all{stored, deflated, described, big, bigDescribed, empty, folder};
  const std::string bytes = BuildZip(all, options);

  std::wstring error;
  auto archive = Open(bytes, &error);
  ASSERT_TRUE(archive) << std::string(error.begin(), error.end());
  ASSERT_EQ(archive->Entries().size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const zip::Entry& e = archive->Entries()[i];
    EXPECT_EQ(e.name, std::wstring(all[i].name.begin(), all[i].name.end()));
    EXPECT_EQ(e.size, all[i].data.size());
    // Starts non-empty so that a ReadAll that appends, or that leaves the string alone for the
    // empty entry, is caught.
    std::string content = "stale";
    EXPECT_TRUE(archive->ReadAll(e, content, kCap)) << i;
    EXPECT_EQ(content, all[i].data) << i;
  }
  EXPECT_TRUE(archive->Entries().back().IsFolder());

  // Streaming delivers the same bytes in bounded chunks; a sink that stops fails the read.
  std::string streamed;
  // With chunks of at most 64 KB, the 200,000 bytes need at least four sink calls, so reassembly
  // is really exercised.
  std::size_t largest = 0;
  EXPECT_TRUE(archive->Read(
      archive->Entries()[1],
      [&](const char* d, std::size_t n) {
        streamed.append(d, n);
        largest = std::max(largest, n);
        return true;
      },
      kCap));
  EXPECT_EQ(streamed, deflated.data);
  EXPECT_LE(largest, 64u * 1024);
  EXPECT_FALSE(archive->Read(
      archive->Entries()[1], [](const char*, std::size_t) { return false; }, kCap));
  EXPECT_NE(archive->LastError().find(L"could not be written"), std::wstring::npos);
}

TEST(ZipArchive, FindsNamesWithoutCaseAndWithEitherSeparator) {
  auto archive =
      Open(BuildZip({{"img/Logo.PNG", "first"}, {"IMG\\logo.png", "second"}, {"a.txt", "x"}}));
  ASSERT_TRUE(archive);
  for (const wchar_t* name : {L"img/logo.png", L"IMG\\LOGO.PNG", L"Img/LOGO.png"}) {
    const zip::Entry* e = archive->Find(name);
    ASSERT_TRUE(e) << std::wstring(name).size();
    EXPECT_EQ(e->name, L"img/Logo.PNG");  // the first of equal names
  }
  // A name must match whole: neither a missing extension nor an added leading separator finds the
  // entry.
  EXPECT_EQ(archive->Find(L"img/logo"), nullptr);
  EXPECT_EQ(archive->Find(L"/a.txt"), nullptr);
}

TEST(ZipArchive, DecodesNamesByTheirFlag) {
  BuildEntry utf8{"\xE4\xB8\xAD\xE6\x96\x87.txt", "u"};      // UTF-8, flag bit 11
  BuildEntry legacy{"\xD6\xD0\xCE\xC4.txt", "g", 8, false};  // code page 936 bytes, no flag
  const std::string bytes = BuildZip({utf8, legacy});
  std::string seen;
  // Answers a fixed name whatever it is given, so the second entry's name proves that the
  // decoder's result is used, and `seen` records which raw bytes reached it.
  auto archive = Open(bytes, nullptr, [&](std::string_view raw) {
    seen = std::string(raw);
    return std::wstring(L"\x4E2D\x6587.txt");
  });
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->Entries()[0].name, L"\x4E2D\x6587.txt");
  EXPECT_EQ(archive->Entries()[1].name, L"\x4E2D\x6587.txt");
  EXPECT_EQ(seen, legacy.name);  // only the unflagged name went to the decoder
  auto latin = Open(bytes);      // no decoder: bytes as Latin-1
  ASSERT_TRUE(latin);
  EXPECT_EQ(latin->Entries()[1].name, L"\xD6\xD0\xCE\xC4.txt");
}

TEST(ZipArchive, RefusesBrokenDirectories) {
  const std::string good = BuildZip({{"a.txt", Pattern(100)}, {"b.txt", Pattern(50)}});
  // Its sizes are saturated in the header, with the real ones in an extra field of id 1. The
  // search below starts at 40 to skip the local header's copy of the name, at offset 30, and so
  // changes the id in the central directory.
  BuildEntry noExtra{"z.bin", "data"};
  noExtra.zip64 = true;
  std::string zip64WithoutExtra = BuildZip({noExtra});
  // Drop the Zip64 extra field's id so the saturated sizes have nothing to come from.
  zip64WithoutExtra[zip64WithoutExtra.find(std::string("z.bin\x01\x00", 7), 40) + 5] = 9;
  // Without a comment the end record is the last 22 bytes; offset 4 in it is the low byte of this
  // disk's number.
  std::string multiDisk = good;
  multiDisk[multiDisk.size() - 22 + 4] = 1;
  // Offset 10 holds the total entry count and offset 8 the count on this disk. Both change
  // together so that they still agree and the mismatch with the two real entries is what gets
  // refused.
  std::string countTooHigh = good;
  countTooHigh[countTooHigh.size() - 22 + 10] = 3;
  countTooHigh[countTooHigh.size() - 22 + 8] = 3;
  std::string countTooLow = good;
  countTooLow[countTooLow.size() - 22 + 10] = 1;
  countTooLow[countTooLow.size() - 22 + 8] = 1;
  // Two directory entries pointing at one local entry: the classic overlap bomb.
  std::string overlap = BuildZip({{"a.txt", "x"}, {"b.txt", "y"}});
  // Finds the second central header by searching past the first signature. Its offset 42 is the
  // low byte of the local header offset; the entries are so small that clearing this byte gives 0,
  // the first entry's position.
  const std::size_t second = overlap.find("PK\x01\x02", overlap.find("PK\x01\x02") + 4);
  overlap[second + 42] = 0;
  // `error` is a fragment the message must contain, so each archive has to fail for its own
  // reason. In "front cut off" the end record survives, but the recorded offsets still count from
  // the lost beginning.
  struct Case {
    const char* what;
    std::string bytes;
    const wchar_t* error;
  } cases[] = {
      {"empty", "", L"too short"},
      {"not a zip", std::string(100, 'x'), L"no end of central directory"},
      {"end record cut off", good.substr(0, good.size() - 5), L"no end of central directory"},
      {"front cut off", good.substr(40), L"outside the archive"},
      {"multi-disk", multiDisk, L"multi-disk"},
      {"count above the directory", countTooHigh, L"entry count does not fit"},
      {"count below the directory", countTooLow, L"more than its entry count"},
      {"Zip64 sizes missing", zip64WithoutExtra, L"lacks its Zip64 sizes"},
      {"overlapping entries", overlap, L"overlaps"},
  };
  for (const Case& c : cases) {
    std::wstring error;
    EXPECT_FALSE(Open(c.bytes, &error)) << c.what;
    EXPECT_NE(error.find(c.error), std::wstring::npos)
        << c.what << ": " << std::string(error.begin(), error.end());
  }
}

TEST(ZipArchive, RefusesEntriesThatFailTheirChecks) {
  BuildEntry badCrc{"crc.txt", Pattern(1000)};
  badCrc.crc = 0x12345678;
  BuildEntry encrypted{"secret.txt", "x", 0};
  // Bit 0 of the general purpose flags marks an encrypted entry.
  encrypted.extraFlags = 1;
  BuildEntry bzip2{"b.txt", "x", 12};
  BuildEntry honestBomb{"bomb.bin", "tiny"};  // declares more than the cap: refused unread
  honestBomb.size = kCap + 1;
  BuildEntry lyingBomb{"lie.bin", std::string(4 << 20, '\0')};  // declares 1 KB, holds 4 MB
  // 1024 is well below kCap, so the declared size raises no objection and the excess can only be
  // noticed while unpacking.
  lyingBomb.size = 1024;
  BuildEntry shortData{"short.bin", Pattern(1000)};
  shortData.packed = zipbuild::Deflate(shortData.data);
  // Half of a valid stream: what is there decodes, but the final block's end never arrives.
  shortData.packed.resize(shortData.packed.size() / 2);
  BuildEntry garbage{"garbage.bin", "x"};
  // Deflate reads the low bits first, so 0xFF announces a final block of the reserved type 3,
  // which no decoder accepts.
  garbage.packed = std::string("\xFF\xFF\xFF\xFF", 4);
  struct Case {
    BuildEntry entry;
    const wchar_t* error;
  } cases[] = {
      {badCrc, L"CRC-32"},
      {encrypted, L"encrypted"},
      {bzip2, L"compression method 12"},
      {honestBomb, L"more than the limit"},
      {lyingBomb, L"more than its declared size"},
      {shortData, L"ends before its deflate stream does"},
      {garbage, L"corrupt deflate data"},
  };
  for (const Case& c : cases) {
    // Opening must succeed for all of these: the directory is sound, and the faults are reported
    // only when the entry is read.
    auto archive = Open(BuildZip({c.entry}));
    ASSERT_TRUE(archive) << c.entry.name;
    std::string out;
    EXPECT_FALSE(archive->ReadAll(archive->Entries()[0], out, kCap)) << c.entry.name;
    EXPECT_NE(archive->LastError().find(c.error), std::wstring::npos)
        << c.entry.name << ": "
        << std::string(archive->LastError().begin(), archive->LastError().end());
    // After a failure `out` may hold anything up to the cap; only its size is promised.
    EXPECT_LE(out.size(), kCap);
  }
}

TEST(Gunzip, UnpacksOnlyOneValidMemberWithinTheCap) {
  const std::string text = Pattern(100000);
  const std::string gz = zipbuild::Gzip(text);
  std::string data = gz;
  EXPECT_EQ(zip::GunzipInPlace(data, kCap), zip::GunzipResult::Unpacked);
  EXPECT_EQ(data, text);

  std::string badCrc = gz;
  // A gzip member ends with the CRC-32 and then the length, four bytes each, so this flips one bit
  // of the checksum.
  badCrc[badCrc.size() - 8] ^= 1;
  std::string trailing = gz + "x";
  // Removes the 8-byte trailer and the last 12 bytes before it, leaving the deflate stream
  // unfinished.
  std::string cut = gz.substr(0, gz.size() - 20);
  for (std::string* notGzip : {&badCrc, &trailing, &cut}) {
    // Input that isn't one whole valid member must come back byte for byte, so that a caller can
    // go on using it as plain data.
    const std::string before = *notGzip;
    EXPECT_EQ(zip::GunzipInPlace(*notGzip, kCap), zip::GunzipResult::NotGzip);
    EXPECT_EQ(*notGzip, before);
  }
  std::string plain = "<html>not gzip</html>";
  EXPECT_EQ(zip::GunzipInPlace(plain, kCap), zip::GunzipResult::NotGzip);

  // One byte over the cap. The result differs from NotGzip because the data is gzip, yet the
  // packed bytes must again be left as they were.
  std::string bomb = zipbuild::Gzip(std::string(kCap + 1, '\0'));
  const std::string bombBytes = bomb;
  EXPECT_EQ(zip::GunzipInPlace(bomb, kCap), zip::GunzipResult::TooLarge);
  EXPECT_EQ(bomb, bombBytes);
}
