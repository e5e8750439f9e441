/*
 * Checks MD5 and SHA-1 over whole files against the digests of the same bytes held in memory or
 * against well-known values. Three outcomes are kept apart: true with a digest, false when the
 * progress callback cancels, and an exception when the file cannot be opened. In the last two the
 * tests preset the caller's digest and expect those bytes to be unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CryptoFile/FileDigest.h"
#include "Win/Handle.h"
#include "public/crypto/TestBytes.h"
#include "support/TestSupport.h"

namespace {

using namespace crypto;
using testing_support::ScratchDir;
using testing_support::WriteFileBytes;

TEST(FileDigest, MatchesTheStringDigestOfTheContent) {
  ScratchDir dir;
  // One byte, exactly one 64-byte hash block, and 100000 bytes, which is 1562 full blocks and 32
  // bytes more, so both full and partial last blocks are covered.
  for (std::size_t size : {std::size_t{1}, std::size_t{64}, std::size_t{100000}}) {
    const std::string content = crypto_test::Pattern(size, static_cast<unsigned>(size));
    const std::wstring path = dir / (L"f" + std::to_wstring(size) + L".bin");
    ASSERT_TRUE(WriteFileBytes(path, content));
    Md5Digest md5{};
    Sha1Digest sha1{};
    ASSERT_TRUE(nimbrel::cryptofile::MD5File(path, md5));
    ASSERT_TRUE(nimbrel::cryptofile::SHA1File(path, sha1));
    EXPECT_EQ(md5, MD5String(content)) << size;
    EXPECT_EQ(sha1, SHA1String(content)) << size;
  }
}

// An empty file has a digest like any other file: that of empty input.
TEST(FileDigest, EmptyFileGivesTheDigestOfEmptyInput) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / L"empty.txt", ""));
  Md5Digest md5{};
  Sha1Digest sha1{};
  ASSERT_TRUE(nimbrel::cryptofile::MD5File(dir / L"empty.txt", md5));
  ASSERT_TRUE(nimbrel::cryptofile::SHA1File(dir / L"empty.txt", sha1));
  // The two hex forms differ in case: MD5 gives lower case and SHA-1 upper case, and these
  // comparisons are exact.
  EXPECT_EQ(MD5DigestToHex(md5), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(SHA1DigestToHex(sha1), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
}

// A file that cannot be opened is an error, not a digest that looks like an empty file's.
TEST(FileDigest, FileThatCannotBeOpenedIsAnError) {
  ScratchDir dir;
  const std::wstring missing = dir / L"missing.bin";
  Md5Digest md5{};
  // A marker byte: it must survive both failed MD5 calls, which shows that nothing is written
  // before the error is raised.
  md5[0] = 0x5a;
  Sha1Digest sha1{};
  EXPECT_THROW(nimbrel::cryptofile::MD5File(missing, md5), nimbrel::cryptofile::FileDigestError);
  EXPECT_THROW(nimbrel::cryptofile::SHA1File(missing, sha1), nimbrel::cryptofile::FileDigestError);
  EXPECT_THROW(nimbrel::cryptofile::MD5File(dir.path(), md5),
               nimbrel::cryptofile::FileDigestError);  // a folder
  EXPECT_EQ(md5[0], 0x5a);
}

// Large files stream through 4 MiB chunks: one callback per chunk with the running count.
TEST(FileDigest, StreamsInChunksWithProgressAndCancel) {
  ScratchDir dir;
  // Two full chunks and a rest: 2 * 4194304 + 12345 = 8400953 bytes, hence three reads with data.
  const std::string content =
      crypto_test::Pattern(2 * nimbrel::cryptofile::kFileDigestChunk + 12345, 9);
  const std::wstring path = dir / L"big.bin";
  ASSERT_TRUE(WriteFileBytes(path, content));

  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
  Sha1Digest sha1{};
  ASSERT_TRUE(nimbrel::cryptofile::SHA1File(
      path, sha1,
      [&](std::uint64_t total, std::uint64_t done, bool&) { calls.emplace_back(total, done); }));
  EXPECT_EQ(sha1, SHA1String(content));
  const std::uint64_t size = content.size();
  // The running count includes the chunk just read: 4194304, 8388608, then 8400953, so the last
  // call reports the total. No further call follows at the end of the file.
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected = {
      {size, nimbrel::cryptofile::kFileDigestChunk},
      {size, 2 * nimbrel::cryptofile::kFileDigestChunk},
      {size, size}};
  EXPECT_EQ(calls, expected);

  // Cancelling at the first call leaves the caller's digest as it was.
  Md5Digest md5{};
  // A fill that differs from the zeros of a fresh digest, so an overwrite at either end would show
  // in the checks of bytes 0 and 15.
  md5.fill(0xee);
  int count = 0;
  EXPECT_FALSE(
      nimbrel::cryptofile::MD5File(path, md5, [&](std::uint64_t, std::uint64_t, bool& cancel) {
        ++count;
        cancel = true;
      }));
  // The flag takes effect at once: the two remaining chunks bring no further call.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(md5[0], 0xee);
  EXPECT_EQ(md5[15], 0xee);
}

TEST(FileDigest, ReadsAFileThatAnotherHandleIsWriting) {
  ScratchDir dir;
  const std::wstring path = dir / L"open.txt";
  ASSERT_TRUE(WriteFileBytes(path, "abc"));
  // This handle has write access and stays open during the digest. Windows then lets a second open
  // succeed only if that one also shares writing, so dropping FILE_SHARE_WRITE from the digest
  // code would make this test fail.
  win::UniqueFile writer(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       0, nullptr));
  ASSERT_TRUE(writer);
  Md5Digest md5{};
  ASSERT_TRUE(nimbrel::cryptofile::MD5File(path, md5));
  EXPECT_EQ(MD5DigestToHex(md5), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
