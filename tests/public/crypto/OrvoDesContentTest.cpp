/*
 * Checks the reader of descriptor files against files made by EncodeOrvo. The stored digest is
 * taken over the body after enciphering, so these tests can spoil a file without touching the key.
 * Builder and reader both depend on OrvoDesKey, which is why the last test also checks its bytes
 * directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "OrvoFixture.h"
#include "crypto/OrvoDesContent.h"

namespace {

using namespace crypto;
using orvo_fixture::EncodeOrvo;

TEST(OrvoDesContent, DeciphersWholeBlocksAndKeepsTheTail) {
  const std::wstring key = L"Key4Descriptor";
  const std::string plains[] = {"", "1234567", "exactly8", "thirteen byte", std::string(40, 'z')};
  for (const auto& plain : plains) {
    const std::string file = EncodeOrvo(plain, key);
    ASSERT_EQ(file.size(), 32 + plain.size());
    // Old text in the output shows, with the empty plain text above all, that the result replaces
    // it.
    std::string out = "stale";
    EXPECT_EQ(DecryptOrvoContent(file, key, out), kOrvoOk) << plain;
    EXPECT_EQ(out, plain);
  }
  // The tail of a 13-byte body is stored as it is, only the first block is enciphered.
  const std::string file = EncodeOrvo("thirteen byte", key);
  // Offset 40 is the 32 digest characters plus one block of 8.
  EXPECT_EQ(file.substr(40), " byte");
  EXPECT_NE(file.substr(32, 8), "thirteen");
}

TEST(OrvoDesContent, ChecksTheStoredDigestExactly) {
  const std::wstring key = L"Key4Descriptor";
  const std::string good = EncodeOrvo("some content", key);
  std::string lowerDigest = good;
  for (std::size_t i = 0; i < 32; ++i) {
    lowerDigest[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowerDigest[i])));
  }
  std::string flipped = good;
  // The body has 12 bytes, so the changed bit lies in the tail that is not enciphered: the digest
  // must cover that too.
  flipped.back() ^= 1;
  const std::string cases[] = {lowerDigest, flipped, good.substr(0, 20), ""};
  for (const auto& file : cases) {
    std::string out;
    EXPECT_EQ(DecryptOrvoContent(file, key, out), kOrvoDigestMismatch) << file;
  }
}

TEST(OrvoDesContent, KeyIsTheLowBytesOfEightCharactersFilledWithQuestionMarks) {
  const std::pair<std::wstring, const char*> keys[] = {
      {L"abc", "abc?????"},
      {L"abcdefgh", "abcdefgh"},
      {L"abcdefghIJKLMN", "abcdefgh"},
      {L"\u4e2d\u0141bc",
       "\x2d\x41"
       "bc????"},
  };
  // In the last case U+4E2D gives 0x2D and U+0141 gives 0x41, the high bytes being dropped; with
  // "bc" that makes four bytes, and four question marks fill up the key.
  for (const auto& [text, bytes] : keys) {
    const auto key = OrvoDesKey(text);
    EXPECT_EQ(std::string(key.begin(), key.end()), bytes);
  }
  // A short key text and its filled-up form read the same file.
  std::string out;
  EXPECT_EQ(DecryptOrvoContent(EncodeOrvo("payload!", L"abc?????"), L"abc", out), kOrvoOk);
  EXPECT_EQ(out, "payload!");
}

}  // namespace
