// The update library's parameter buffer and the texts the update thread passes.
#include <gtest/gtest.h>

#include <cstring>

#include "update/ParamBuffer.h"
#include "update/UpdateTexts.h"

namespace {

TEST(ParamBuffer, HoldsTheTextTerminatedAndCutToFit) {
  update::ParamBuffer small("ShowUpdateUI=1;");
  EXPECT_EQ(std::string(*small.Address()), "ShowUpdateUI=1;");
  EXPECT_EQ(small.Text(), "ShowUpdateUI=1;");

  const std::string huge(200000, 'a');
  update::ParamBuffer cut(huge);
  char* bytes = *cut.Address();
  EXPECT_EQ(std::strlen(bytes), update::kParamBufferSize - 1);
  EXPECT_EQ(cut.Text(), std::string(update::kParamBufferSize - 1, 'a'));

  // A double-byte character is never cut in half: the lead byte before the limit goes too.
  const std::string wide = std::string(update::kParamBufferSize - 2, 'a') + "\xD6\xD0" + "tail";
  update::ParamBuffer whole(wide);
  EXPECT_EQ(whole.Text(), std::string(update::kParamBufferSize - 2, 'a'));
}

// The cut ends on a whole character of code page 936, whose lead bytes run from 0x81 to 0xFE.
TEST(ParamBuffer, TheCutEndsOnAWholeCharacter) {
  const struct {
    std::string text;
    std::size_t limit, expected;
  } cases[] = {
      {"abc", 3, 3},
      {"abcd", 3, 3},
      {"ab\x81", 3, 3},  // exactly `limit` long: whole
      {"ab\x81@x", 3, 2},
      {"ab\xFE@x", 3, 2},
      {"ab\x80@x", 3, 3},
      {"ab\xFF@x", 3, 3},
      {"\xD6\xD0\xD6\xD0", 3, 2},
      {"a\xD6\xD0", 2, 1},
      {"", 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(update::Cp936Prefix(c.text, c.limit), c.expected) << c.text << " " << c.limit;
}

TEST(ParamBuffer, ReadsBackWhatTheLibraryWroteWithinTheBuffer) {
  update::ParamBuffer answer("in");
  std::strcpy(*answer.Address(), "out=1;");
  EXPECT_EQ(answer.Text(), "out=1;");
  // Filled to the last byte without a terminator: the text ends with the buffer.
  update::ParamBuffer full("in");
  std::memset(*full.Address(), 'x', update::kParamBufferSize);
  EXPECT_EQ(full.Text(), std::string(update::kParamBufferSize, 'x'));
  // A library that turned the pointer elsewhere does not take our reading with it.
  update::ParamBuffer turned("kept");
  static char elsewhere[] = "elsewhere";
  *turned.Address() = elsewhere;
  EXPECT_EQ(turned.Text(), "kept");
}

TEST(UpdateTexts, ParametersOfTheThreeCalls) {
  EXPECT_EQ(update::kShowUpdateUi, "ShowUpdateUI=1;");
  EXPECT_EQ(update::RegisterParams("Tax=Desk;2"), "ShowUpdateUI=1;ProductName=Tax&eq%Desk&lim%2");
  EXPECT_EQ(update::RegisterParams(""), "ShowUpdateUI=1;ProductName=");
  EXPECT_EQ(update::UpgradeParams("P1", "11234000000"), "mainProductID=P1;SWJG_DM=11234000000;");
  EXPECT_EQ(update::ProductList("P1", "2.0"), "P1=V2.0");
}

}  // namespace
