/*
 * Checks the open-window record at the limits of its fixed text fields, and its byte image at
 * known offsets, written into a larger buffer and read back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "windows/OpenNewFormSet.h"

TEST(OpenNewFormSetTest, UrlIsCutToFitAndReadOnlyWithinItsField) {
  windows::TOpenNewFormSet r = windows::EmptyOpenNewFormSet();
  r.SetUrl(std::string(6000, 'u'));
  EXPECT_EQ(r.Url().size(), 4987u);
  // Of 6000 characters 4987 stay, and index 4987 holds the zero.
  EXPECT_EQ(r.sUrl[4987], 0);
  EXPECT_EQ(r.bHideHeadBar, 0);  // nothing written past the field

  // A record from elsewhere without a terminator ends at the end of the field.
  std::vector<unsigned char> bytes(sizeof(windows::TOpenNewFormSet), 'x');
  // Each byte is 'x', so only the field sizes can end the texts.
  const windows::TOpenNewFormSet foreign = windows::ReadOpenNewFormSet(bytes.data());
  EXPECT_EQ(foreign.Url().size(), windows::TOpenNewFormSet::kUrlBytes);
  EXPECT_EQ(foreign.FrameCode(), "xxxx");
}

TEST(OpenNewFormSetTest, BytesRoundTripAtTheirOffsets) {
  windows::TOpenNewFormSet r = windows::EmptyOpenNewFormSet();
  r.CallerHd = 0x11223344;
  r.SetUrl("http://a/");
  r.bHideActionButton = 3;
  std::memcpy(r.frameCode, "B02", 3);
  r.iWidth = 640;
  r.RunMode = windows::RMAsPopBubble;
  std::vector<unsigned char> bytes(sizeof r + 8, 0xEE);
  windows::WriteOpenNewFormSet(bytes.data(), r);
  // The low byte of 0x11223344 comes first.
  EXPECT_EQ(bytes[0], 0x44);
  EXPECT_EQ(bytes[22], 'h');
  EXPECT_EQ(bytes[5016], 3);
  // 640 is 0x280, so this byte is 0x80.
  EXPECT_EQ(bytes[5028], 640 & 0xFF);
  EXPECT_EQ(bytes[5036], windows::RMAsPopBubble);
  EXPECT_EQ(bytes[5040], 0xEE);  // exactly 5,040 bytes written
  const windows::TOpenNewFormSet back = windows::ReadOpenNewFormSet(bytes.data());
  EXPECT_EQ(back.Url(), "http://a/");
  EXPECT_EQ(back.FrameCode(), "B02");
  EXPECT_EQ(back.iWidth, 640);
}
