/*
 * Checks decryption of descriptor files by encoding a text with the fixture, writing it to disk
 * and reading it back with the same key. The result code separates success, a file that cannot be
 * read and content whose digest does not match.
 */
#include <gtest/gtest.h>

#include <string>

#include "CryptoFile/OrvoDesFile.h"
#include "crypto/KeyTexts.h"
#include "public/crypto/OrvoFixture.h"
#include "support/TestSupport.h"

namespace {

using namespace crypto;
using testing_support::ScratchDir;
using testing_support::WriteFileBytes;

TEST(OrvoDesFile, ReadsADescriptorWrittenWithTheBuiltInKey) {
  ScratchDir dir;
  const std::string plain = "{\"appName\":\"demo\",\"ver\":\"1.0.3\"}\r\n";
  const std::wstring path = dir / L"\u5e94\u7528.dat";  // a Chinese file name
  // The fixture's encoder must stay the exact counterpart of the decoder, as the file's content
  // comes from nowhere else.
  ASSERT_TRUE(WriteFileBytes(path, orvo_fixture::EncodeOrvo(plain, keys::kDescriptorDesKey)));
  std::string out;
  EXPECT_EQ(nimbrel::cryptofile::DecryptOrvoFile(path, keys::kDescriptorDesKey, out), kOrvoOk);
  EXPECT_EQ(out, plain);
}

TEST(OrvoDesFile, ReportsUnreadableAndTamperedFiles) {
  ScratchDir dir;
  std::string out;
  EXPECT_EQ(
      nimbrel::cryptofile::DecryptOrvoFile(dir / L"missing.dat", keys::kDescriptorDesKey, out),
      kOrvoReadError);
  // A folder path gives the same code as a missing file.
  EXPECT_EQ(nimbrel::cryptofile::DecryptOrvoFile(dir.path(), keys::kDescriptorDesKey, out),
            kOrvoReadError);

  std::string file = orvo_fixture::EncodeOrvo("content", keys::kDescriptorDesKey);
  // Flips a single bit at offset 33. The file can still be read, so the failure has to come from
  // the digest comparison.
  file[33] ^= 0x40;
  ASSERT_TRUE(WriteFileBytes(dir / L"tampered.dat", file));
  EXPECT_EQ(
      nimbrel::cryptofile::DecryptOrvoFile(dir / L"tampered.dat", keys::kDescriptorDesKey, out),
      kOrvoDigestMismatch);

  ASSERT_TRUE(
      WriteFileBytes(dir / L"empty.dat", orvo_fixture::EncodeOrvo("", keys::kDescriptorDesKey)));
  // Old text in the output shows that a successful read of empty content replaces it and does not
  // just leave it alone.
  out = "stale";
  EXPECT_EQ(nimbrel::cryptofile::DecryptOrvoFile(dir / L"empty.dat", keys::kDescriptorDesKey, out),
            kOrvoOk);
  EXPECT_EQ(out, "");
}

}  // namespace
