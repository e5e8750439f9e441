#include <gtest/gtest.h>

#include <string>

#include "TestBytes.h"
#include "crypto/Base64.h"

namespace {

using crypto::Base64DecodeString;
using crypto::Base64EncodeString;

TEST(Base64, MatchesTheRfc4648Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(Base64EncodeString(plain), encoded);
    EXPECT_EQ(Base64DecodeString(encoded), plain);
  }
}

TEST(Base64, LongInputRoundTripsWithoutLineBreaks) {
  const std::string data = crypto_test::Pattern(1000);
  const std::string encoded = Base64EncodeString(data);
  EXPECT_EQ(encoded.size(), 1336u);
  EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(Base64DecodeString(encoded), data);
}

TEST(Base64, DecodingDropsCharactersOutsideTheAlphabet) {
  const std::pair<const char*, std::string> cases[] = {
      {"Zm9v\r\nYmFy", "foobar"},
      {" Zm 9v\tYm\nE=\r\n", "fooba"},
      {"==**Zm9vYg==", "foob"},  // padding and junk before the first alphabet character
      {"Zm8=Zg==", "fof"},       // groups are decoded one after the other
      {"Zm9vY", "foo"},          // a single leftover character gives nothing
      {"Zm9vYmE", "fooba"},      // an unpadded last group reads as if padded
      {"Zm9vYg", "foob"},
      {"!@#$%", ""},
      {"AAAA", std::string(3, '\0')},  // "A" is data (zero bits), not something to skip
      {"Zg=", "f"},                    // a padded three-character tail gives one byte
  };
  for (const auto& [text, plain] : cases) EXPECT_EQ(Base64DecodeString(text), plain) << text;
}

}  // namespace
