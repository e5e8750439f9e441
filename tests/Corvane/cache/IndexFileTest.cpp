// "MainIndex.idx": the string field at its length boundaries, a whole index written and read
// back, and what a damaged file gives.
#include <gtest/gtest.h>

#include "cache/IndexFile.h"

namespace {

std::string Field(std::size_t length) {
  std::string out;
  cache::AppendIndexString(out, std::string(length, 'x'));
  return out;
}

std::string Little16(unsigned v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string Little32(std::uint32_t v) {
  return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

// A file of one entry whose first string field is `field`.
std::string FileWithUrlField(const std::string& field) {
  std::string file = Little32(1) + Little32(1) + field;
  std::string rest;
  cache::IndexEntry e;
  e.sStoreFileName = "{00000000-0000-0000-0000-000000000000}";
  cache::AppendIndexEntry(rest, e, 0);
  return file + rest.substr(2);  // the entry without its own (empty) URL field
}

cache::IndexEntry Entry(int i) {
  cache::IndexEntry e;
  e.sUrl = "http://h/app/r" + std::to_string(i) + ".js";
  e.sFileExt = ".js";
  e.bIsPsScript = i % 2 == 1;
  e.sBufferDir = "app";
  e.sBufferHost = "h/app";
  e.sIndexKey = "/r" + std::to_string(i) + ".js";
  e.sStoreFileName = "{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5" + std::to_string(i % 10) + "}";
  e.MimeType = "application/javascript";
  e.sLastModify = i == 0 ? "" : "Tue, 15 Nov 1994 08:12:31 GMT";
  return e;
}

TEST(IndexFile, StringFieldLengthsAroundTheLongForm) {
  EXPECT_EQ(Field(0), std::string("\0\0", 2));  // nothing after an empty text
  EXPECT_EQ(Field(1), Little16(1) + "x" + std::string(1, '\0'));
  const std::string last16 = Field(65519);
  EXPECT_EQ(last16.size(), 2u + 65519 + 1);
  EXPECT_EQ(last16.substr(0, 2), Little16(65519));
  const std::string long32 = Field(65520);
  EXPECT_EQ(long32.size(), 2u + 4 + 65520 + 1);
  EXPECT_EQ(long32.substr(0, 6), Little16(0xFFFF) + Little32(65520));
  EXPECT_EQ(long32.back(), '\0');
  for (std::size_t length : {0u, 1u, 65519u, 65520u, 70000u}) {
    const auto read = cache::DecodeIndex(FileWithUrlField(Field(length)));
    ASSERT_EQ(read.error, cache::IndexError::None) << length;
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries[0].sUrl, std::string(length, 'x'));
  }
  // A writer of the long form may use it for a short text too; a length of 0 there is "" and
  // its zero byte is still read (the next fields stay in place).
  const auto longEmpty =
      cache::DecodeIndex(FileWithUrlField(Little16(0xFFFF) + Little32(0) + std::string(1, '\0')));
  ASSERT_EQ(longEmpty.error, cache::IndexError::None);
  ASSERT_EQ(longEmpty.entries.size(), 1u);
  EXPECT_EQ(longEmpty.entries[0].sUrl, "");
  EXPECT_EQ(longEmpty.entries[0].sStoreFileName, "{00000000-0000-0000-0000-000000000000}");
}

TEST(IndexFile, SixteenBitLengthsBelowTheMarkerAreRefused) {
  for (unsigned length : {65520u, 65527u, 65534u}) {
    const std::string field = Little16(length) + std::string(length, 'x') + std::string(1, '\0');
    const auto read = cache::DecodeIndex(FileWithUrlField(field));
    EXPECT_EQ(read.error, cache::IndexError::BadStringLength) << length;
    EXPECT_TRUE(read.entries.empty());
  }
}

TEST(IndexFile, WholeIndexReadsBackAsWritten) {
  std::vector<cache::IndexEntry> entries;
  for (int i = 0; i < 5; ++i) entries.push_back(Entry(i));
  std::vector<std::pair<const cache::IndexEntry*, std::int64_t>> sized;
  for (const auto& e : entries) sized.emplace_back(&e, 1000 + e.sUrl.size());
  const auto read = cache::DecodeIndex(cache::EncodeIndex(sized));
  EXPECT_EQ(read.version, 1);
  EXPECT_EQ(read.count, 5);
  EXPECT_EQ(read.error, cache::IndexError::None);
  ASSERT_EQ(read.entries.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    cache::IndexEntry expected = entries[i];
    expected.iTotal = std::int64_t(1000 + expected.sUrl.size());
    EXPECT_EQ(read.entries[i], expected) << i;
  }
}

TEST(IndexFile, DamagedFilesKeepWhatCameBeforeTheDamage) {
  std::vector<cache::IndexEntry> entries = {Entry(0), Entry(1), Entry(2)};
  entries[1].sStoreFileName = "..\\..\\outside.txt";  // never joined to a folder path
  std::vector<std::pair<const cache::IndexEntry*, std::int64_t>> sized;
  for (const auto& e : entries) sized.emplace_back(&e, 0);
  const std::string whole = cache::EncodeIndex(sized);

  const auto dropped = cache::DecodeIndex(whole);
  EXPECT_EQ(dropped.error, cache::IndexError::None);
  EXPECT_EQ(dropped.droppedNames, 1);
  ASSERT_EQ(dropped.entries.size(), 2u);
  EXPECT_EQ(dropped.entries[1].sUrl, entries[2].sUrl);

  // Cut inside the third entry: the first stays, the error says why the rest is missing.
  const auto cut = cache::DecodeIndex(whole.substr(0, whole.size() - 5));
  EXPECT_EQ(cut.error, cache::IndexError::Truncated);
  ASSERT_EQ(cut.entries.size(), 1u);
  EXPECT_EQ(cut.entries[0], entries[0]);

  // A length that claims more than the file holds, and a negative long length.
  EXPECT_EQ(cache::DecodeIndex(FileWithUrlField(Little16(9) + "abc")).error,
            cache::IndexError::Truncated);
  EXPECT_EQ(cache::DecodeIndex(FileWithUrlField(Little16(0xFFFF) + Little32(0x80000000u))).error,
            cache::IndexError::NegativeLength);
  EXPECT_EQ(cache::DecodeIndex(FileWithUrlField(Little16(0xFFFF) + Little32(0x7FFFFFFFu))).error,
            cache::IndexError::Truncated);
}

TEST(IndexFile, VersionZeroOrBelowReadsAsEmpty) {
  for (std::uint32_t version : {0u, 0xFFFFFFFFu}) {
    const auto read = cache::DecodeIndex(Little32(version) + Little32(3) + "garbage");
    EXPECT_TRUE(read.entries.empty());
    EXPECT_EQ(read.error, cache::IndexError::None);
  }
  EXPECT_EQ(cache::DecodeIndex("\x01\x00").error, cache::IndexError::Truncated);
}

}  // namespace
